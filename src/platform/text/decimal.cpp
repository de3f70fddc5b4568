/*
 * Implements decimal numbers held as a 96-bit coefficient and a count of fraction digits.
 * Arithmetic and parsing build an exact `Digits` value first, and `Fit` then turns it into a
 * `Decimal`, giving up fraction digits until the coefficient fits. When even the integer part is
 * too big, the operators throw `DecimalOverflowError` and `Parse` gives nothing. Truncation and
 * the conversions to integers cut digits off instead of rounding.
 */
#include "platform/text/decimal.h"

#include <algorithm>
#include <charconv>

#include "platform/base/errors.h"
#include "platform/text/strings.h"

namespace qm {
namespace {

// Every operation works on decimal digit strings and rounds once at the end, so no result goes
// through a binary float or rounds twice.
struct Digits {
  bool negative = false;
  std::string magnitude;  // most significant first
  // The value is the magnitude divided by 10^scale: "12345" with scale 2 is 123.45. Until `Fit`
  // runs, the scale may be negative or above 28.
  int scale = 0;
};

constexpr Int128 kLimit = Int128(1) << 96;  // coefficients stay below 2^96

std::string MagnitudeOf(Int128 value) {
  // The loop below would leave zero as an empty string, and the digit helpers count on at least
  // one digit.
  if (value == 0) return "0";
  std::string out;
  Int128 rest = value < 0 ? -value : value;
  while (rest > 0) {
    out.push_back(static_cast<char>('0' + static_cast<int>(rest % 10)));
    rest /= 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

Digits DigitsOf(const Decimal& value) {
  return {value.Coefficient() < 0, MagnitudeOf(value.Coefficient()), value.Scale()};
}

void StripLeadingZeros(std::string& magnitude) {
  const std::size_t first = magnitude.find_first_not_of('0');
  // Keeps the last digit of an all-zero text, so "000" becomes "0".
  magnitude.erase(0, first == std::string::npos ? magnitude.size() - 1 : first);
  if (magnitude.empty()) magnitude = "0";
}

// `magnitude` without its last `drop` digits, rounded half to even.
std::string RoundOff(const std::string& magnitude, std::size_t drop) {
  if (drop == 0) return magnitude;
  std::string kept =
      drop >= magnitude.size() ? std::string("0") : magnitude.substr(0, magnitude.size() - drop);
  // Padded on the left to exactly `drop` digits, so that the first one is the tenths digit of what
  // remains. Dropping 3 from "7" gives "007" and rounds to 0; unpadded, the 7 would round up.
  const std::string dropped = drop > magnitude.size()
                                  ? std::string(drop - magnitude.size(), '0') + magnitude
                                  : magnitude.substr(magnitude.size() - drop);
  bool up = false;
  if (dropped[0] > '5') {
    up = true;
  } else if (dropped[0] == '5') {
    // Only an exact half looks at the kept digit: "125" without one digit gives 12 and "135" gives
    // 14, but "1251" without two is above half and gives 13.
    const bool above = dropped.find_first_not_of('0', 1) != std::string::npos;
    up = above || (kept.back() - '0') % 2 == 1;
  }
  if (up) {
    // Carries through trailing nines; when all digits were nines the number grows by one, as "999"
    // does to "1000".
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9')
      kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i - 1];
    }
  }
  return kept;
}

std::optional<Int128> ToCoefficient(const std::string& magnitude, bool negative) {
  // The largest coefficient, 2^96 - 1, has 29 digits, and any 29-digit number stays far inside 128
  // bits, so the loop cannot overflow. Leading zeros count towards the length, so callers strip
  // them first.
  if (magnitude.size() > 29) return std::nullopt;
  Int128 value = 0;
  for (const char c : magnitude)
    value = value * 10 + (c - '0');
  if (value >= kLimit) return std::nullopt;
  return negative ? -value : value;
}

// The nearest decimal that fits (scale 0..28, 96-bit coefficient), or nothing on overflow.
std::optional<Decimal> Fit(Digits digits) {
  StripLeadingZeros(digits.magnitude);
  // A negative scale comes from an exponent: "1e3" arrives as "1" with scale -3 and becomes "1000"
  // with scale 0.
  if (digits.scale < 0) {
    if (digits.magnitude != "0")
      digits.magnitude.append(static_cast<std::size_t>(-digits.scale), '0');
    digits.scale = 0;
  }
  std::size_t drop = digits.scale > Decimal::kMaxScale
                         ? static_cast<std::size_t>(digits.scale - Decimal::kMaxScale)
                         : 0;
  // Each try rounds the original digits again, never the last result. Taking two digits off "2451"
  // gives 25, while one at a time would give 245 and then 24.
  while (true) {
    std::string rounded = RoundOff(digits.magnitude, drop);
    StripLeadingZeros(rounded);
    if (auto coefficient = ToCoefficient(rounded, digits.negative && rounded != "0")) {
      // `drop` is at least the excess over 28 and at most the scale, so this scale is within the
      // range that `FromParts` accepts.
      return Decimal::FromParts(*coefficient, digits.scale - static_cast<int>(drop));
    }
    if (static_cast<int>(drop) >= digits.scale) return std::nullopt;  // the integer part is too big
    ++drop;
  }
}

Decimal FitOrThrow(Digits digits, const char* operation) {
  if (auto fitted = Fit(std::move(digits))) return *fitted;
  throw DecimalOverflowError(std::string("Decimal ") + operation + " overflows");
}

// Brings both to the larger scale without changing their values: 1.5 and 0.25 become "150" and
// "25" at scale 2. The zeros are stripped because `CompareMagnitudes` goes by length first.
void AlignScales(Digits& a, Digits& b) {
  if (a.scale < b.scale) a.magnitude.append(static_cast<std::size_t>(b.scale - a.scale), '0');
  if (b.scale < a.scale) b.magnitude.append(static_cast<std::size_t>(a.scale - b.scale), '0');
  a.scale = b.scale = std::max(a.scale, b.scale);
  StripLeadingZeros(a.magnitude);
  StripLeadingZeros(b.magnitude);
}

int CompareMagnitudes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string AddMagnitudes(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  // A carry left after the longer number adds one more digit: "95" + "7" gives "102".
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int sum = carry;
    if (i < a.size()) sum += a[a.size() - 1 - i] - '0';
    if (i < b.size()) sum += b[b.size() - 1 - i] - '0';
    out.push_back(static_cast<char>('0' + sum % 10));
    carry = sum / 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// a - b for a >= b.
std::string SubtractMagnitudes(const std::string& a, const std::string& b) {
  std::string out;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int difference = (a[a.size() - 1 - i] - '0') - borrow;
    if (i < b.size()) difference -= b[b.size() - 1 - i] - '0';
    // A negative digit borrows ten from the next place: "100" - "1" yields "099", which is
    // stripped to "99".
    borrow = difference < 0 ? 1 : 0;
    out.push_back(static_cast<char>('0' + difference + borrow * 10));
  }
  std::reverse(out.begin(), out.end());
  StripLeadingZeros(out);
  return out;
}

Digits Sum(Digits a, Digits b) {
  AlignScales(a, b);
  if (a.negative == b.negative)
    return {a.negative, AddMagnitudes(a.magnitude, b.magnitude), a.scale};
  // With opposite signs the smaller magnitude is taken from the larger, whose sign wins: 5 + (-7)
  // gives -2.
  if (CompareMagnitudes(a.magnitude, b.magnitude) >= 0) {
    return {a.negative, SubtractMagnitudes(a.magnitude, b.magnitude), a.scale};
  }
  return {b.negative, SubtractMagnitudes(b.magnitude, a.magnitude), a.scale};
}

}  // namespace

Decimal::Decimal(std::int64_t value) : coefficient_(value) {}

// Trailing zeros are kept, so coefficient 150 with scale 2 stays 1.50.
Decimal Decimal::FromParts(Int128 coefficient, int scale) {
  if (scale < 0 || scale > kMaxScale) throw ArgumentError("Decimal scale must be 0 to 28");
  if (coefficient >= kLimit || coefficient <= -kLimit) {
    throw ArgumentError("Decimal coefficient needs more than 96 bits");
  }
  Decimal value;
  value.coefficient_ = coefficient;
  value.scale_ = scale;
  return value;
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  text = text::Trim(text);
  Digits digits;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    digits.negative = text[at] == '-';
    ++at;
  }
  bool anyDigit = false;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digits.magnitude.push_back(c);
      if (point) ++digits.scale;
      anyDigit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
  if (!anyDigit) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    int exponent = 0;
    // `from_chars` does not take a leading "+", so it is stepped over.
    const auto [end, error] = std::from_chars(text.data() + at + (text.substr(at).starts_with('+')),
                                              text.data() + text.size(), exponent);
    // The bound also limits how many zeros `Fit` may have to append.
    if (error != std::errc{} || exponent > 100 || exponent < -100) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    digits.scale -= exponent;
  }
  if (at != text.size()) return std::nullopt;
  return Fit(std::move(digits));
}

std::string Decimal::ToString() const {
  std::string magnitude = MagnitudeOf(coefficient_);
  // Makes room for a digit before the point: coefficient 5 with scale 3 is padded to "0005" and
  // printed as "0.005".
  if (magnitude.size() <= static_cast<std::size_t>(scale_)) {
    magnitude.insert(0, static_cast<std::size_t>(scale_) + 1 - magnitude.size(), '0');
  }
  if (scale_ > 0) magnitude.insert(magnitude.size() - static_cast<std::size_t>(scale_), 1, '.');
  return coefficient_ < 0 ? "-" + magnitude : magnitude;
}

Decimal Decimal::Round(int places) const {
  if (places < 0 || places > kMaxScale) throw ArgumentError("Decimal places must be 0 to 28");
  // Never adds zeros: 1.5 rounded to 2 places stays 1.5.
  if (scale_ <= places) return *this;
  Digits digits = DigitsOf(*this);
  digits.magnitude = RoundOff(digits.magnitude, static_cast<std::size_t>(scale_ - places));
  digits.scale = places;
  return FitOrThrow(std::move(digits), "rounding");
}

// Integer division drops the remainder, so the result moves towards zero: -1.9 gives -1.
Decimal Decimal::Truncate() const {
  Int128 value = coefficient_;
  for (int i = 0; i < scale_; ++i)
    value /= 10;
  return FromParts(value, 0);
}

std::optional<std::int64_t> Decimal::ToInt64Truncated() const {
  const Int128 value = Truncate().coefficient_;
  if (value > INT64_MAX || value < INT64_MIN) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> Decimal::ToMinorUnits(int digits) const {
  if (digits < 0 || digits > 38) throw ArgumentError("Decimal minor-unit digits must be 0 to 38");
  // Moving the point cannot overflow 128 bits before the int64 check: 2^96 * 10^digits is
  // compared digit by digit instead.
  std::string magnitude = MagnitudeOf(coefficient_);
  // Digits beyond the minor unit are cut, not rounded: 12.345 with 2 digits has shift -1 and gives
  // 1234.
  const int shift = digits - scale_;
  if (shift >= 0) {
    // Zero is left alone, or its appended zeros could fail the length check below.
    if (magnitude != "0") magnitude.append(static_cast<std::size_t>(shift), '0');
  } else {
    const auto drop = static_cast<std::size_t>(-shift);
    magnitude = drop >= magnitude.size() ? "0" : magnitude.substr(0, magnitude.size() - drop);
  }
  // An int64 has at most 19 digits, and 19 digits fit the 128-bit value that is range-checked
  // below.
  if (magnitude.size() > 19) return std::nullopt;
  Int128 value = 0;
  for (const char c : magnitude)
    value = value * 10 + (c - '0');
  if (coefficient_ < 0) value = -value;
  if (value > INT64_MAX || value < INT64_MIN) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// Goes through the text so that `from_chars` rounds to the nearest double just once.
double Decimal::ToDouble() const {
  const std::string text = ToString();
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  return FitOrThrow(Sum(DigitsOf(a), DigitsOf(b)), "addition");
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  return FitOrThrow(Sum(DigitsOf(a), DigitsOf(-b)), "subtraction");
}

Decimal Decimal::operator-() const {
  Decimal negated = *this;
  negated.coefficient_ = -coefficient_;
  return negated;
}

// Long multiplication with the carries left for a second pass: "12" times "34" first gives the
// cells 0, 3, 10, 8, then 0, 4, 0, 8, which is 408. A product never has more digits than its
// factors together, so the first cell ends below ten.
Decimal operator*(const Decimal& a, const Decimal& b) {
  const std::string x = MagnitudeOf(a.Coefficient());
  const std::string y = MagnitudeOf(b.Coefficient());
  std::vector<int> product(x.size() + y.size(), 0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (std::size_t j = 0; j < y.size(); ++j) {
      product[i + j + 1] += (x[i] - '0') * (y[j] - '0');
    }
  }
  for (std::size_t k = product.size() - 1; k > 0; --k) {
    product[k - 1] += product[k] / 10;
    product[k] %= 10;
  }
  Digits digits;
  for (const int d : product)
    digits.magnitude.push_back(static_cast<char>('0' + d));
  digits.negative = (a.Coefficient() < 0) != (b.Coefficient() < 0);
  // The sum can reach 56; `Fit` rounds it back to 28 or less.
  digits.scale = a.Scale() + b.Scale();
  return FitOrThrow(std::move(digits), "multiplication");
}

// Compares values and not scales, so 1.5 and 1.50 are equal.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  Digits x = DigitsOf(a);
  Digits y = DigitsOf(b);
  AlignScales(x, y);
  const bool xNegative = x.negative && x.magnitude != "0";
  const bool yNegative = y.negative && y.magnitude != "0";
  if (xNegative != yNegative)
    return xNegative ? std::strong_ordering::less : std::strong_ordering::greater;
  int order = CompareMagnitudes(x.magnitude, y.magnitude);
  // Among negatives the larger magnitude is the smaller number: -3 comes before -2.
  if (xNegative) order = -order;
  return order < 0 ? std::strong_ordering::less
                   : (order == 0 ? std::strong_ordering::equal : std::strong_ordering::greater);
}

}  // namespace qm
