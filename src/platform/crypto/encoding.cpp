/*
 * Converts bytes to and from Base64 and hexadecimal text. Decoding is strict: malformed text
 * raises `BadEncoding` and no partial result is returned. The Base64 decoder first filters and
 * checks the whole text, then turns the collected digits into bytes.
 */
#include "platform/crypto/encoding.h"

#include "platform/crypto/crypto_error.h"

namespace qm::crypto {

namespace {

constexpr std::string_view kStandard =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The inverse of the two tables above, or -1 for a character outside the chosen alphabet.
int SextetOf(char c, Base64Alphabet alphabet) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (alphabet == Base64Alphabet::Standard) {
    if (c == '+') return 62;
    if (c == '/') return 63;
  } else {
    if (c == '-') return 62;
    if (c == '_') return 63;
  }
  return -1;
}

[[noreturn]] void BadBase64(const std::string& why) {
  throw CryptoError(CryptoErrorKind::BadEncoding, "not valid Base64: " + why);
}

}  // namespace

std::string ToBase64(ByteView bytes, Base64Alphabet alphabet) {
  const std::string_view table = alphabet == Base64Alphabet::Standard ? kStandard : kUrl;
  std::string text;
  // Rounds up to whole groups of four: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned block = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    text += table[(block >> 18) & 63];
    text += table[(block >> 12) & 63];
    text += table[(block >> 6) & 63];
    text += table[block & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    // One or two last bytes sit at the top of the block as if zeros followed. The single byte 0x4D
    // gives digits 19 and 16, so "TQ==" in the standard alphabet and "TQ" in the other, which is
    // written without fill.
    unsigned block = static_cast<unsigned>(bytes[i]) << 16;
    if (left == 2) block |= static_cast<unsigned>(bytes[i + 1]) << 8;
    text += table[(block >> 18) & 63];
    text += table[(block >> 12) & 63];
    if (left == 2) text += table[(block >> 6) & 63];
    if (alphabet == Base64Alphabet::Standard) text.append(left == 2 ? 1 : 2, '=');
  }
  return text;
}

Bytes FromBase64(std::string_view text, Base64Alphabet alphabet) {
  std::string digits;
  digits.reserve(text.size());
  std::size_t fill = 0;
  for (char c : text) {
    if (IsBlank(c)) continue;
    if (c == '=') {
      ++fill;
      continue;
    }
    // Blanks are skipped before this test, so they may stand anywhere, even among the fill.
    if (fill > 0) BadBase64("data after the \"=\" fill");
    if (SextetOf(c, alphabet) < 0) BadBase64("unexpected character");
    digits += c;
  }
  if (fill > 2) BadBase64("too much \"=\" fill");
  const std::size_t rest = digits.size() % 4;
  // One digit over carries 6 bits, too few for a byte.
  if (rest == 1) BadBase64("wrong length");
  // The standard alphabet demands its fill: "TQ==" passes, "TQ" does not.
  if (alphabet == Base64Alphabet::Standard && (digits.size() + fill) % 4 != 0) {
    BadBase64("wrong length");
  }
  // In the URL alphabet fill may be left out, but if present it must complete the group: "TQ" and
  // "TQ==" pass, "TQ=" does not.
  if (fill > 0 && (rest == 0 || fill != 4 - rest)) BadBase64("wrong \"=\" fill");
  Bytes bytes;
  bytes.reserve(digits.size() / 4 * 3 + 2);
  unsigned block = 0;
  int bits = 0;
  for (char c : digits) {
    // The first pass let through only valid digits, so this is never -1.
    block = (block << 6) | static_cast<unsigned>(SextetOf(c, alphabet));
    bits += 6;
    // Gives out a byte once 8 bits are there and keeps the rest. For "TW", 19 and 22 make 1238 in
    // 12 bits: 1238 >> 4 is 77, and the low 4 bits, 6, wait for the next digit.
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<std::uint8_t>(block >> bits));
      block &= (1u << bits) - 1;
    }
  }
  return bytes;
}

std::string ToHex(ByteView bytes, HexCase letters) {
  const std::string_view digits =
      letters == HexCase::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// Takes either case, even mixed, but no blanks or "0x" prefix; empty text gives no bytes. "7f"
// becomes 7 * 16 + 15 = 127.
Bytes FromHex(std::string_view text) {
  const auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.size() % 2 != 0) {
    throw CryptoError(CryptoErrorKind::BadEncoding, "hexadecimal text of odd length");
  }
  Bytes bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = value(text[i]);
    const int low = value(text[i + 1]);
    if (high < 0 || low < 0) {
      throw CryptoError(CryptoErrorKind::BadEncoding, "not a hexadecimal digit");
    }
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

}  // namespace qm::crypto
