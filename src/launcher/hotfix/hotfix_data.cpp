#include "launcher/hotfix/hotfix_data.h"

#include <filesystem>

#include "launcher/framework/constants.h"
#include "launcher/hotfix/device_path.h"
#include "launcher/hotfix/file_helper.h"
#include "platform/base/errors.h"
#include "platform/text/strings.h"

namespace Builtin::Common {

namespace {

// One component of a path, as a name from outside must be before it is joined to a folder.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

void CheckName(const std::string& field, const std::string& value) {
  if (!IsPlainName(value)) {
    throw qm::ArgumentError("Builtin.Common.HotfixFileInfo." + field + " is not a plain file name");
  }
}

}  // namespace

bool HotfixFileInfo::HasSafeNames() const {
  return IsPlainName(originName) && IsPlainName(md5);
}

const std::string& HotfixFileInfo::FilePath(HotfixConfig& config) {
  if (_filePath.empty()) {
    CheckName("originName", originName);
    CheckName("md5", md5);
    _filePath = Util::JoinPath(config.DirPath(), originName);
  }
  return _filePath;
}

bool HotfixFileInfo::IsValidFile(const std::string& path) const {
  const auto host = Util::HostPath(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(host, error)) return false;
  if (static_cast<std::int64_t>(std::filesystem::file_size(host)) != size) return false;
  return qm::text::EqualsIgnoreCase(Util::MD5::GetHashFromFile(path), md5);
}

const std::string& HotfixConfig::DirPath() {
  if (_dirPath.empty()) {
    _dirPath = Util::JoinPath(Constants::RootVersioningPath(), std::to_string(versionCode));
  }
  return _dirPath;
}

}  // namespace Builtin::Common
