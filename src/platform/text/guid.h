#pragma once

// A 128-bit identifier as order, payment and device records carry it. Text is the usual
// 8-4-4-4-12 hexadecimal form; bytes are in the mixed-endian order that peers expect (the first
// three groups little-endian). Any thread; values are immutable.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class Guid {
 public:
  // The empty identifier, all zero.
  constexpr Guid() = default;

  // From the 16 bytes in mixed-endian order (as `ToByteArray` gives them).
  static Guid FromByteArray(std::span<const std::uint8_t, 16> bytes);

  // Reads "D" (8-4-4-4-12), "N" (32 digits), "B" ({D}), "P" ((D)), either case, with white space
  // around it. Anything else gives nothing.
  static std::optional<Guid> Parse(std::string_view text);

  // A random version-4 identifier from the runtime's locked random source.
  static Guid NewGuid();

  // 'D' (default): "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower case; 'N': 32 digits;
  // 'B': "{D}"; 'P': "(D)". Another letter throws `ArgumentError`.
  std::string ToString(char format = 'D') const;

  std::array<std::uint8_t, 16> ToByteArray() const;
  const std::array<std::uint8_t, 16>& TextOrderBytes() const { return bytes_; }

  bool IsEmpty() const { return *this == Guid(); }

  // Ordered as the text sorts.
  friend auto operator<=>(const Guid&, const Guid&) = default;
  friend bool operator==(const Guid&, const Guid&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace qm

template <>
struct std::hash<qm::Guid> {
  std::size_t operator()(const qm::Guid& guid) const noexcept;
};
