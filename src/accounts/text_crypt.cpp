#include "accounts/text_crypt.h"

#include <pugixml.hpp>
#include <stdexcept>

#include "platform/base/errors.h"
#include "platform/crypto/cipher.h"
#include "platform/crypto/encoding.h"
#include "platform/crypto/rsa.h"
#include "platform/text/utf.h"
#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Accounts::Utils {
namespace {

namespace crypto = qm::crypto;

// The first 8 characters as ASCII ("?" for others), padded with NUL.
crypto::Bytes EightBytes(const std::string& text) {
  crypto::Bytes bytes(8, 0);
  std::size_t i = 0;
  for (char32_t c : qm::text::Utf8ToUtf32(text)) {
    if (i == 8) break;
    bytes[i++] = c < 0x80 ? static_cast<std::uint8_t>(c) : static_cast<std::uint8_t>('?');
  }
  return bytes;
}

crypto::Bytes Utf8Bytes(const std::string& text) {
  return crypto::Bytes(text.begin(), text.end());
}

std::string Utf8Text(const crypto::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// UTF-8 unless a leading byte-order mark names UTF-16 (either order); a mark is not text.
std::string TextByMark(const crypto::Bytes& bytes) {
  const auto starts = [&bytes](std::uint8_t a, std::uint8_t b) {
    return bytes.size() >= 2 && bytes[0] == a && bytes[1] == b;
  };
  if (starts(0xFF, 0xFE) || starts(0xFE, 0xFF)) {
    const bool little = bytes[0] == 0xFF;
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto lo = little ? bytes[i] : bytes[i + 1];
      const auto hi = little ? bytes[i + 1] : bytes[i];
      units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return qm::text::Utf16ToUtf8(units);
  }
  auto text = Utf8Text(bytes);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

crypto::Bytes Element(const pugi::xml_node& key, const char* name) {
  const auto node = key.child(name);
  if (!node) throw qm::ArgumentError(std::string("the RSA key has no ") + name);
  return crypto::FromBase64(node.child_value());
}

pugi::xml_node KeyNode(pugi::xml_document& document, const std::string& xml) {
  if (!document.load_string(xml.c_str())) throw qm::ArgumentError("the RSA key is not XML");
  const auto key = document.child("RSAKeyValue");
  if (!key) throw qm::ArgumentError("the RSA key has no RSAKeyValue");
  return key;
}

}  // namespace

std::string DESCrypt::Encrypt(const std::optional<std::string>& cleartext,
                              const std::string& password, const std::string& password2) {
  if (!cleartext) return "";
  return crypto::ToBase64(
      crypto::DesCbcEncrypt(Utf8Bytes(*cleartext), EightBytes(password), EightBytes(password2)));
}

std::string DESCrypt::Decrypt(const std::optional<std::string>& ciphertext,
                              const std::string& password, const std::string& password2) {
  if (!ciphertext) return "";
  try {
    return TextByMark(crypto::DesCbcDecrypt(crypto::FromBase64(*ciphertext), EightBytes(password),
                                            EightBytes(password2)));
  } catch (const std::exception& e) {
    Core::Libs::LogHelper::Instance().LogError(std::string("Decrypt err ") + e.what());
    throw std::runtime_error("密钥错误,数据包解密失败.");
  }
}

std::string RSACrypt::Encrypt(const std::optional<std::string>& content,
                              const std::string& xmlPublicKey, const std::string&) {
  pugi::xml_document document;
  const auto node = KeyNode(document, xmlPublicKey);
  const auto key =
      crypto::RsaKey::FromPublic({Element(node, "Modulus"), Element(node, "Exponent")});
  return crypto::ToBase64(key.Encrypt(Utf8Bytes(content.value_or(""))));
}

std::string RSACrypt::Decrypt(const std::optional<std::string>& content,
                              const std::string& xmlPrivateKey, const std::string&) {
  pugi::xml_document document;
  const auto node = KeyNode(document, xmlPrivateKey);
  const auto key = crypto::RsaKey::FromPrivate(
      {Element(node, "Modulus"), Element(node, "Exponent"), Element(node, "D"), Element(node, "P"),
       Element(node, "Q"), Element(node, "DP"), Element(node, "DQ"), Element(node, "InverseQ")});
  return Utf8Text(key.Decrypt(crypto::FromBase64(content.value_or(""))));
}

std::string XORCrypt::Encrypt(const std::optional<std::string>& clearText,
                              const std::string& password, const std::string&) {
  if (!clearText) throw qm::ArgumentError("XORCrypt: the text is null");
  if (password.empty()) throw qm::ArgumentError("XORCrypt: the password is empty");
  const auto units = qm::text::Utf8ToUtf16(password);
  std::string out(*clearText);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto key = static_cast<std::uint8_t>(units[i % units.size()] & 0xFF);
    const auto position = static_cast<std::uint8_t>((i % 15) * (i % 5));
    out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^ key ^ position);
  }
  return out;
}

std::string XORCrypt::Decrypt(const std::optional<std::string>& cypherText,
                              const std::string& password, const std::string& password2) {
  return Encrypt(cypherText, password, password2);
}

}  // namespace Quillmarsh::Services::Accounts::Utils
