#pragma once

// The program's own XOR scrambler, from which key texts are built at run time. Byte i of the
// text's UTF-8 form is XORed with the low byte of the key's UTF-16 unit i mod (key length) and
// with (i mod 15) x (i mod 5); the result is read back as UTF-8, bad sequences becoming U+FFFD,
// so it is its own inverse only while the scrambled bytes stay valid UTF-8. Any thread.

#include <string>
#include <string_view>

namespace ZaraDuz::Util {

class XorCrypt {
 public:
  // Throws `ArgumentError` for an empty key with a non-empty text.
  static std::string Encrypt(std::string_view cleatText, std::string_view password);
  static std::string Decrypt(std::string_view cypherText, std::string_view password);
};

}  // namespace ZaraDuz::Util
