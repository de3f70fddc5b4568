#include "launcher/hotfix/path_helper.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/hotfix/device_path.h"
#include "launcher/hotfix/removed_folders.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/text/numbers.h"

namespace Builtin::Common {

namespace fs = std::filesystem;
using Builtin::Log::Debugger;

namespace {

// Sub-folder names of `root`. Throws `std::filesystem::filesystem_error`.
std::vector<std::string> SubFolderNames(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(root)) {
    if (item.is_directory()) names.push_back(item.path().filename().string());
  }
  return names;
}

// Package folders whose module failed to load and that could not be moved aside: the search
// passes over them until the process ends.
struct SetAsidePackages {
  std::mutex mutex;
  std::set<std::string> names;
};

bool IsSetAside(const std::string& versionCode) {
  auto& setAside = qm::Slot<SetAsidePackages>();
  std::lock_guard lock(setAside.mutex);
  return setAside.names.contains(versionCode);
}

// ^([0-9]|[1-9][0-9]{1,5})$: one digit, or two to six without a leading zero.
bool IsPackageFolderName(const std::string& name) {
  if (name.empty() || name.size() > 6) return false;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  return name.size() == 1 || name.front() != '0';
}

}  // namespace

std::string PathHelper::PathToUrl(std::string path) {
  if (!path.starts_with("http://") && !path.starts_with("https://") &&
      !path.starts_with("jar:file://") && !path.starts_with("file://")) {
    path = "file://" + path;
  }
  if (path.find("://") != std::string::npos) std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string PathHelper::GetScriptLatestPath(const std::string& fileName,
                                            const std::string& specifyVersionCode) {
  const std::string file = fileName + "." + Constants::hotfixScriptSuffix();
  const std::string fallback = Util::JoinPath(qm::engine::StreamingAssetsPath(), file);
  return GetVersionLatestPath(file, Constants::allDir(), fallback,
                              Constants::hotfixScriptVersionCode(), specifyVersionCode);
}

std::string PathHelper::GetCsvLatestPath(const std::string& fileName,
                                         const std::string& specifyVersionCode) {
  return GetScriptLatestPath(fileName, specifyVersionCode);
}

std::string PathHelper::GetResLatestPath(const std::string& fileName,
                                         const std::string& specifyVersionCode) {
  const std::string file = Util::JoinPath(
      Util::JoinPath(Constants::hotfixResRoot(), Constants::defaultPackageName()), fileName);
  const std::string fallback = Util::JoinPath(qm::engine::StreamingAssetsPath(), file);
  return GetVersionLatestPath(file, Constants::allDir(), fallback,
                              Constants::hotfixResVersionCode(), specifyVersionCode);
}

std::string PathHelper::GetVersionLatestPath(const std::string& fileName,
                                             const std::string& dirName,
                                             const std::string& fallbackPath,
                                             std::string& hotfixVersionCode,
                                             std::string specifyVersionCode) {
  const auto finish = [](const std::string& result, const std::string& message) {
    Debugger::Info(message, "I");
    return result;
  };
  while (true) {
    const std::string root = Constants::RootVersioningPath();
    std::vector<std::string> names;
    std::string candidate;
    bool exists = false;
    bool setAside = false;
    try {
      const fs::path hostRoot = Util::HostPath(root);
      fs::create_directories(hostRoot);
      names = SubFolderNames(hostRoot);
      if (names.size() >= 2) {
        std::erase_if(names, [](const std::string& name) { return !IsPackageFolderName(name); });
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
          return VersionStringCompare(a, b) < 0;
        });
      }
      // Nothing that looks like a package: the packed copy is the only sound answer.
      if (names.empty()) return finish(fallbackPath, "热更目录:" + root + "下无子目录");
      if (specifyVersionCode.empty()) specifyVersionCode = names.back();
      const std::string builtin = Constants::builtinVersionCode();
      if (VersionStringCompare(specifyVersionCode, builtin) < 0) {
        return finish(fallbackPath, "最新版本号比当前版本还小 latestVersionCode：" +
                                        specifyVersionCode + "，builtinVersionCode：" + builtin);
      }
      candidate = Util::JoinPath(Util::JoinPath(Util::JoinPath(root, specifyVersionCode), dirName),
                                 fileName);
      // A missing file is no error; one that cannot be looked at is.
      setAside = IsSetAside(specifyVersionCode);
      exists = !setAside && fs::exists(Util::HostPath(candidate));
    } catch (...) {
      // The packages cannot be listed or looked at (the folder is a file, cannot be read or
      // made, the disk is full): the start goes on with the packed copy.
      Debugger::Error("The package folders of " + root + " cannot be searched (" +
                          qm::DescribeException(std::current_exception()) + "), loading " +
                          fallbackPath,
                      "E");
      return fallbackPath;
    }
    if (exists) {
      if (VersionStringCompare(specifyVersionCode, hotfixVersionCode) > 0) {
        hotfixVersionCode = specifyVersionCode;
      }
      return finish(candidate, "加载文件 path：" + candidate);
    }
    Debugger::Info((setAside ? "Set aside, not loaded: " : "文件不存在 path：") + candidate, "I");
    const auto at = std::find(names.begin(), names.end(), specifyVersionCode);
    if (at == names.begin() || at == names.end()) {
      return finish(fallbackPath, "低版本也不存在 path：" + candidate);
    }
    specifyVersionCode = *(at - 1);
  }
}

std::string PathHelper::PackageVersionOf(const std::string& path) {
  const std::string root = Constants::RootVersioningPath() + "/";
  if (!path.starts_with(root)) return {};
  const std::string rest = path.substr(root.size());
  const auto slash = rest.find('/');
  if (slash == std::string::npos || slash == 0) return {};
  return rest.substr(0, slash);
}

void PathHelper::SetAsideDamagedPackage(const std::string& versionCode) {
  const std::string folder = Util::JoinPath(Constants::RootVersioningPath(), versionCode);
  try {
    const fs::path host = Util::HostPath(folder);
    if (fs::exists(host)) {
      Hotfix::RemovedFolders::MoveAside(host);
      Hotfix::RemovedFolders::DeleteLater();
    }
    Debugger::Warning("Package folder " + folder +
                          " is set aside; the package is downloaded again at the next online start",
                      "W");
    return;
  } catch (...) {
    Debugger::Error("Package folder " + folder + " cannot be set aside (" +
                        qm::DescribeException(std::current_exception()) +
                        "); it is passed over until the app ends",
                    "E");
  }
  auto& setAside = qm::Slot<SetAsidePackages>();
  std::lock_guard lock(setAside.mutex);
  setAside.names.insert(versionCode);
}

int PathHelper::VersionStringCompare(const std::string& a, const std::string& b) {
  const std::int32_t left = qm::text::ParseInt32(ToVersionString(a)).value_or(0);
  const std::int32_t right = qm::text::ParseInt32(ToVersionString(b)).value_or(0);
  return left < right ? -1 : (left > right ? 1 : 0);
}

std::string PathHelper::ToVersionString(const std::string& a) {
  std::string text = a;
  std::erase(text, '.');
  return text;
}

}  // namespace Builtin::Common
