#pragma once

// Choosing and tidying the packages of the hot-fix description in `Global::Current().hotfixData`,
// and the download routines that the game module may run for a package of its own choice.
// Main thread; the routines run on the singleton driver and hash on the thread pool.

#include <functional>
#include <memory>
#include <string>

#include "launcher/hotfix/hotfix_data.h"
#include "platform/engine/routine.h"

namespace Builtin::Common {

class HotfixHelper {
 public:
  // (index, existed already and valid, downloaded and valid).
  using FileCallback = std::function<void(int index, bool existed, bool downloaded)>;

  // The newest live package of `type`: the first with the highest `versionCode` among those
  // not withdrawn; none when the description is missing, lists no such package or every one is
  // withdrawn. Withdrawn packages, and withdrawn files of live ones, are deleted from disk. The
  // answer shares ownership of the description.
  static std::shared_ptr<HotfixConfig> GetLatestConfig(const std::string& type);

  // Deletes the package folder with everything in it, when it exists.
  static void DeleteHotfixConfig(HotfixConfig& hotfixConfig);
  // Deletes a withdrawn file, and for an unpacked ".zip" also the folder named after it and the
  // marker. A file whose names are not plain is left alone (logged).
  static void DeleteHotfixFile(HotfixFileInfo& fileInfo, HotfixConfig& config);

  // The marker's path: `filePath` with its last component replaced by `id`.
  static std::string GetIdPath(const std::string& filePath, const std::string& id);

  // Every file of `latestConfig`, one after another.
  static qm::engine::Routine DownloadLatestFile(std::shared_ptr<HotfixConfig> latestConfig);
  // One file: kept when already valid, else fetched from `cdn` into "<file>.temp", checked and
  // moved into place. `callback` may be empty.
  static qm::engine::Routine DownloadFile(HotfixFileInfo fileInfo,
                                          std::shared_ptr<HotfixConfig> config, int index,
                                          FileCallback callback = {});
};

}  // namespace Builtin::Common
