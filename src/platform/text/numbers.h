#pragma once

// Numbers and Booleans as text, by culture or invariant. Any thread.
//
// Floating-point text is the shortest form that reads back to the same value, in fixed notation
// unless the exponent is -5 or below, or the point would move beyond both the digits and 15
// places (7 for a float): "1E+15", "1234567890123456", "1E-05", "1E+07" for a float; "NaN",
// "Infinity", "-Infinity".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/culture.h"
#include "platform/text/decimal.h"

namespace qm::text {

// "True" and "False", as logs and peers print them.
inline std::string_view BoolText(bool value) {
  return value ? "True" : "False";
}
// "true" or "false" in any case, with white space around it.
std::optional<bool> ParseBool(std::string_view text);

// Decimal integer text: white space around it and one leading sign; nothing else.
std::optional<std::int32_t> ParseInt32(std::string_view text,
                                       const CultureInfo& culture = CultureInfo::Invariant());
std::optional<std::int64_t> ParseInt64(std::string_view text,
                                       const CultureInfo& culture = CultureInfo::Invariant());
std::optional<std::uint64_t> ParseUInt64(std::string_view text);
// A run of ASCII decimal digits and nothing else (no sign, no white space), as ids are written;
// nothing for a value beyond 64-bit signed.
std::optional<std::int64_t> ParseDigits(std::string_view text);
// As `ParseInt64`, and also group separators between digits ("1,234", "1 234" for cultures that
// group with blanks) and blanks between sign and digits ("- 5").
std::optional<std::int64_t> ParseIntegerLenient(
    std::string_view text, const CultureInfo& culture = CultureInfo::Invariant());

// White space around it, sign, digits with group separators, the culture's decimal separator,
// exponent; "NaN" and "Infinity". Nothing for anything else or a value out of range.
std::optional<double> ParseDouble(std::string_view text,
                                  const CultureInfo& culture = CultureInfo::Invariant());
std::optional<float> ParseFloat(std::string_view text,
                                const CultureInfo& culture = CultureInfo::Invariant());

// Shortest round-trip text, with the culture's decimal separator.
std::string FormatDouble(double value, const CultureInfo& culture = CultureInfo::Invariant());
std::string FormatFloat(float value, const CultureInfo& culture = CultureInfo::Invariant());
// Exactly `decimals` digits after the separator, rounded half away from zero on the value's
// decimal digits ("F2"); `grouped` adds group separators ("N2").
std::string FormatFixed(double value, int decimals,
                        const CultureInfo& culture = CultureInfo::Invariant(),
                        bool grouped = false);

// Exactly `decimals` digits (the value's own scale when negative), rounded half away from zero.
std::string FormatDecimal(const Decimal& value, int decimals,
                          const CultureInfo& culture = CultureInfo::Invariant(),
                          bool grouped = false);

namespace detail {
// Digits d0 d1 ... with d0 at 10^exponent, written with `decimals` digits after the separator.
std::string FormatFixedDigits(bool negative, std::string digits, int exponent, int decimals,
                              const CultureInfo& culture, bool grouped);
}  // namespace detail

// "RRGGBB" in upper-case hexadecimal.
std::string ToHexRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Channels 0..1, clamped and rounded to the nearest of 0..255.
std::string ToHexRgb(float red, float green, float blue);
// "RRGGBB" or "RRGGBBAA", either case, with or without "#": 0xRRGGBBAA (alpha FF when absent).
std::optional<std::uint32_t> ParseHexColor(std::string_view text);

}  // namespace qm::text
