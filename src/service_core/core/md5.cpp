/*
 * Renders the bytes of a buffer, text or file as hexadecimal or Base64 after repeated MD5 hashing.
 * The text overloads view their argument as bytes and forward to the byte overloads, which share
 * one hashing helper. A file joins the same route after its first pass.
 */
#include "service_core/core/md5.h"

#include <filesystem>

#include "platform/base/errors.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/encoding.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"

namespace Quillmarsh::Services::Core {

namespace {

namespace crypto = qm::crypto;

// Each round replaces the local copy with its 16-byte digest, so hashTime 2 hashes the raw first
// digest, not its hexadecimal text. A zero or negative count returns the input.
crypto::Bytes Passes(crypto::ByteView bytes, int hashTime) {
  crypto::Bytes current(bytes.begin(), bytes.end());
  for (int i = 0; i < hashTime; ++i)
    current = crypto::Hash(crypto::DigestKind::Md5, current);
  return current;
}

crypto::ByteView View(std::string_view text) {
  return crypto::AsBytes(text);
}

}  // namespace

std::string MD5::GetHashFromBytes(std::span<const std::uint8_t> bytes, int hashTime) {
  auto text = crypto::ToHex(Passes(bytes, hashTime), crypto::HexCase::Lower);
  // Only matters for zero passes over short input: the single byte 0x0A becomes 30 zeros followed
  // by "0a".
  if (text.size() < 32) text.insert(0, 32 - text.size(), '0');
  return text;
}

std::string MD5::GetHashFromString(std::string_view text, int hashTime) {
  return GetHashFromBytes(View(text), hashTime);
}

std::string MD5::GetHashFromFile(const std::string& path, int hashTime) {
  const auto host = qm::files::DeviceFiles::Current().ToHost(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(host, error)) return "";
  if (hashTime <= 0) return GetHashFromBytes(qm::files::ReadFileBytes(host), 0);
  // The first pass streams the file; each later one hashes the 16 bytes before it.
  return GetHashFromBytes(crypto::HashFile(crypto::DigestKind::Md5, host), hashTime - 1);
}

std::string MD5::GetBase64HashFromBytes(std::span<const std::uint8_t> bytes, int hashTime,
                                        int padLeft) {
  auto text = crypto::ToBase64(Passes(bytes, hashTime));
  if (padLeft < 0 || static_cast<std::size_t>(padLeft) > text.size()) {
    throw qm::ArgumentError("padLeft is outside 0 to the length of the Base64 text");
  }
  // A digest encodes to 24 characters ending in "==", so padLeft 2 leaves 22.
  text.resize(text.size() - static_cast<std::size_t>(padLeft));
  return text;
}

std::string MD5::GetBase64HashFromString(std::string_view text, int hashTime, int padLeft) {
  return GetBase64HashFromBytes(View(text), hashTime, padLeft);
}

}  // namespace Quillmarsh::Services::Core
