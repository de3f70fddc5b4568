#pragma once

// Removes stale hot-fix data: the folders of other app versions, and every package when the
// build changed under the same version name (another build time or version code), then saves the
// build's identity. Always goes on to `FsmGetConfig` inside its entry; an input or output error
// is logged and the state goes on. Main thread.
//
// The frame never waits for the disk: a stale folder is only renamed aside at once (out of the
// hot-fix folder, so nothing later sees it), and a pool thread deletes it and writes the identity
// file, whose flush takes a frame or more. What a kill leaves aside is deleted at the next start.

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/states/fsm_state.h"
#include "platform/async/task.h"

namespace Builtin::Runtime::FsmNode {

class FsmCleanCache : public FsmState {
 public:
  FsmCleanCache();

  void OnEnter() override;

  // The device path of the saved build identity: the persistent data path's "buildInfo.json".
  const std::string _oldInfoFilePath;
  // The persistent data path's folder that stale folders are moved into before they are deleted.
  static constexpr const char* kRemovedFolder = ".hotfix-removed";

  // The pool's part of the last entry; it never fails (errors are logged). None before an entry.
  const std::optional<qm::Task<void>>& DiskWork() const { return diskWork_; }

 private:
  void DeleteOtherVersions(const std::filesystem::path& hotfixFolder,
                           const std::filesystem::path& removed);
  // The identity text to save, or none when nothing is to be written.
  std::optional<std::string> CheckBuildInfo(const std::filesystem::path& hotfixFolder,
                                            const std::filesystem::path& removed);
  std::optional<std::string> InfoFileText();

  std::optional<qm::Task<void>> diskWork_;
};

}  // namespace Builtin::Runtime::FsmNode
