#include "launcher/hotfix/hotfix_helper.h"

#include <climits>
#include <filesystem>
#include <vector>

#include "launcher/framework/debugger.h"
#include "launcher/hotfix/device_path.h"
#include "launcher/hotfix/global.h"
#include "launcher/hotfix/package_download.h"
#include "launcher/hotfix/removed_folders.h"
#include "platform/base/errors.h"

namespace Builtin::Common {

namespace fs = std::filesystem;
using Builtin::Log::Debugger;

std::shared_ptr<HotfixConfig> HotfixHelper::GetLatestConfig(const std::string& type) {
  const auto data = Runtime::Global::Current().hotfixData;
  if (!data) return nullptr;
  std::vector<HotfixConfig*> candidates;
  for (auto& config : data->configs) {
    if (config.type == type) candidates.push_back(&config);
  }
  if (candidates.empty()) return nullptr;

  std::int32_t maximum = INT_MIN;
  for (const auto* config : candidates) {
    maximum = std::max(maximum, config->rollback ? INT_MIN : config->versionCode);
  }
  // A withdrawn package may share the number of a live one: only a live one is the answer.
  HotfixConfig* answer = nullptr;
  if (maximum != INT_MIN) {
    for (auto* config : candidates) {
      if (!config->rollback && config->versionCode == maximum) {
        answer = config;
        break;
      }
    }
  }

  for (auto* config : candidates) {
    try {
      if (config->rollback) {
        DeleteHotfixConfig(*config);
      } else {
        for (auto& file : config->files) {
          if (file.rollback) DeleteHotfixFile(file, *config);
        }
      }
    } catch (...) {
      Debugger::Error("Withdrawing package " + std::to_string(config->versionCode) +
                          " failed: " + qm::DescribeException(std::current_exception()),
                      "E");
    }
  }
  if (!answer) return nullptr;
  return std::shared_ptr<HotfixConfig>(data, answer);
}

void HotfixHelper::DeleteHotfixConfig(HotfixConfig& hotfixConfig) {
  const fs::path folder = Util::HostPath(hotfixConfig.DirPath());
  if (!fs::exists(folder)) return;
  // Gone from the package tree at once; the pool deletes it, as a package may be large.
  Hotfix::RemovedFolders::MoveAside(folder);
  Hotfix::RemovedFolders::DeleteLater();
}

void HotfixHelper::DeleteHotfixFile(HotfixFileInfo& fileInfo, HotfixConfig& config) {
  if (!fileInfo.HasSafeNames()) {
    Debugger::Error("Withdrawn file \"" + fileInfo.originName + "\" (md5 \"" + fileInfo.md5 +
                        "\") has no plain file name; nothing is deleted for it",
                    "E");
    return;
  }
  const std::string path = fileInfo.FilePath(config);
  const fs::path host = Util::HostPath(path);
  if (fs::exists(host)) {
    // A package file may be large: it goes the way of the folders.
    Hotfix::RemovedFolders::MoveAside(host);
    Hotfix::RemovedFolders::DeleteLater();
  }
  if (!fileInfo.originName.ends_with(".zip")) return;
  const fs::path marker = Util::HostPath(GetIdPath(path, fileInfo.md5));
  if (!fs::exists(marker)) return;
  fs::path unpacked = host;
  unpacked.replace_extension();
  if (fs::exists(unpacked)) {
    Hotfix::RemovedFolders::MoveAside(unpacked);
    Hotfix::RemovedFolders::DeleteLater();
  }
  fs::remove(marker);
}

std::string HotfixHelper::GetIdPath(const std::string& filePath, const std::string& id) {
  const auto slash = filePath.find_last_of("/\\");
  if (slash == std::string::npos) return id;
  return filePath.substr(0, slash + 1) + id;
}

qm::engine::Routine HotfixHelper::DownloadLatestFile(std::shared_ptr<HotfixConfig> latestConfig) {
  if (!latestConfig) throw qm::MissingObjectError("Builtin.Common.HotfixConfig latestConfig");
  const int updateCount = static_cast<int>(latestConfig->files.size());
  auto existed = std::make_shared<int>(0);
  auto downloaded = std::make_shared<int>(0);
  for (int i = 0; i < updateCount; ++i) {
    co_await DownloadFile(latestConfig->files[static_cast<std::size_t>(i)], latestConfig, i,
                          [existed, downloaded](int, bool exists, bool fetched) {
                            *existed += exists ? 1 : 0;
                            *downloaded += fetched ? 1 : 0;
                          });
  }
  Debugger::Info("需要更新的数量:" + std::to_string(updateCount) + ", 已经存在的数量:" +
                     std::to_string(*existed) + " 下载完成的数量: " + std::to_string(*downloaded),
                 "I");
}

qm::engine::Routine HotfixHelper::DownloadFile(HotfixFileInfo fileInfo,
                                               std::shared_ptr<HotfixConfig> config, int index,
                                               FileCallback callback) {
  co_await Hotfix::DownloadPackageFile({.fileInfo = std::move(fileInfo),
                                        .config = std::move(config),
                                        .index = index,
                                        .callback = std::move(callback),
                                        .progressCallback = {},
                                        .logFailedCheck = false});
}

}  // namespace Builtin::Common
