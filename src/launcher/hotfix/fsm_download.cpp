#include "launcher/hotfix/fsm_download.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/framework/singleton_creator.h"
#include "launcher/hotfix/device_path.h"
#include "launcher/hotfix/fsm_unzip.h"
#include "launcher/hotfix/hotfix_helper.h"
#include "launcher/hotfix/loading_progress.h"
#include "launcher/hotfix/package_download.h"
#include "launcher/hotfix/removed_folders.h"
#include "platform/base/errors.h"

namespace Builtin::Runtime::FsmNode {

namespace fs = std::filesystem;
using Builtin::Common::Constants;
using Builtin::Common::HotfixConfig;
using Builtin::Common::HotfixFileInfo;
using Builtin::Common::HotfixHelper;
using Builtin::Log::Debugger;

namespace {
constexpr const char* kUnZipState = "Builtin.Runtime.FsmNode.FsmUnZip";
constexpr const char* kOfflinePlayState = "Builtin.Runtime.FsmNode.FsmOfflinePlay";
}  // namespace

void FsmDownload::OnEnter() {
  LoadingProgress::Show("Builtin/StartUpdate", 0.4f);
  Common::Framework::SingletonCreator::StartRoutine(Download());
}

void FsmDownload::Fallback(const std::string& error) {
  Debugger::Error("Download error: " + error, kTag, kEnableLog);
  machine->ChangeState(std::string(kOfflinePlayState));
}

qm::engine::Routine FsmDownload::Download() {
  const std::weak_ptr<char> alive = life_;
  auto config = HotfixHelper::GetLatestConfig(Constants::allDir());
  if (!config) {
    Fallback("最新配置为空");
    co_return;
  }
  Debugger::Info("will download " + std::to_string(config->versionCode) + " file", kTag,
                 kEnableLog);
  if (config->files.empty()) {
    Fallback("package " + std::to_string(config->versionCode) + " lists no files");
    co_return;
  }
  auto& first = config->files.front();
  if (!first.HasSafeNames()) {
    Fallback("file \"" + first.originName + "\" (md5 \"" + first.md5 +
             "\") has no plain file name");
    co_return;
  }

  std::string error;
  std::string path;
  std::string marker;
  try {
    path = first.FilePath(*config);
    marker = HotfixHelper::GetIdPath(path, first.md5);
    if (fs::exists(Common::Util::HostPath(marker)) && path.ends_with(".zip"))
      error = "已经下载过了";
  } catch (...) {
    error = qm::DescribeException(std::current_exception());
  }
  if (!error.empty()) {
    Fallback(error);
    co_return;
  }

  try {
    co_await DownloadLatestFile(config);
  } catch (...) {
    error = qm::DescribeException(std::current_exception());
  }
  if (alive.expired()) co_return;
  if (!error.empty()) {
    Fallback(error);
    co_return;
  }

  std::string output;
  try {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
      error = "outputPath is null";
    } else if (!fs::exists(Common::Util::HostPath(path))) {
      error = "downloadFilePath is not exists";
    } else {
      output = Common::Util::JoinPath(path.substr(0, slash), Constants::allDir());
      const fs::path hostOutput = Common::Util::HostPath(output);
      // What an earlier unpack left; the pool deletes it, the frame does not wait.
      if (fs::exists(hostOutput)) {
        Common::Hotfix::RemovedFolders::MoveAside(hostOutput);
        Common::Hotfix::RemovedFolders::DeleteLater();
      }
    }
  } catch (...) {
    error = qm::DescribeException(std::current_exception());
  }
  if (!error.empty()) {
    Fallback(error);
    co_return;
  }
  FsmUnZip::zipPath() = path;
  FsmUnZip::outputPath() = output;
  FsmUnZip::idPath() = marker;
  machine->ChangeState(std::string(kUnZipState));
}

qm::engine::Routine FsmDownload::DownloadLatestFile(std::shared_ptr<HotfixConfig> latestConfig) {
  if (!latestConfig) throw qm::MissingObjectError("Builtin.Common.HotfixConfig latestConfig");
  const std::weak_ptr<char> alive = life_;
  updateCount = static_cast<int>(latestConfig->files.size());
  existStatus.assign(static_cast<std::size_t>(updateCount), 0);
  downloadStatus.assign(static_cast<std::size_t>(updateCount), 0);
  for (int i = 0; i < updateCount; ++i) {
    co_await DownloadFile(
        latestConfig->files[static_cast<std::size_t>(i)], latestConfig, i,
        [this, alive](int index, bool existed, bool downloaded) {
          if (alive.expired()) return;
          existStatus[static_cast<std::size_t>(index)] = existed ? 1 : 0;
          downloadStatus[static_cast<std::size_t>(index)] = downloaded ? 1 : 0;
        },
        [this, alive](float progress, int index) {
          if (!alive.expired()) ShowProgress(progress, index, updateCount);
        });
    if (alive.expired()) co_return;
  }
  const auto existed = std::count(existStatus.begin(), existStatus.end(), 1);
  const auto downloaded = std::count(downloadStatus.begin(), downloadStatus.end(), 1);
  Debugger::Info("需要更新的数量:" + std::to_string(updateCount) + ", 已经存在的数量:" +
                     std::to_string(existed) + " 下载完成的数量: " + std::to_string(downloaded),
                 "I", kEnableLog);
}

qm::engine::Routine FsmDownload::DownloadFile(HotfixFileInfo fileInfo,
                                              std::shared_ptr<HotfixConfig> config, int index,
                                              std::function<void(int, bool, bool)> callback,
                                              std::function<void(float, int)> progressCallback) {
  co_await Common::Hotfix::DownloadPackageFile({.fileInfo = std::move(fileInfo),
                                                .config = std::move(config),
                                                .index = index,
                                                .callback = std::move(callback),
                                                .progressCallback = std::move(progressCallback),
                                                .logFailedCheck = true});
}

void FsmDownload::ShowProgress(float progress, int index, int total) {
  const float p = (static_cast<float>(index) + progress) / static_cast<float>(total);
  const float fraction = p < 0 ? 0.4f : 0.4f + 0.2f * std::min(p, 1.0f);
  LoadingProgress::Show("Builtin/UpdateProgress", p, fraction);
}

}  // namespace Builtin::Runtime::FsmNode
