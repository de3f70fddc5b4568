/*
 * Gathers text helpers over lower layers: the DES and XOR calls pass straight to `EncryptHandler`
 * and `XorCrypt`, while AES, Base64 and the digests use `qm::crypto`. Base64URL text is brought to
 * the standard alphabet by `UrlToStandard`, which the AES and the conversion paths share. Error
 * handling differs by path: the AES calls let exceptions out, whereas `DecodeBase64` turns them
 * into a log line and an empty optional.
 */
#include "sdk_foundation/util/crypt_util.h"

#include "platform/base/console.h"
#include "platform/crypto/cipher.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/encoding.h"
#include "platform/text/utf.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "sdk_foundation/util/xor_crypt.h"

namespace ZaraDuz::Util {

namespace crypto = qm::crypto;

namespace {

// Checks nothing and passes other characters through. For example "-_8" becomes "+/8" and, being 3
// characters long, gets one "=" to make "+/8="; a length that is already a multiple of 4 gets no
// fill.
std::string UrlToStandard(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (out.size() % 4 != 0)
    out.push_back('=');
  return out;
}

}  // namespace

std::string CryptUtil::EncryptDES(const std::optional<std::string>& cleartext,
                                  std::string_view password) {
  return EncryptHandler::Encrypt(cleartext, password);
}

std::string CryptUtil::DecryptDES(const std::optional<std::string>& cyphertext,
                                  std::string_view password) {
  return EncryptHandler::Decrypt(cyphertext, password);
}

std::string CryptUtil::EncryptXor(std::string_view cleartext, std::string_view password) {
  return XorCrypt::Encrypt(cleartext, password);
}

std::string CryptUtil::DecryptXor(std::string_view cyphertext, std::string_view password) {
  return XorCrypt::Decrypt(cyphertext, password);
}

std::string CryptUtil::DecryptAES(std::string_view cyphertext, std::string_view password) {
  // The Base64 layer comes off first, then the cipher runs. The password bytes are the key as they
  // stand, neither hashed nor filled up, and ECB takes no IV.
  const auto plain =
      crypto::AesEcbDecrypt(crypto::FromBase64(cyphertext), crypto::AsBytes(password));
  return qm::text::DecodeUtf8Lossy(crypto::AsText(plain));
}

std::string CryptUtil::DecryptAESBase64URL(std::string_view cyphertext, std::string_view password) {
  return DecryptAES(UrlToStandard(cyphertext), password);
}

std::string CryptUtil::ConvertBase64URL2Base64(std::string_view base64URL) {
  if (base64URL.empty()) return std::string(base64URL);
  try {
    return UrlToStandard(base64URL);
  } catch (const std::exception& error) {
    qm::Log::Info(std::string("ConvertBase64URL2Base64 Error: ") + error.what());
    // On failure the caller gets its input back unconverted, so the result alone does not show
    // that anything went wrong.
    return std::string(base64URL);
  }
}

std::optional<std::string> CryptUtil::DecodeBase64(std::string_view base64String) {
  if (base64String.empty()) {
    qm::Log::Error("输入字符串为空或null。");
    return std::nullopt;
  }
  try {
    // No Base64URL conversion happens here; such text has to go through `ConvertBase64URL2Base64`
    // first.
    return qm::text::DecodeUtf8Lossy(crypto::AsText(crypto::FromBase64(base64String)));
  } catch (const crypto::CryptoError& error) {
    // This handler has to stand before the `std::exception` one, which would otherwise take the
    // error and lose the separate message for bad Base64.
    if (error.Kind() == crypto::CryptoErrorKind::BadEncoding) {
      qm::Log::Error("输入的字符串不是有效的Base64格式。");
    } else {
      qm::Log::Error(std::string("解码过程中发生错误: ") + error.what());
    }
  } catch (const std::exception& error) {
    qm::Log::Error(std::string("解码过程中发生错误: ") + error.what());
  }
  return std::nullopt;
}

std::string CryptUtil::GetMD5(std::string_view text) {
  return crypto::HashHex(crypto::DigestKind::Md5, text, crypto::HexCase::Lower);
}

std::string CryptUtil::GetSHA256(std::string_view data) {
  // Upper case here but lower case in `GetMD5`: compare digests from elsewhere without regard to
  // case.
  return crypto::HashHex(crypto::DigestKind::Sha256, data, crypto::HexCase::Upper);
}

std::string CryptUtil::GetSignDefault(const OrderedMap<std::string>& parameters,
                                      std::string_view secretKey) {
  std::string text;
  for (const auto& [key, value] : parameters) {
    text += key;
    text += '=';
    text += value;
    text += '&';
  }
  // The key's digest goes in as lower-case hexadecimal text, so its case affects the signature.
  // Each pair ends in "&", the last one too; without parameters the result is the MD5 of the key's
  // MD5.
  text += GetMD5(secretKey);
  return GetMD5(text);
}

}  // namespace ZaraDuz::Util
