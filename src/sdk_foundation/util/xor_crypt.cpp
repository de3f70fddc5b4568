#include "sdk_foundation/util/xor_crypt.h"

#include "platform/base/errors.h"
#include "platform/text/utf.h"

namespace ZaraDuz::Util {

namespace {

std::string Scramble(std::string_view text, std::string_view password) {
  if (text.empty()) return {};
  const std::u16string key = qm::text::Utf8ToUtf16(password);
  if (key.empty()) throw qm::ArgumentError("password: the XOR key must not be empty");
  std::string bytes(text);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto keyByte = static_cast<unsigned>(key[i % key.size()] & 0xFF);
    const auto position = static_cast<unsigned>((i % 15) * (i % 5));
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ keyByte ^ position);
  }
  return qm::text::DecodeUtf8Lossy(bytes);
}

}  // namespace

std::string XorCrypt::Encrypt(std::string_view cleatText, std::string_view password) {
  return Scramble(cleatText, password);
}

std::string XorCrypt::Decrypt(std::string_view cypherText, std::string_view password) {
  return Scramble(cypherText, password);
}

}  // namespace ZaraDuz::Util
