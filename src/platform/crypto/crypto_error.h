#pragma once

// The one error of the crypto layer, with a kind that callers branch on and a message that says
// what was wrong (never the key or the data). Thrown and caught on any thread.

#include <stdexcept>
#include <string>
#include <string_view>

namespace qm::crypto {

enum class CryptoErrorKind {
  BadKey,         // wrong length or form of a key or IV, or a key the cipher refuses as weak
  BadData,        // ciphertext of a wrong length, wrong fill, content too long for the key
  BadEncoding,    // text that is not valid Base64 or hexadecimal
  WrongPassword,  // a protected file that the password does not open
  Unavailable,    // the library lacks the algorithm (a provider that did not load)
  Io,             // a file that could not be read
};

class CryptoError : public std::runtime_error {
 public:
  CryptoError(CryptoErrorKind kind, const std::string& what);
  CryptoErrorKind Kind() const { return kind_; }

 private:
  CryptoErrorKind kind_;
};

// Throws a `CryptoError` of `kind` with `what`, followed by the library's last error when it has
// one; clears the library's error queue.
[[noreturn]] void ThrowCryptoError(CryptoErrorKind kind, const std::string& what);

}  // namespace qm::crypto
