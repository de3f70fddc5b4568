#pragma once

// Text ciphers for the game module, behind one interface: DES-CBC with the caller's key and IV
// (Base64 text), RSA with PKCS#1 v1.5 fill over keys in their XML form (Base64 text), and a
// position-dependent XOR that is its own inverse. Keys are arguments, never stored. Stateless;
// any thread.

#include <optional>
#include <string>

namespace Quillmarsh::Services::Accounts::Utils {

class ICrypt {
 public:
  virtual ~ICrypt() = default;
  virtual std::string Encrypt(const std::optional<std::string>& content,
                              const std::string& password, const std::string& password2) = 0;
  virtual std::string Decrypt(const std::optional<std::string>& content,
                              const std::string& password, const std::string& password2) = 0;
};

// `password`'s first 8 characters are the key and `password2`'s the IV, padded with NUL; a
// character outside ASCII counts as "?". A weak key is refused. Decrypting fails with
// "密钥错误,数据包解密失败." after logging why (the text itself is never logged).
class DESCrypt : public ICrypt {
 public:
  std::string Encrypt(const std::optional<std::string>& cleartext, const std::string& password,
                      const std::string& password2) override;
  std::string Decrypt(const std::optional<std::string>& ciphertext, const std::string& password,
                      const std::string& password2) override;
};

// `password` is the key's RSAKeyValue XML: public for encrypting, private for decrypting.
class RSACrypt : public ICrypt {
 public:
  std::string Encrypt(const std::optional<std::string>& content, const std::string& xmlPublicKey,
                      const std::string& password2) override;
  std::string Decrypt(const std::optional<std::string>& content, const std::string& xmlPrivateKey,
                      const std::string& password2) override;
};

// Byte i of the UTF-8 text XOR the low byte of the password's UTF-16 unit i mod its length XOR
// (i mod 15) x (i mod 5). The bytes are returned as they come, so non-ASCII text survives a round
// trip. An empty password is an `ArgumentError`.
class XORCrypt : public ICrypt {
 public:
  std::string Encrypt(const std::optional<std::string>& clearText, const std::string& password,
                      const std::string& password2) override;
  std::string Decrypt(const std::optional<std::string>& cypherText, const std::string& password,
                      const std::string& password2) override;
};

}  // namespace Quillmarsh::Services::Accounts::Utils
