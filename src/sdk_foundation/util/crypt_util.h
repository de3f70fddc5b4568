#pragma once

// The SDK's cipher, digest and encoding helpers in one place: DES text cipher and XOR scrambler,
// AES-ECB deciphering of Base64 and Base64URL text (web-page messages), Base64URL conversion and
// Base64 decoding, MD5 and SHA-256 as hexadecimal text, and the parameter signature. Stateless;
// any thread. What throws and what only logs is said per operation.

#include <optional>
#include <string>
#include <string_view>

#include "sdk_foundation/util/ordered_map.h"

namespace ZaraDuz::Util {

class CryptUtil {
 public:
  // `EncryptHandler`.
  static std::string EncryptDES(const std::optional<std::string>& cleartext,
                                std::string_view password);
  static std::string DecryptDES(const std::optional<std::string>& cyphertext,
                                std::string_view password);
  // `XorCrypt`.
  static std::string EncryptXor(std::string_view cleartext, std::string_view password);
  static std::string DecryptXor(std::string_view cyphertext, std::string_view password);

  // AES-ECB with PKCS#7 fill; the key is the UTF-8 bytes of `password` (16, 24 or 32 of them).
  // Failures throw (`crypto::CryptoError`).
  static std::string DecryptAES(std::string_view cyphertext, std::string_view password);
  static std::string DecryptAESBase64URL(std::string_view cyphertext, std::string_view password);

  // "-" to "+", "_" to "/", and "=" fill up to a multiple of 4; empty text stays as it is.
  static std::string ConvertBase64URL2Base64(std::string_view base64URL);
  // The UTF-8 text of the decoded bytes; logs an error and gives none for empty or bad input.
  static std::optional<std::string> DecodeBase64(std::string_view base64String);

  // 32 lower-case digits.
  static std::string GetMD5(std::string_view text);
  // 64 upper-case digits.
  static std::string GetSHA256(std::string_view data);
  // MD5 of "k1=v1&k2=v2&" (in the order the entries were added) followed by the key's MD5.
  static std::string GetSignDefault(const OrderedMap<std::string>& parameters,
                                    std::string_view secretKey);
};

}  // namespace ZaraDuz::Util
