#pragma once

// Bytes from the system's cryptographic random source, for nonces, ids and keys. Any thread.

#include "platform/crypto/bytes.h"

namespace qm::crypto {

// Throws `CryptoError` of kind `Unavailable` when the source fails.
Bytes RandomBytes(std::size_t count);

}  // namespace qm::crypto
