#pragma once

// The download of one file of a package, shared by the download state and the game module's
// routines: kept when already valid, else fetched from `cdn` into "<file>.temp" (streamed to
// disk, never held whole), checked and moved into place. The checks hash on the thread pool.
// A disk error comes out of the routine as an exception. Main thread (a routine).

#include <functional>
#include <memory>

#include "launcher/hotfix/hotfix_data.h"
#include "platform/async/task.h"
#include "platform/engine/routine.h"

namespace Builtin::Common::Hotfix {

struct FileDownload {
  HotfixFileInfo fileInfo;
  std::shared_ptr<HotfixConfig> config;
  int index = 0;
  // (index, existed already and valid, downloaded and valid); may be empty.
  std::function<void(int, bool, bool)> callback;
  // (progress 0..1, index), once a frame while the request runs; empty: the request is awaited
  // in one step.
  std::function<void(float, int)> progressCallback;
  // The download state logs a failed check; the game module's routine does not.
  bool logFailedCheck = false;
};

qm::engine::Routine DownloadPackageFile(FileDownload download);

// Whether the file at `path` (a device path) is `fileInfo`'s, computed on a pool thread.
qm::Task<bool> CheckFileAsync(const HotfixFileInfo& fileInfo, const std::string& path);

}  // namespace Builtin::Common::Hotfix
