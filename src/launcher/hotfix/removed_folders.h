#pragma once

// Hot-fix folders and package files that are to go. A package folder holds an unpacked package of
// any size, and deleting it or a package file takes long, so it is only renamed at once into the
// persistent data path's ".hotfix-removed" folder (one rename, outside the hot-fix tree, so
// nothing later sees it), and a pool thread deletes what lies there. What a kill leaves there goes
// with the next deletion.
//
// `MoveAside` and `DeleteLater`: main thread. `DeleteAll` blocks; the pool runs it, one at a time.

#include <filesystem>

namespace Builtin::Common::Hotfix {

class RemovedFolders {
 public:
  static constexpr const char* kFolderName = ".hotfix-removed";

  // The host path of the folder that holds what is to go.
  static std::filesystem::path Folder();
  // Renames `folder` (or a file) there under a name not yet taken. Throws
  // `std::filesystem::filesystem_error` when it cannot be renamed; it then stays where it is.
  static void MoveAside(const std::filesystem::path& folder);
  // Deletes what lies there on the pool; what cannot go is logged, stays and is tried again by
  // the next deletion. Calls while a deletion is queued or running add no job: it deletes again.
  static void DeleteLater();
  // The same, blocking, on the folder `removed` (the pool's part).
  static void DeleteAll(const std::filesystem::path& removed);
};

}  // namespace Builtin::Common::Hotfix
