/*
 * Turns text into Base64 DES ciphertext and back, passing both the password and the settings'
 * `cipherIv` through `PrepareKey`. The IV text is read on each call and is not stored with the
 * output, so text can be read back only while `cipherIv` is what it was at encryption.
 */
#include "sdk_foundation/util/encrypt_handler.h"

#include "platform/crypto/cipher.h"
#include "platform/crypto/encoding.h"
#include "platform/settings/settings.h"
#include "platform/text/utf.h"

namespace ZaraDuz::Util {

namespace crypto = qm::crypto;

DecryptError::DecryptError() : std::runtime_error(std::string(kDecryptFailedText)) {}

crypto::Bytes EncryptHandler::PrepareKey(std::string_view text) {
  const std::u16string units = qm::text::Utf8ToUtf16(text);
  crypto::Bytes key(8, 0);
  for (std::size_t i = 0; i < units.size() && i < key.size(); ++i) {
    key[i] = units[i] > 127 ? std::uint8_t('?') : static_cast<std::uint8_t>(units[i]);
  }
  return key;
}

std::string EncryptHandler::Encrypt(const std::optional<std::string>& cleartext,
                                    std::string_view password) {
  const auto key = PrepareKey(password);
  const auto iv = PrepareKey(qm::Settings::Current().cipherIv);
  // Only null ends here. Empty text is still enciphered, to one block of fill: 8 bytes, or 12
  // Base64 characters.
  if (!cleartext) return {};
  return crypto::ToBase64(crypto::DesCbcEncrypt(crypto::AsBytes(*cleartext), key, iv));
}

std::string EncryptHandler::Decrypt(const std::optional<std::string>& ciphertext,
                                    std::string_view password) {
  try {
    const auto key = PrepareKey(password);
    const auto iv = PrepareKey(qm::Settings::Current().cipherIv);
    if (!ciphertext) return {};
    const auto plain = crypto::DesCbcDecrypt(crypto::FromBase64(*ciphertext), key, iv);
    std::string text = qm::text::DecodeUtf8Lossy(crypto::AsText(plain));
    // Drops a leading UTF-8 byte order mark, so text enciphered with one comes back without it.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
  } catch (const std::exception&) {
    throw DecryptError();
  }
}

}  // namespace ZaraDuz::Util
