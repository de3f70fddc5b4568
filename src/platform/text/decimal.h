#pragma once

// An exact decimal number for prices and amounts: never a binary float. It keeps the scale it was
// written with ("2.50" prints as "2.50") and compares by value (2.5 == 2.50). Up to 28 digits
// after the point and a 96-bit coefficient, as peers' decimals have. Any thread; values are
// immutable.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qm {

// A signed 128-bit integer (a compiler extension that both Clang targets have).
__extension__ typedef __int128 Int128;

// An arithmetic result that does not fit.
class DecimalOverflowError : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

class Decimal {
 public:
  static constexpr int kMaxScale = 28;

  constexpr Decimal() = default;
  // An integer, scale 0.
  Decimal(std::int64_t value);  // NOLINT(google-explicit-constructor): a number is a decimal
  // coefficient / 10^scale; throws `ArgumentError` when scale is outside 0..28 or the coefficient
  // needs more than 96 bits.
  static Decimal FromParts(Int128 coefficient, int scale);

  // Invariant text: optional blanks, sign, digits with an optional "." and fraction, optional
  // exponent ("1.5e3"), blanks. Digits beyond 28 places round half to even. Anything else, or an
  // integer part that does not fit, gives nothing.
  static std::optional<Decimal> Parse(std::string_view text);

  // Invariant text keeping the scale: "-0.50", "1999", "2.345".
  std::string ToString() const;

  Int128 Coefficient() const { return coefficient_; }
  int Scale() const { return scale_; }

  // Half to even ("banker's") at `places` digits after the point (0..28); a value with fewer
  // digits keeps its scale: Round(2.345, 2) = 2.34, Round(2.355, 2) = 2.36, Round(2.5, 2) = 2.5.
  Decimal Round(int places) const;
  // Towards zero, to an integer.
  Decimal Truncate() const;

  // The integer part (towards zero), or nothing when it does not fit an int64.
  std::optional<std::int64_t> ToInt64Truncated() const;
  // value x 10^digits truncated towards zero, or nothing on overflow: 19.99 gives 1999 cents.
  std::optional<std::int64_t> ToMinorUnits(int digits = 2) const;

  // Approximate, for display and ratios only.
  double ToDouble() const;

  // Exact; the scale of a sum is the larger scale, of a product the sum of the scales (rounded
  // half to even to 28 places when longer). Throw `DecimalOverflowError` when out of range.
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  Decimal operator-() const;

  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

 private:
  Int128 coefficient_ = 0;
  int scale_ = 0;
};

}  // namespace qm
