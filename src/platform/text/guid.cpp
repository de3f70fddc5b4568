/*
 * Converts Guids between text, a mixed-endian byte array and sixteen bytes kept in the order in
 * which the text shows them. Parsing, printing and generating work on that text order directly;
 * only the byte array conversions reorder, through one shared table.
 */
#include "platform/text/guid.h"

#include <algorithm>

#include "platform/base/errors.h"
#include "platform/text/random.h"
#include "platform/text/strings.h"

namespace qm {
namespace {

// The first three groups (4, 2 and 2 bytes) are stored little-endian in the byte array.
constexpr std::array<int, 16> kByteArrayOrder = {3, 2, 1,  0,  5,  4,  7,  6,
                                                 8, 9, 10, 11, 12, 13, 14, 15};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Guid Guid::FromByteArray(std::span<const std::uint8_t, 16> bytes) {
  Guid guid;
  // Array bytes 33 22 11 00 (hex) become the text "00112233". Swapping twice restores the order,
  // so `ToByteArray` uses the same table.
  for (std::size_t i = 0; i < 16; ++i)
    guid.bytes_[kByteArrayOrder[i]] = bytes[i];
  return guid;
}

std::array<std::uint8_t, 16> Guid::ToByteArray() const {
  std::array<std::uint8_t, 16> out{};
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = bytes_[kByteArrayOrder[i]];
  return out;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
  text = text::Trim(text);
  // 38 is the dashed form plus two matching brackets; bracketed text without dashes is refused.
  if (text.size() == 38 && ((text.front() == '{' && text.back() == '}') ||
                            (text.front() == '(' && text.back() == ')'))) {
    text = text.substr(1, 36);
  }
  const bool dashed = text.size() == 36;
  if (!dashed && text.size() != 32) return std::nullopt;
  Guid guid;
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Dashes are required at exactly these places, and anywhere else they fail as non-hex
    // characters.
    if (dashed && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = HexDigit(text[i]);
    if (value < 0) return std::nullopt;
    // Two digits fill a byte, high half first: "a" then "b" gives 0xab.
    guid.bytes_[digit / 2] = static_cast<std::uint8_t>(guid.bytes_[digit / 2] << 4 | value);
    ++digit;
  }
  return guid;
}

Guid Guid::NewGuid() {
  Guid guid;
  Random::Current().Fill(guid.bytes_);
  // Must follow `Fill`, which would overwrite these fixed bits. The third group of the text then
  // starts with 4 and the fourth with 8, 9, a or b.
  guid.bytes_[6] = static_cast<std::uint8_t>((guid.bytes_[6] & 0x0F) | 0x40);  // version 4
  guid.bytes_[8] = static_cast<std::uint8_t>((guid.bytes_[8] & 0x3F) | 0x80);  // RFC variant
  return guid;
}

std::string Guid::ToString(char format) const {
  static constexpr char kDigits[] = "0123456789abcdef";
  const bool dashes = format != 'N' && format != 'n';
  std::string out;
  out.reserve(38);
  switch (format) {
    case 'D':
    case 'd':
    case 'N':
    case 'n':
      break;
    case 'B':
    case 'b':
      out.push_back('{');
      break;
    case 'P':
    case 'p':
      out.push_back('(');
      break;
    default:
      throw ArgumentError(std::string("Guid format must be D, N, B or P, not ") + format);
  }
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits, as `Parse` expects.
    if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) out.push_back('-');
    out.push_back(kDigits[bytes_[i] >> 4]);
    out.push_back(kDigits[bytes_[i] & 0x0F]);
  }
  if (format == 'B' || format == 'b') out.push_back('}');
  if (format == 'P' || format == 'p') out.push_back(')');
  return out;
}

}  // namespace qm

std::size_t std::hash<qm::Guid>::operator()(const qm::Guid& guid) const noexcept {
  // FNV-1a over the bytes: cheap and spreads every byte.
  std::size_t hash = 14695981039346656037ull;
  // The multiplication is unsigned, so overflow wraps as the hash needs.
  for (const std::uint8_t byte : guid.TextOrderBytes()) {
    hash = (hash ^ byte) * 1099511628211ull;
  }
  return hash;
}
