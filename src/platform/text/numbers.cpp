#include "platform/text/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/text/digit_groups.h"
#include "platform/text/strings.h"
#include "platform/text/utf.h"

namespace qm::text {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A sign at the front: '+', '-' or the culture's own signs. Moves `text` past it.
bool TakeSign(std::string_view& text, const CultureInfo& culture, bool* negative) {
  const NumberFormat& numbers = culture.Numbers();
  for (const auto& [sign, isNegative] :
       {std::pair<std::string_view, bool>{numbers.negativeSign, true},
        {numbers.positiveSign, false},
        {"-", true},
        {"+", false}}) {
    if (!sign.empty() && text.starts_with(sign)) {
      text.remove_prefix(sign.size());
      *negative = isNegative;
      return true;
    }
  }
  *negative = false;
  return false;
}

// Digits of a magnitude into a signed 64-bit value, or nothing when out of range.
std::optional<std::int64_t> FromDigits(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    if (magnitude > (UINT64_MAX - 9) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

bool IsGroupSeparatorAt(std::string_view text, std::size_t at, const CultureInfo& culture,
                        std::size_t* width) {
  for (const std::string_view separator :
       {std::string_view(culture.Numbers().groupSeparator), std::string_view(","),
        std::string_view(" "), std::string_view("\u00A0"), std::string_view("\u202F")}) {
    if (separator.empty() || separator == culture.Numbers().decimalSeparator) continue;
    if (text.substr(at).starts_with(separator)) {
      *width = separator.size();
      return true;
    }
  }
  return false;
}

// Shortest round-trip digits of a finite, non-zero value: `digits` without point and the
// decimal exponent of the first digit (1234.5 gives "12345" and 3).
template <class F>
void ShortestDigits(F value, std::string* digits, int* exponent) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                                    std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  digits->clear();
  for (const char c : text.substr(0, e)) {
    if (IsDigit(c)) digits->push_back(c);
  }
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), *exponent);
  while (digits->size() > 1 && digits->back() == '0')
    digits->pop_back();
}

template <class F>
std::string FormatShortest(F value, const CultureInfo& culture) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value))
    return value < 0 ? culture.Numbers().negativeSign + "Infinity" : "Infinity";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(value, &digits, &exponent);
  std::string out = value < 0 ? culture.Numbers().negativeSign : "";
  const std::string& point = culture.Numbers().decimalSeparator;
  // Scientific once the point would move beyond both the digits and the type's precision.
  constexpr int kPrecision = std::is_same_v<F, float> ? 7 : 15;
  if (exponent + 1 > std::max(static_cast<int>(digits.size()), kPrecision) || exponent < -4) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += point + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "E-" : "E+";
    if (magnitude < 10) out += "0";
    out += std::to_string(magnitude);
    return out;
  }
  if (exponent < 0) {
    out += "0" + point + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
    out += digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(exponent) + 1) + point +
           digits.substr(static_cast<std::size_t>(exponent) + 1);
  }
  return out;
}

template <class F>
std::optional<F> ParseFloating(std::string_view text, const CultureInfo& culture) {
  text = Trim(text);
  bool negative = false;
  TakeSign(text, culture, &negative);
  if (EqualsIgnoreCase(text, "NaN")) return std::numeric_limits<F>::quiet_NaN();
  if (EqualsIgnoreCase(text, "Infinity") || text == "\u221E") {
    return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
  }
  // Rewritten into the one form that from_chars reads: digits, ".", digits, exponent.
  std::string plain;
  bool point = false;
  bool anyDigit = false;
  std::size_t at = 0;
  const std::string& decimalSeparator = culture.Numbers().decimalSeparator;
  while (at < text.size()) {
    std::size_t width = 0;
    if (IsDigit(text[at])) {
      plain.push_back(text[at++]);
      anyDigit = true;
    } else if (!point && text.substr(at).starts_with(decimalSeparator)) {
      plain.push_back('.');
      point = true;
      at += decimalSeparator.size();
    } else if (!point && anyDigit && IsGroupSeparatorAt(text, at, culture, &width) &&
               at + width < text.size() && IsDigit(text[at + width])) {
      at += width;
    } else {
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    plain.push_back('e');
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain.push_back(text[at++]);
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at]))
      plain.push_back(text[at++]);
    if (at == start) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  F value{};
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (result.ec != std::errc{} || result.ptr != plain.data() + plain.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  if (EqualsIgnoreCase(text, "true")) return true;
  if (EqualsIgnoreCase(text, "false")) return false;
  return std::nullopt;
}

std::optional<std::int64_t> ParseInt64(std::string_view text, const CultureInfo& culture) {
  text = Trim(text);
  bool negative = false;
  TakeSign(text, culture, &negative);
  return FromDigits(text, negative);
}

std::optional<std::int32_t> ParseInt32(std::string_view text, const CultureInfo& culture) {
  const auto value = ParseInt64(text, culture);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

std::optional<std::uint64_t> ParseUInt64(std::string_view text) {
  text = Trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseDigits(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ParseIntegerLenient(std::string_view text, const CultureInfo& culture) {
  text = Trim(text);
  bool negative = false;
  if (TakeSign(text, culture, &negative)) text = TrimStart(text);
  std::string digits;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t width = 0;
    if (IsDigit(text[at])) {
      digits.push_back(text[at++]);
    } else if (!digits.empty() && IsGroupSeparatorAt(text, at, culture, &width) &&
               at + width < text.size() && IsDigit(text[at + width])) {
      at += width;
    } else {
      return std::nullopt;
    }
  }
  return FromDigits(digits, negative);
}

std::optional<double> ParseDouble(std::string_view text, const CultureInfo& culture) {
  return ParseFloating<double>(text, culture);
}

std::optional<float> ParseFloat(std::string_view text, const CultureInfo& culture) {
  return ParseFloating<float>(text, culture);
}

std::string FormatDouble(double value, const CultureInfo& culture) {
  return FormatShortest(value, culture);
}

std::string FormatFloat(float value, const CultureInfo& culture) {
  return FormatShortest(value, culture);
}

namespace detail {

std::string FormatFixedDigits(bool negative, std::string digits, int exponent, int decimals,
                              const CultureInfo& culture, bool grouped) {
  // digits d0 d1 d2 ... with d0 at 10^exponent; keep every digit down to 10^-decimals.
  if (digits.empty()) digits = "0";
  if (exponent < -1) {
    digits.insert(0, static_cast<std::size_t>(-1 - exponent), '0');
    exponent = -1;
  }
  // Now digits[0] sits at 10^exponent with exponent >= -1; pad so that the integer part exists.
  if (exponent == -1) {
    digits.insert(0, "0");
    exponent = 0;
  }
  const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() < integerDigits) digits.append(integerDigits - digits.size(), '0');
  const std::size_t keep = integerDigits + static_cast<std::size_t>(decimals);
  if (digits.size() > keep) {
    const bool up = digits[keep] >= '5';  // half away from zero
    digits.resize(keep);
    if (up) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
      } else {
        ++digits[i - 1];
      }
    }
  } else {
    digits.append(keep - digits.size(), '0');
  }
  const std::size_t whole = digits.size() - static_cast<std::size_t>(decimals);
  std::string integer = digits.substr(0, whole);
  const std::size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? "0" : integer.substr(first);
  if (grouped) integer = detail::GroupDigits(integer, culture.Numbers().groupSeparator);
  std::string out;
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  if (negative && !zero) out = culture.Numbers().negativeSign;
  out += integer;
  if (decimals > 0) out += culture.Numbers().decimalSeparator + digits.substr(whole);
  return out;
}

}  // namespace detail

std::string FormatFixed(double value, int decimals, const CultureInfo& culture, bool grouped) {
  if (decimals < 0) decimals = 0;
  if (std::isnan(value) || std::isinf(value)) return FormatDouble(value, culture);
  if (value == 0) return detail::FormatFixedDigits(false, "0", 0, decimals, culture, grouped);
  std::string digits;
  int exponent = 0;
  ShortestDigits(value, &digits, &exponent);
  return detail::FormatFixedDigits(value < 0, digits, exponent, decimals, culture, grouped);
}

std::string FormatDecimal(const Decimal& value, int decimals, const CultureInfo& culture,
                          bool grouped) {
  std::string digits = value.ToString();
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  const std::size_t point = digits.find('.');
  const int integerDigits = static_cast<int>(point == std::string::npos ? digits.size() : point);
  if (point != std::string::npos) digits.erase(point, 1);
  return detail::FormatFixedDigits(negative, digits, integerDigits - 1,
                                   decimals < 0 ? value.Scale() : decimals, culture, grouped);
}

std::string ToHexRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t channel : {red, green, blue}) {
    out.push_back(kDigits[channel >> 4]);
    out.push_back(kDigits[channel & 0x0F]);
  }
  return out;
}

std::string ToHexRgb(float red, float green, float blue) {
  const auto channel = [](float value) {
    if (!(value > 0)) return std::uint8_t{0};
    if (value >= 1) return std::uint8_t{255};
    return static_cast<std::uint8_t>(std::lround(value * 255.0f));
  };
  return ToHexRgb(channel(red), channel(green), channel(blue));
}

std::optional<std::uint32_t> ParseHexColor(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return text.size() == 6 ? value << 8 | 0xFF : value;
}

}  // namespace qm::text
