#include "launcher/states/fsm_clean_cache.h"

#include <exception>
#include <optional>
#include <vector>

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/hotfix/device_path.h"
#include "launcher/hotfix/hotfix_data.h"
#include "launcher/states/fsm_get_config.h"
#include "platform/base/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_reader.h"
#include "platform/files/resources.h"
#include "platform/json/binder.h"

namespace Builtin::Runtime::FsmNode {

namespace fs = std::filesystem;
using Builtin::Common::Constants;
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

}  // namespace

FsmCleanCache::FsmCleanCache()
    : _oldInfoFilePath(Common::Util::JoinPath(Constants::persistentDataPath(), "buildInfo.json")) {}

void FsmCleanCache::OnEnter() {
  const auto hotfixFolder = Common::Util::HostPath(
      Common::Util::JoinPath(Constants::persistentDataPath(), Constants::hotfixRoot()));
  try {
    DeleteOtherVersions(hotfixFolder);
  } catch (...) {
    // A folder that cannot go now is tried again at the next start; the build check still runs.
    Debugger::Error(std::current_exception(), "E");
  }
  try {
    CheckBuildInfo(hotfixFolder);
  } catch (...) {
    Debugger::Error(std::current_exception(), "E");
  }
  Go<FsmGetConfig>();
}

void FsmCleanCache::DeleteOtherVersions(const fs::path& hotfixFolder) {
  if (!fs::is_directory(hotfixFolder)) return;
  const auto versionCode = Constants::builtinVersionCode();
  for (const auto& folder : SubFolders(hotfixFolder)) {
    if (!folder.filename().string().ends_with(versionCode)) fs::remove_all(folder);
  }
  Debugger::Info("删除所有其他版本热更", "I");
}

void FsmCleanCache::CheckBuildInfo(const fs::path& hotfixFolder) {
  const auto savedFile = Common::Util::HostPath(_oldInfoFilePath);
  if (!fs::exists(savedFile)) {
    WriteInfoFile();
    return;
  }
  // A saved file that cannot be read throws here and is left as it is.
  const auto savedText = qm::files::ReadFileText(savedFile);
  const auto buildText = qm::files::Resources::Current().ReadText(kBuildInfo).value_or("");
  // The same build as last time: nothing to clear, and no rewrite, whose flush to disk would
  // stall this frame on every start.
  if (!buildText.empty() && savedText == buildText) return;
  const auto saved = Decode(savedText);
  const auto build = Decode(buildText);
  if (saved && build && saved->bundleVersion == build->bundleVersion &&
      (saved->buildTimestamp != build->buildTimestamp ||
       saved->bundleVersionCode != build->bundleVersionCode)) {
    if (fs::is_directory(hotfixFolder)) {
      for (const auto& folder : SubFolders(hotfixFolder))
        fs::remove_all(folder);
    }
    Debugger::Info("删除所有热更", "I");
  }
  WriteInfoFile();
}

void FsmCleanCache::WriteInfoFile() {
  const auto text = qm::files::Resources::Current().ReadText(kBuildInfo);
  if (!text || text->empty()) {
    Debugger::Error("buildInfo.json 文件不存在", "E");
    return;
  }
  qm::files::ReplaceFile(Common::Util::HostPath(_oldInfoFilePath), *text);
}

}  // namespace Builtin::Runtime::FsmNode
