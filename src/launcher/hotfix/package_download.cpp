#include "launcher/hotfix/package_download.h"

#include <filesystem>
#include <utility>

#include "launcher/framework/debugger.h"
#include "launcher/hotfix/device_path.h"
#include "launcher/hotfix/removed_folders.h"
#include "platform/async/thread_pool.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/web_request.h"

namespace Builtin::Common::Hotfix {

namespace fs = std::filesystem;
using Builtin::Log::Debugger;

qm::Task<bool> CheckFileAsync(const HotfixFileInfo& fileInfo, const std::string& path) {
  return qm::Slot<qm::ThreadPool>().Run([fileInfo, path] { return fileInfo.IsValidFile(path); });
}

qm::engine::Routine DownloadPackageFile(FileDownload download) {
  // The game module may hand over no package; reading through it must fail, not crash.
  if (!download.config) throw qm::MissingObjectError("Builtin.Common.HotfixConfig config");
  auto& fileInfo = download.fileInfo;
  const auto report = [&download](bool existed, bool downloaded) {
    if (download.callback) download.callback(download.index, existed, downloaded);
  };
  if (!fileInfo.HasSafeNames()) {
    // Names from the description become paths: one that is not plain is never written.
    Debugger::Error("Download error: file \"" + fileInfo.originName + "\" (md5 \"" + fileInfo.md5 +
                        "\") has no plain file name",
                    "E");
    report(false, false);
    co_return;
  }
  const std::string path = fileInfo.FilePath(*download.config);
  const fs::path host = Util::HostPath(path);
  fs::create_directories(host.parent_path());

  if (fs::exists(host)) {
    auto valid = CheckFileAsync(fileInfo, path);
    if (co_await valid) {
      Debugger::Info("[Hotfix] Check code file exists", "I");
      if (download.progressCallback) download.progressCallback(1.0f, download.index);
      report(true, false);
      co_return;
    }
    // Deleted on the pool: a package file may be large.
    RemovedFolders::MoveAside(host);
    RemovedFolders::DeleteLater();
  }

  const std::string temporary = path + ".temp";
  auto request = qm::engine::WebRequest::Get(fileInfo.cdn);
  request->SaveToFile(Util::HostPath(temporary));
  request->Send();
  if (download.progressCallback) {
    while (!request->IsDone()) {
      download.progressCallback(request->Progress(), download.index);
      co_await qm::engine::NextFrame{};
    }
  } else {
    co_await request;
  }
  if (request->Failed()) {
    report(false, false);
    co_return;
  }

  auto valid = CheckFileAsync(fileInfo, temporary);
  if (co_await valid) {
    fs::rename(Util::HostPath(temporary), host);
    report(false, true);
  } else {
    if (download.logFailedCheck) Debugger::Error("MD5校验失败", "FsmDownload");
    report(false, false);
  }
}

}  // namespace Builtin::Common::Hotfix
