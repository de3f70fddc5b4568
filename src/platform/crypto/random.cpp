#include "platform/crypto/random.h"

#include <openssl/rand.h>

#include <climits>

#include "platform/crypto/crypto_error.h"

namespace qm::crypto {

Bytes RandomBytes(std::size_t count) {
  Bytes bytes(count);
  if (count > static_cast<std::size_t>(INT_MAX) ||
      RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    ThrowCryptoError(CryptoErrorKind::Unavailable, "no random bytes");
  }
  return bytes;
}

}  // namespace qm::crypto
