#pragma once

// The hot-fix description that the remote configuration carries under "Hotfix", and the build's
// identity. A description lists packages (`HotfixConfig`), each with its files
// (`HotfixFileInfo`); on disk a package lives in
//   <files>/hotfix/<app version code>/<versionCode>/<originName>
// with an empty marker file named after the file's `md5` once it was unpacked into "all".
//
// `originName` and `md5` come from outside and become path components: `HasSafeNames` tells
// whether they are plain file names, and `FilePath` refuses a file whose names are not.
//
// Plain records; the cached paths are filled on first use on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/fields.h"

namespace Builtin::Common {

struct HotfixConfig;

struct HotfixFileInfo {
  std::string cdn;
  std::string md5;
  std::int64_t size = 0;
  std::string originName;
  bool rollback = false;

  // The cached file path; not serialised.
  std::string _filePath;

  // The package folder joined with `originName`; cached on first use. Throws
  // `qm::ArgumentError` naming the field when `originName` or `md5` is no plain file name.
  const std::string& FilePath(HotfixConfig& config);
  // Whether `originName` and `md5` are each one plain path component: not empty, not "." or
  // "..", without "/", "\" or NUL.
  bool HasSafeNames() const;
  // The file at `path` (a device path) exists, has `size` bytes and the MD5 `md5`, ignoring
  // case. Reads the whole file: run it off the main thread for a package.
  bool IsValidFile(const std::string& path) const;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("cdn", &HotfixFileInfo::cdn),
                       qm::json::Optional("md5", &HotfixFileInfo::md5),
                       qm::json::Optional("size", &HotfixFileInfo::size),
                       qm::json::Optional("originName", &HotfixFileInfo::originName),
                       qm::json::Optional("rollback", &HotfixFileInfo::rollback))
          .Named("Builtin.Common.HotfixFileInfo");
};

struct HotfixConfig {
  std::string type;
  std::int32_t versionCode = 0;
  bool rollback = false;
  // A missing or null list reads as empty.
  std::vector<HotfixFileInfo> files;

  // The cached package folder; not serialised.
  std::string _dirPath;

  // `Constants::RootVersioningPath()` joined with the decimal `versionCode`; cached on first
  // use.
  const std::string& DirPath();

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("type", &HotfixConfig::type),
                       qm::json::Optional("versionCode", &HotfixConfig::versionCode),
                       qm::json::Optional("rollback", &HotfixConfig::rollback),
                       qm::json::Optional("files", &HotfixConfig::files))
          .Named("Builtin.Common.HotfixConfig");
};

struct HotfixData {
  std::vector<HotfixConfig> configs;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("configs", &HotfixData::configs))
          .Named("Builtin.Common.HotfixData");
};

// The build's identity: the engine text resource "buildInfo", saved as "buildInfo.json".
struct BuildInfo {
  std::int32_t buildTimestamp = 0;
  std::string bundleVersion;
  std::int32_t bundleVersionCode = 0;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("buildTimestamp", &BuildInfo::buildTimestamp),
                       qm::json::Optional("bundleVersion", &BuildInfo::bundleVersion),
                       qm::json::Optional("bundleVersionCode", &BuildInfo::bundleVersionCode))
          .Named("Builtin.Common.BuildInfo");
};

namespace Hotfix {

// A data asset listing the files built into the app; the launcher does not read it.
struct BuiltinFileManifest {
  std::vector<std::string> builtinFiles;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("builtinFiles", &BuiltinFileManifest::builtinFiles))
          .Named("Builtin.Common.Hotfix.BuiltinFileManifest");
};

}  // namespace Hotfix

}  // namespace Builtin::Common
