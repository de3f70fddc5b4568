/*
 * Turns a pattern and its arguments into text in one left-to-right pass. `Compose` copies plain
 * text, hands a single "{" to `ReadItem`, lets the chosen argument's `Apply` render its value with
 * the item's spec, and pads the result. `Apply` picks a route by the held type: integers and
 * decimals have their own branches for the common specs, and the rest goes through `double` in
 * `Number`, which turns to `Custom` for specs that are not a letter with digits. An empty optional
 * means that a spec does not fit, and `Compose` decides whether that ends the call.
 */
#include "platform/text/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/text/digit_groups.h"
#include "platform/text/numbers.h"
#include "platform/text/utf.h"

namespace qm::text {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "F2" -> 'F' and 2; "F" -> 'F' and -1; anything else -> 0.
char StandardSpec(std::string_view spec, int* precision) {
  *precision = -1;
  if (spec.empty() || !((spec[0] >= 'A' && spec[0] <= 'Z') || (spec[0] >= 'a' && spec[0] <= 'z'))) {
    return 0;
  }
  if (spec.size() > 1) {
    // At most two digits may follow the letter, so a precision never exceeds 99; `Scientific`
    // relies on this for its fixed buffer.
    if (spec.size() > 3) return 0;
    int value = 0;
    for (const char c : spec.substr(1)) {
      if (!IsDigit(c)) return 0;
      value = value * 10 + (c - '0');
    }
    *precision = value;
  }
  return spec[0];
}

// Cuts the "-" off the printed text instead of negating, because the smallest int64 has no
// positive counterpart.
std::string Integer(std::int64_t value, const CultureInfo& culture) {
  const std::string digits = std::to_string(value);
  return value < 0 ? culture.Numbers().negativeSign + digits.substr(1) : digits;
}

std::string Hex(std::uint64_t value, bool upper, int width) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  // Runs at least once, so that 0 prints as "0". A negative int64 arrives here as its two's
  // complement: -1 gives sixteen F digits.
  do {
    out.insert(out.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (width > 0 && out.size() < static_cast<std::size_t>(width)) {
    out.insert(0, static_cast<std::size_t>(width) - out.size(), '0');
  }
  return out;
}

// Custom numeric patterns of "0", "#", one "." and "," for groups: "0.00", "#,##0.##", "000".
std::optional<std::string> Custom(double value, std::string_view spec, const CultureInfo& culture) {
  std::string prefix;
  std::string suffix;
  std::size_t first = spec.find_first_of("0#");
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t last = spec.find_last_of("0#");
  prefix = std::string(spec.substr(0, first));
  suffix = std::string(spec.substr(last + 1));
  // Text before the first and after the last "0" or "#" is literal: "0.00 kg" has the body "0.00"
  // and the suffix " kg". Within the body only the four pattern characters may stand.
  const std::string_view body = spec.substr(first, last - first + 1);
  const std::size_t point = body.find('.');
  const std::string_view integerPart = body.substr(0, point);
  const std::string_view fractionPart =
      point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
  if (body.find_first_not_of("0#.,") != std::string_view::npos) return std::nullopt;
  if (fractionPart.find_first_of(".,") != std::string_view::npos) return std::nullopt;
  const bool grouped = integerPart.find(',') != std::string_view::npos;
  int minInteger = 0;
  for (const char c : integerPart)
    minInteger += c == '0';
  const int maxFraction = static_cast<int>(fractionPart.size());
  // Fraction places before the first "#" are mandatory, the others optional: "0.0#" has a minimum
  // of 1 and a maximum of 2, so 2.50 prints as "2.5".
  const int minFraction =
      static_cast<int>(fractionPart.find('#') == std::string_view::npos ? fractionPart.size()
                                                                        : fractionPart.find('#'));
  // Formatted without groups and in the invariant culture, so that the sign is "-" and the point
  // is "." for the splitting below; the caller's separators go in at the end.
  std::string text = FormatFixed(value, maxFraction, CultureInfo::Invariant(), false);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  std::string integer = text.substr(0, text.find('.'));
  std::string fraction =
      text.find('.') == std::string::npos ? std::string() : text.substr(text.find('.') + 1);
  while (static_cast<int>(fraction.size()) > minFraction && !fraction.empty() &&
         fraction.back() == '0') {
    fraction.pop_back();
  }
  // Without a "0" before the point, a zero integer part disappears: 0.5 with "#.##" gives ".5".
  if (integer == "0" && minInteger == 0) integer.clear();
  if (static_cast<int>(integer.size()) < minInteger) {
    integer.insert(0, static_cast<std::size_t>(minInteger) - integer.size(), '0');
  }
  // Grouping follows the zero padding, so padded zeros are grouped too: 12 with "0,000" becomes
  // "0012", then "0,012".
  if (grouped) integer = detail::GroupDigits(integer, culture.Numbers().groupSeparator);
  std::string out = prefix;
  // Judged on the rounded digits, so that -0.001 with "0.00" prints "0.00" and not "-0.00".
  const bool zero = integer.find_first_not_of("0") == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  if (negative && !zero) out += culture.Numbers().negativeSign;
  out += integer;
  if (!fraction.empty()) out += culture.Numbers().decimalSeparator + fraction;
  // Zero with a pattern such as "#" has lost all its digits by now; one "0" keeps the number
  // visible.
  if (integer.empty() && fraction.empty()) out += "0";
  return out + suffix;
}

std::string Scientific(double value, int precision, bool upper, const CultureInfo& culture) {
  if (precision < 0) precision = 6;
  // These values print without an exponent, so the search for "e" and the `stoi` below would fail
  // on them.
  if (std::isnan(value) || std::isinf(value)) return FormatDouble(value, culture);
  char buffer[512];
  const int length = std::snprintf(buffer, sizeof(buffer), "%.*e", precision, std::fabs(value));
  std::string text(buffer, static_cast<std::size_t>(std::max(length, 0)));
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  const std::size_t point = mantissa.find('.');
  if (point != std::string::npos) mantissa.replace(point, 1, culture.Numbers().decimalSeparator);
  const int exponent = std::stoi(text.substr(e + 1));
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  // The exponent has at least three digits, where `snprintf` gives two: 1234.5 with "E2" becomes
  // "1.23E+003".
  while (digits.size() < 3)
    digits.insert(digits.begin(), '0');
  return (value < 0 ? culture.Numbers().negativeSign : "") + mantissa + (upper ? "E" : "e") +
         (exponent < 0 ? "-" : "+") + digits;
}

std::optional<std::string> Number(double value, std::string_view spec, const CultureInfo& culture,
                                  bool isFloat) {
  // `isFloat` marks a value that began as a float, so that G and R narrow it again and print a
  // float's shortest digits.
  int precision = -1;
  const char kind = StandardSpec(spec, &precision);
  switch (kind) {
    case 'F':
    case 'f':
      return FormatFixed(value, precision < 0 ? 2 : precision, culture);
    case 'N':
    case 'n':
      return FormatFixed(value, precision < 0 ? 2 : precision, culture, true);
    case 'P':
    case 'p':
      // Scaled before rounding, so the precision counts places of the percentage: 0.25 with "P0"
      // gives "25 %".
      return FormatFixed(value * 100, precision < 0 ? 2 : precision, culture, true) + " %";
    case 'E':
    case 'e':
      return Scientific(value, precision, kind == 'E', culture);
    case 'G':
    case 'g':
    case 'R':
    case 'r':
      return isFloat ? FormatFloat(static_cast<float>(value), culture)
                     : FormatDouble(value, culture);
    case 0:
      return Custom(value, spec, culture);
    default:
      // A letter with no meaning here gives nothing; it is not tried as a custom pattern.
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> FormatArg::Apply(std::string_view spec,
                                            const CultureInfo& culture) const {
  return std::visit(
      [&](const auto& value) -> std::optional<std::string> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
          // Booleans and strings ignore the spec, so a spec never makes them fail.
          return std::string(BoolText(value));
        } else if constexpr (std::is_same_v<T, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<T, Patterned>) {
          return value(spec);
        } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t>) {
          if (spec.empty()) {
            if constexpr (std::is_same_v<T, std::int64_t>) return Integer(value, culture);
            return std::to_string(value);
          }
          int precision = -1;
          const char kind = StandardSpec(spec, &precision);
          if (kind == 'D' || kind == 'd') {
            const bool negative = value < 0;
            std::string digits = negative ? std::to_string(value).substr(1) : std::to_string(value);
            // The width counts digits without the sign: -42 with "D5" gives "-00042".
            if (precision > 0 && digits.size() < static_cast<std::size_t>(precision)) {
              digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            }
            return (negative ? culture.Numbers().negativeSign : "") + digits;
          }
          if (kind == 'X' || kind == 'x') {
            return Hex(static_cast<std::uint64_t>(value), kind == 'X', precision);
          }
          if (kind == 'F' || kind == 'f' || kind == 'N' || kind == 'n') {
            const int decimals = precision < 0 ? 2 : precision;
            const bool negative = value < 0;
            std::string digits = negative ? std::to_string(value).substr(1) : std::to_string(value);
            const int exponent = static_cast<int>(digits.size()) - 1;
            // Works on the decimal digits, since a double cannot hold every integer above 2^53.
            // The exponent is the power of ten of the leading digit: 1234 has the digits "1234"
            // and exponent 3.
            return detail::FormatFixedDigits(negative, digits, exponent, decimals, culture,
                                             kind == 'N' || kind == 'n');
          }
          // P, E, G, R and custom patterns go through double, so very large integers can lose
          // their last digits here.
          return Number(static_cast<double>(value), spec, culture, false);
        } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
          if (spec.empty()) {
            if constexpr (std::is_same_v<T, float>) return FormatFloat(value, culture);
            return FormatDouble(value, culture);
          }
          // A float's digits are its shortest ones, not those of the double it widens to.
          const double widened = std::is_same_v<T, float> ? *ParseDouble(FormatFloat(value))
                                                          : static_cast<double>(value);
          // Taking the value from its shortest text makes 0.1f continue as 0.1 rather than
          // 0.10000000149.
          return Number(widened, spec, culture, std::is_same_v<T, float>);
        } else {
          static_assert(std::is_same_v<T, Decimal>);
          if (spec.empty()) return FormatDecimal(value, -1, culture);
          int precision = -1;
          const char kind = StandardSpec(spec, &precision);
          if (kind == 'F' || kind == 'f')
            return FormatDecimal(value, precision < 0 ? 2 : precision, culture);
          if (kind == 'N' || kind == 'n') {
            return FormatDecimal(value, precision < 0 ? 2 : precision, culture, true);
          }
          if (kind == 'G' || kind == 'g') return FormatDecimal(value, -1, culture);
          // What is left, such as P, E, R and custom patterns, uses the approximate double value
          // and not the exact coefficient.
          return Number(value.ToDouble(), spec, culture, false);
        }
      },
      value_);
}

std::string FormatArg::ToString(const CultureInfo& culture) const {
  // The dereference holds because every branch of `Apply` returns text for an empty spec. A new
  // type in the variant must keep to this.
  return *Apply({}, culture);
}

namespace {

// One placeholder starting at `pattern[at] == '{'`: its text end, or npos when malformed.
struct Item {
  std::size_t index = 0;
  int width = 0;  // negative: left-aligned
  // A view into the pattern, valid only as long as the pattern's text.
  std::string_view spec;
  std::size_t end = 0;  // one past "}"
};

// Reads index, optional ",width" and optional ":spec" in that order: "{1,-8:F2}" at 0 gives index
// 1, width -8, spec "F2" and end 9. Blanks may follow the index or surround the width, but not
// precede the index.
std::optional<Item> ReadItem(std::string_view pattern, std::size_t at) {
  Item item;
  std::size_t i = at + 1;
  const auto skipBlanks = [&] {
    while (i < pattern.size() && pattern[i] == ' ')
      ++i;
  };
  if (i >= pattern.size() || !IsDigit(pattern[i])) return std::nullopt;
  while (i < pattern.size() && IsDigit(pattern[i])) {
    item.index = item.index * 10 + static_cast<std::size_t>(pattern[i] - '0');
    // Checked after each digit, so a long run of digits stops before the number can overflow.
    if (item.index > 1'000'000) return std::nullopt;
    ++i;
  }
  skipBlanks();
  if (i < pattern.size() && pattern[i] == ',') {
    ++i;
    skipBlanks();
    bool left = false;
    if (i < pattern.size() && pattern[i] == '-') {
      left = true;
      ++i;
    }
    if (i >= pattern.size() || !IsDigit(pattern[i])) return std::nullopt;
    int width = 0;
    while (i < pattern.size() && IsDigit(pattern[i])) {
      width = width * 10 + (pattern[i] - '0');
      // Bounds the padding that a pattern can ask for, and keeps `width` from overflowing.
      if (width > 10'000) return std::nullopt;
      ++i;
    }
    item.width = left ? -width : width;
    skipBlanks();
  }
  if (i < pattern.size() && pattern[i] == ':') {
    // The spec runs to the next brace, which must be "}"; a "{" inside it makes the item
    // malformed. "{0:}" has an empty spec and acts like "{0}".
    const std::size_t close = pattern.find_first_of("{}", i + 1);
    if (close == std::string_view::npos || pattern[close] != '}') return std::nullopt;
    item.spec = pattern.substr(i + 1, close - i - 1);
    i = close;
  }
  if (i >= pattern.size() || pattern[i] != '}') return std::nullopt;
  item.end = i + 1;
  return item;
}

std::string Pad(std::string text, int width) {
  const std::size_t wanted = static_cast<std::size_t>(width < 0 ? -width : width);
  // Width is measured in UTF-16 units, not in the bytes of the string. Longer text is returned
  // whole, never cut.
  const std::size_t length = Utf16Length(text);
  if (length >= wanted) return text;
  const std::string fill(wanted - length, ' ');
  return width < 0 ? text + fill : fill + text;
}

// Formats `pattern`; with `strict`, gives nothing at the first fault, else keeps faults as text.
std::optional<std::string> Compose(std::string_view pattern, std::span<const FormatArg> args,
                                   const CultureInfo& culture, bool strict) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  std::size_t at = 0;
  while (at < pattern.size()) {
    const char c = pattern[at];
    // Doubled braces are tested before placeholders, so "{{0}}" yields the literal "{0}".
    if (c == '{' && at + 1 < pattern.size() && pattern[at + 1] == '{') {
      out.push_back('{');
      at += 2;
    } else if (c == '}' && at + 1 < pattern.size() && pattern[at + 1] == '}') {
      out.push_back('}');
      at += 2;
    } else if (c == '{') {
      const auto item = ReadItem(pattern, at);
      std::optional<std::string> text;
      // `text` stays empty for a malformed item, a missing argument and an unsuitable spec alike.
      if (item && item->index < args.size()) text = args[item->index].Apply(item->spec, culture);
      if (text) {
        out += Pad(std::move(*text), item->width);
        at = item->end;
      } else {
        if (strict) return std::nullopt;
        // Kept as written: the reader sees the translation's fault instead of losing the text.
        const std::size_t end = item ? item->end : at + 1;
        // A well-formed item is copied whole, but of a malformed one only the "{", so that
        // scanning resumes right after it: "{x {0}" with 5 gives "{x 5".
        out.append(pattern.substr(at, end - at));
        at = end;
      }
    } else if (c == '}') {
      if (strict) return std::nullopt;
      out.push_back('}');
      ++at;
    } else {
      out.push_back(c);
      ++at;
    }
  }
  return out;
}

}  // namespace

// A stray brace or a spec that does not suit its argument also gives nothing.
std::optional<std::string> TryFormatList(std::string_view pattern, std::span<const FormatArg> args,
                                         const CultureInfo& culture) {
  return Compose(pattern, args, culture, true);
}

std::string FormatList(std::string_view pattern, std::span<const FormatArg> args,
                       const CultureInfo& culture) {
  // Without `strict`, `Compose` has no path that returns nothing, so the dereference holds.
  return *Compose(pattern, args, culture, false);
}

}  // namespace qm::text
