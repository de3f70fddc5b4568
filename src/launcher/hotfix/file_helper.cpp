#include "launcher/hotfix/file_helper.h"

#include <filesystem>

#include "launcher/hotfix/device_path.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/encoding.h"

namespace Builtin::Common::Util {

namespace fs = std::filesystem;

namespace {

std::int64_t FolderSize(const fs::path& folder) {
  std::int64_t total = 0;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (item.is_directory()) {
      total += FolderSize(item.path());
    } else if (item.is_regular_file()) {
      total += static_cast<std::int64_t>(item.file_size());
    }
  }
  return total;
}

}  // namespace

std::int64_t FileHelper::CalculateSize(const std::string& path) {
  const fs::path host = HostPath(path);
  if (fs::is_directory(host)) return FolderSize(host);
  if (fs::is_regular_file(host)) return static_cast<std::int64_t>(fs::file_size(host));
  return 0;
}

std::int64_t FileHelper::Calculate(const std::string& folder) {
  return FolderSize(HostPath(folder));
}

std::string MD5::GetHashFromFile(const std::string& path) {
  const fs::path host = HostPath(path);
  std::error_code error;
  if (!fs::is_regular_file(host, error)) return {};
  return qm::crypto::ToHex(qm::crypto::HashFile(qm::crypto::DigestKind::Md5, host),
                           qm::crypto::HexCase::Upper);
}

}  // namespace Builtin::Common::Util
