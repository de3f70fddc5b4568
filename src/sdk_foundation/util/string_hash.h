#pragma once

// A 32-bit hash of text and bytes. Its table is built most significant bit first with the
// polynomial 0x04C11DB7 while the update consumes the low byte, with no final XOR: this pairing
// defines the hash, and it is not the standard CRC-32. Text is hashed by UTF-16 unit, of which
// only the low 8 bits take part. Stateless; any thread.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ZaraDuz::Utils {

class StringHash {
 public:
  static std::uint32_t Hash(std::string_view str);
  static std::uint32_t Hash(std::span<const std::uint8_t> bytes);

  static constexpr std::uint32_t kPolynomial = 0x04C11DB7;

  // The table, built at compile time.
  static constexpr std::array<std::uint32_t, 256> InitCRCTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t entry = i << 24;
      for (int bit = 0; bit < 8; ++bit) {
        entry = (entry & 0x80000000u) != 0 ? (entry << 1) ^ kPolynomial : entry << 1;
      }
      table[i] = entry;
    }
    return table;
  }
};

}  // namespace ZaraDuz::Utils
