#include "sdk_foundation/util/md5.h"

#include <filesystem>

#include "platform/base/errors.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/encoding.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"

namespace ZaraDuz::Utils::CommonUtils {

namespace crypto = qm::crypto;

namespace {

crypto::Bytes Repeat(crypto::Bytes bytes, int times) {
  for (int i = 0; i < times; ++i)
    bytes = crypto::Hash(crypto::DigestKind::Md5, bytes);
  return bytes;
}

std::string Hex(const crypto::Bytes& bytes) {
  std::string hex = crypto::ToHex(bytes, crypto::HexCase::Lower);
  if (hex.size() < 32) hex.insert(0, 32 - hex.size(), '0');
  return hex;
}

}  // namespace

std::string MD5::GetHashFromBytes(std::span<const std::uint8_t> originBytes, int hashTime) {
  return Hex(Repeat(crypto::Bytes(originBytes.begin(), originBytes.end()), hashTime));
}

std::string MD5::GetHashFromString(std::string_view data, int hashTime) {
  return GetHashFromBytes(crypto::AsBytes(data), hashTime);
}

std::string MD5::GetHashFromFile(std::string_view filePath, int hashTime) {
  std::filesystem::path host;
  try {
    host = qm::files::DeviceFiles::Current().ToHost(filePath);
  } catch (const qm::ArgumentError&) {
    return {};
  }
  if (!std::filesystem::is_regular_file(host)) return {};
  if (hashTime <= 0) return Hex(qm::files::ReadFileBytes(host));
  // The first pass reads the file in pieces: a package is never held whole.
  return Hex(Repeat(crypto::HashFile(crypto::DigestKind::Md5, host), hashTime - 1));
}

std::string MD5::GetBase64HashFromBytes(std::span<const std::uint8_t> bytes, int hashTime,
                                        int padLeft) {
  std::string text = crypto::ToBase64(Repeat(crypto::Bytes(bytes.begin(), bytes.end()), hashTime));
  if (padLeft < 0 || static_cast<std::size_t>(padLeft) > text.size()) {
    throw qm::ArgumentError("padLeft: " + std::to_string(padLeft) + " is longer than the text");
  }
  text.resize(text.size() - static_cast<std::size_t>(padLeft));
  return text;
}

std::string MD5::GetBase64HashFromString(std::string_view data, int hashTime, int padLeft) {
  return GetBase64HashFromBytes(crypto::AsBytes(data), hashTime, padLeft);
}

}  // namespace ZaraDuz::Utils::CommonUtils
