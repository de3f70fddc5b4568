#include "launcher/states/fsm_clean_cache.h"

#include <exception>
#include <optional>
#include <vector>

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/hotfix/device_path.h"
#include "launcher/hotfix/hotfix_data.h"
#include "launcher/hotfix/removed_folders.h"
#include "launcher/states/fsm_get_config.h"
#include "platform/async/thread_pool.h"
#include "platform/base/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_reader.h"
#include "platform/files/resources.h"
#include "platform/json/binder.h"

namespace Builtin::Runtime::FsmNode {

namespace fs = std::filesystem;
using Builtin::Common::Constants;
using Builtin::Common::Hotfix::RemovedFolders;
using Builtin::Log::Debugger;

namespace {

constexpr const char* kBuildInfo = "buildInfo";

std::vector<fs::path> SubFolders(const fs::path& folder) {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  return folders;
}

std::optional<Common::BuildInfo> Decode(const std::string& text) {
  try {
    return qm::json::Read<Common::BuildInfo>(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The pool's part: the identity file first (it is small and marks the cleaning as done), then
// the folders moved aside, this start's and any that an earlier start could not delete.
void WriteAndDelete(const fs::path& removed, const fs::path& infoFile,
                    const std::optional<std::string>& infoText) {
  try {
    if (infoText) qm::files::ReplaceFile(infoFile, *infoText);
  } catch (...) {
    Debugger::Error(std::current_exception(), "E");
  }
  RemovedFolders::DeleteAll(removed);
}

}  // namespace

FsmCleanCache::FsmCleanCache()
    : _oldInfoFilePath(Common::Util::JoinPath(Constants::persistentDataPath(), "buildInfo.json")) {}

void FsmCleanCache::OnEnter() {
  const auto persistent = Common::Util::HostPath(Constants::persistentDataPath());
  const auto hotfixFolder = persistent / Constants::hotfixRoot();
  try {
    DeleteOtherVersions(hotfixFolder);
  } catch (...) {
    // A folder that cannot go now is tried again at the next start; the build check still runs.
    Debugger::Error(std::current_exception(), "E");
  }
  std::optional<std::string> infoText;
  try {
    infoText = CheckBuildInfo(hotfixFolder);
  } catch (...) {
    Debugger::Error(std::current_exception(), "E");
  }
  diskWork_ = qm::ThreadPool::Current().Run(
      [removed = RemovedFolders::Folder(), infoFile = Common::Util::HostPath(_oldInfoFilePath),
       infoText] { WriteAndDelete(removed, infoFile, infoText); });
  diskWork_->Detach("Builtin.Runtime.FsmNode.FsmCleanCache");
  Go<FsmGetConfig>();
}

void FsmCleanCache::DeleteOtherVersions(const fs::path& hotfixFolder) {
  if (!fs::is_directory(hotfixFolder)) return;
  const auto versionCode = Constants::builtinVersionCode();
  for (const auto& folder : SubFolders(hotfixFolder)) {
    if (!folder.filename().string().ends_with(versionCode)) RemovedFolders::MoveAside(folder);
  }
  Debugger::Info("删除所有其他版本热更", "I");
}

std::optional<std::string> FsmCleanCache::CheckBuildInfo(const fs::path& hotfixFolder) {
  const auto savedFile = Common::Util::HostPath(_oldInfoFilePath);
  if (!fs::exists(savedFile)) return InfoFileText();
  // A saved file that cannot be read throws here and is left as it is.
  const auto savedText = qm::files::ReadFileText(savedFile);
  const auto buildText = qm::files::Resources::Current().ReadText(kBuildInfo).value_or("");
  // The same build as last time: nothing to clear, and no rewrite.
  if (!buildText.empty() && savedText == buildText) return std::nullopt;
  const auto saved = Decode(savedText);
  const auto build = Decode(buildText);
  if (saved && build && saved->bundleVersion == build->bundleVersion &&
      (saved->buildTimestamp != build->buildTimestamp ||
       saved->bundleVersionCode != build->bundleVersionCode)) {
    if (fs::is_directory(hotfixFolder)) {
      for (const auto& folder : SubFolders(hotfixFolder))
        RemovedFolders::MoveAside(folder);
    }
    Debugger::Info("删除所有热更", "I");
  }
  return InfoFileText();
}

std::optional<std::string> FsmCleanCache::InfoFileText() {
  auto text = qm::files::Resources::Current().ReadText(kBuildInfo);
  if (!text || text->empty()) {
    Debugger::Error("buildInfo.json 文件不存在", "E");
    return std::nullopt;
  }
  return text;
}

}  // namespace Builtin::Runtime::FsmNode
