#include "sandbox/packager/module_packer.h"

#include <stdexcept>

#include "launcher/hotfix/zip_helper.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/encoding.h"
#include "platform/json/binder.h"

namespace qm::sandbox {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("packager: " + what);
}

}  // namespace

std::string PackResult::Json() const {
  json::Object object;
  object.Set("zip", json::Value(zip.filename().string()));
  object.Set("size", json::Value(static_cast<long long>(size)));
  object.Set("md5", json::Value(md5));
  object.Set("hotfixData", json::ToValue(description));
  return json::Write(json::Value(std::move(object)), json::Format::Indented);
}

PackResult PackModule(const PackOptions& options) {
  if (!fs::is_regular_file(options.module)) Fail(options.module.string() + " is no file");
  if (options.resources && !fs::is_directory(*options.resources)) {
    Fail(options.resources->string() + " is no folder");
  }
  if (options.versionCode <= 0) Fail("the version code must be a positive number");
  const fs::path folder = options.outputFolder / std::to_string(options.versionCode);
  const fs::path staging = folder / ".packing";
  fs::remove_all(staging);
  fs::create_directories(staging);
  fs::copy_file(options.module, staging / options.moduleName);
  std::vector<fs::path> items{staging / options.moduleName};
  if (options.resources) {
    fs::copy(*options.resources, staging / "yoo", fs::copy_options::recursive);
    items.push_back(staging / "yoo");
  }
  PackResult result;
  result.zip = folder / options.zipName;
  const bool packed = Builtin::Common::ZipHelper::Zip(items, result.zip);
  fs::remove_all(staging);
  if (!packed) Fail("cannot write " + result.zip.string());

  result.size = static_cast<std::int64_t>(fs::file_size(result.zip));
  result.md5 =
      crypto::ToHex(crypto::HashFile(crypto::DigestKind::Md5, result.zip), crypto::HexCase::Upper);
  Builtin::Common::HotfixFileInfo file;
  file.cdn = options.cdnBase + "/" + std::to_string(options.versionCode) + "/" + options.zipName;
  file.md5 = result.md5;
  file.size = result.size;
  file.originName = options.zipName;
  Builtin::Common::HotfixConfig config;
  config.type = "all";
  config.versionCode = options.versionCode;
  config.files.push_back(std::move(file));
  result.description.configs.push_back(std::move(config));
  return result;
}

}  // namespace qm::sandbox
