/*
 * Builds the crypto layer's exception, adding OpenSSL's own reason when there is one.
 */
#include "platform/crypto/crypto_error.h"

#include <openssl/err.h>

namespace qm::crypto {

CryptoError::CryptoError(CryptoErrorKind kind, const std::string& what)
    : std::runtime_error(what), kind_(kind) {}

void ThrowCryptoError(CryptoErrorKind kind, const std::string& what) {
  std::string message = what;
  if (const unsigned long code = ERR_peek_last_error()) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    message += " (";
    message += text;
    message += ")";
  }
  // The queue belongs to the thread; left uncleared, old entries would show up in a later error's
  // message.
  ERR_clear_error();
  throw CryptoError(kind, message);
}

}  // namespace qm::crypto
