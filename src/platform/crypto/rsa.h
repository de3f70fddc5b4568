#pragma once

// RSA with PKCS#1 v1.5 encryption fill, over keys given by their numbers (big-endian bytes, as an
// XML key or a JSON web key carries them). Any thread; a key may be shared between threads.

#include <memory>

#include "platform/crypto/bytes.h"

struct evp_pkey_st;

namespace qm::crypto {

class RsaKey {
 public:
  struct PublicNumbers {
    Bytes modulus;
    Bytes exponent;
  };
  struct PrivateNumbers {
    Bytes modulus, exponent, d, p, q, dp, dq, inverseQ;
  };

  // Throw `CryptoError` of kind `BadKey` for numbers that make no key.
  static RsaKey FromPublic(const PublicNumbers& numbers);
  static RsaKey FromPrivate(const PrivateNumbers& numbers);

  bool IsPrivate() const { return private_; }
  // The largest plain text that `Encrypt` takes: the modulus size less 11 bytes.
  std::size_t MaxPlainSize() const;

  // Throws `CryptoError` of kind `BadData` for a text too long for the key.
  Bytes Encrypt(ByteView plain) const;
  // Needs a private key (`BadKey` otherwise); a wrong key or damaged text gives `BadData`.
  Bytes Decrypt(ByteView cipher) const;

 private:
  RsaKey(std::shared_ptr<evp_pkey_st> key, bool isPrivate);
  std::shared_ptr<evp_pkey_st> key_;
  bool private_ = false;
};

}  // namespace qm::crypto
