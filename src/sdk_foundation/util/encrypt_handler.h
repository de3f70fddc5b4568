#pragma once

// The DES text cipher of the SDK's enciphered files (the distribution configuration, the state
// file, the real-name and order caches): DES in CBC mode with PKCS#7 fill, the UTF-8 bytes of the
// text in, standard Base64 out. The key comes from the caller's key text and the IV from the
// process-wide IV text of the settings (`cipherIv`); of each text only the first 8 UTF-16 units
// count, filled up with zero bytes, and a unit above 127 counts as "?". Any thread.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/crypto/bytes.h"

namespace ZaraDuz::Util {

// Every failure to decipher, whatever its cause (bad Base64, wrong length, wrong fill, a key the
// cipher refuses), so that a caller cannot tell a wrong key from a damaged file.
class DecryptError : public std::runtime_error {
 public:
  DecryptError();
};

inline constexpr std::string_view kDecryptFailedText = "密钥错误,数据包解密失败.";

class EncryptHandler {
 public:
  // Null text gives empty text. Failures (a key that DES refuses) throw `crypto::CryptoError`.
  static std::string Encrypt(const std::optional<std::string>& cleartext,
                             std::string_view password);
  // Null text gives empty text; everything else that fails throws `DecryptError`.
  static std::string Decrypt(const std::optional<std::string>& ciphertext,
                             std::string_view password);

  // The 8 key bytes of a key or IV text.
  static qm::crypto::Bytes PrepareKey(std::string_view text);
};

}  // namespace ZaraDuz::Util
