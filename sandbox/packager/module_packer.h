#pragma once

// Packs a game module into a hot-fix package and describes it: the module image goes to the
// root of a zip archive under the name the launcher loads ("Assembly-Orvane.dll.bytes"), an
// optional resource folder goes in as "yoo/...", and the description gives the zip's name,
// size and MD5 and the `HotfixData` entry that the remote configuration carries under "Hotfix".
// The package lands in "<output>/<versionCode>/<zip name>", the layout that the sandbox
// gateway publishes, with "description.json" beside it.
//
// Blocking; any thread. Throws `std::runtime_error` naming what failed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "launcher/hotfix/hotfix_data.h"

namespace qm::sandbox {

struct PackOptions {
  std::filesystem::path module;                          // the built shared object
  std::string moduleName = "Assembly-Orvane.dll.bytes";  // its name inside the package
  std::optional<std::filesystem::path> resources;        // packed as the folder "yoo"
  std::int32_t versionCode = 0;
  std::filesystem::path outputFolder;
  std::string zipName = "code.zip";
  // Where the package will be fetched from: "<cdnBase>/<versionCode>/<zip name>".
  std::string cdnBase = "https://gw.corp.test/cdn";
};

struct PackResult {
  std::filesystem::path zip;
  std::int64_t size = 0;
  std::string md5;  // upper case
  Builtin::Common::HotfixData description;

  // {"zip": ..., "size": ..., "md5": ..., "hotfixData": {...}}, indented.
  std::string Json() const;
};

PackResult PackModule(const PackOptions& options);

}  // namespace qm::sandbox
