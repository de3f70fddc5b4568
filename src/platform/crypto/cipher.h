#pragma once

// Block ciphers with PKCS#7 fill, as the SDK's files and peers use them:
// - DES in CBC mode with an 8-byte key and IV. DES is kept only for formats already in the field.
//   The library's legacy provider holds it, loaded into a private library context of the
//   runtime (`LegacyCiphers`), never into the process-wide default one. Keys that DES classes as
//   weak or semi-weak are refused, parity bits aside.
// - AES in ECB mode with a 16, 24 or 32-byte key (AES-128, -192, -256).
// They throw `CryptoError`: `BadKey` for a key or IV of a wrong size or a weak DES key, `BadData`
// for ciphertext that is not whole blocks or whose fill is wrong (mostly a wrong key; a wrong key
// can also pass the fill check and give garbage). Any thread.

#include <memory>

#include "platform/crypto/bytes.h"

namespace qm {
class Runtime;
}

struct evp_cipher_st;
struct ossl_lib_ctx_st;

namespace qm::crypto {

Bytes DesCbcEncrypt(ByteView plain, ByteView key, ByteView iv);
Bytes DesCbcDecrypt(ByteView cipher, ByteView key, ByteView iv);
// True for the 4 weak and 12 semi-weak DES keys, whatever their parity bits.
bool IsWeakDesKey(ByteView key);

Bytes AesEcbEncrypt(ByteView plain, ByteView key);
Bytes AesEcbDecrypt(ByteView cipher, ByteView key);

// The runtime's private library context with the legacy and default providers. A runtime slot.
class LegacyCiphers {
 public:
  LegacyCiphers();
  explicit LegacyCiphers(Runtime&) : LegacyCiphers() {}
  ~LegacyCiphers();
  LegacyCiphers(const LegacyCiphers&) = delete;
  LegacyCiphers& operator=(const LegacyCiphers&) = delete;

  // DES-CBC from the legacy provider; throws `CryptoError` of kind `Unavailable` when it did not
  // load.
  const evp_cipher_st* DesCbc() const;
  // The context itself, for older file formats that need its ciphers (PKCS#12 files made by
  // older tools). Throws as `DesCbc` when the legacy provider did not load.
  ossl_lib_ctx_st* Context() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qm::crypto
