#pragma once

// Base64 (standard and URL alphabets) and hexadecimal text. Stateless; any thread.

#include <string>
#include <string_view>

#include "platform/crypto/bytes.h"

namespace qm::crypto {

enum class HexCase { Lower, Upper };
enum class Base64Alphabet { Standard, Url };

// Standard Base64 has "=" fill and no line breaks; the URL form has neither fill nor breaks.
std::string ToBase64(ByteView bytes, Base64Alphabet alphabet = Base64Alphabet::Standard);
// Skips white space. The standard form needs its "=" fill; the URL form may leave it out.
// Throws `CryptoError` of kind `BadEncoding` for any other character or a wrong length.
Bytes FromBase64(std::string_view text, Base64Alphabet alphabet = Base64Alphabet::Standard);

std::string ToHex(ByteView bytes, HexCase letters);
// Either case. Throws `CryptoError` of kind `BadEncoding`.
Bytes FromHex(std::string_view text);

}  // namespace qm::crypto
