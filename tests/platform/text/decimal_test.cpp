/*
 * Pins decimal parsing, printing, rounding, conversion and arithmetic at the limits of a 96-bit
 * coefficient with up to 28 fraction digits. Expected values are mostly compared as printed text,
 * because equality ignores the scale and would miss a lost or added trailing zero. Inputs go
 * through a small parsing helper, except where parsing itself is under test.
 */
#include "platform/text/decimal.h"

#include <gtest/gtest.h>

#include "platform/base/errors.h"

namespace qm {
namespace {

// Throws on text that does not parse instead of dereferencing an empty optional, so a mistyped
// literal names itself in the failure.
Decimal D(std::string_view text) {
  auto value = Decimal::Parse(text);
  if (!value) throw ArgumentError("bad test decimal " + std::string(text));
  return *value;
}

TEST(Decimal, ParsesAndPrintsKeepingTheWrittenScale) {
  struct Case {
    const char* text;
    // Empty means that Parse must refuse the text.
    std::optional<std::string> printed;
  };
  const Case cases[] = {
      {"19.99", "19.99"},
      {"2.50", "2.50"},
      {"-0.05", "-0.05"},
      {" +7 ", "7"},
      {"0.000", "0.000"},
      {".5", "0.5"},
      {"5.", "5"},
      {"1.5e3", "1500"},
      {"12E-2", "0.12"},
      {"-0", "0"},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {"1e", std::nullopt},
      {"--1", std::nullopt},
      {"0x10", std::nullopt},
      {"79228162514264337593543950335", "79228162514264337593543950335"},  // 2^96 - 1
      {"79228162514264337593543950336", std::nullopt},
      // Too many digits after the point round half to even at 28 places.
      {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
      {"1.00000000000000000000000000005", "1.0000000000000000000000000000"},
  };
  for (const auto& c : cases) {
    const auto parsed = Decimal::Parse(c.text);
    // Both sides must agree on success before either optional is dereferenced.
    ASSERT_EQ(parsed.has_value(), c.printed.has_value()) << c.text;
    if (parsed) EXPECT_EQ(parsed->ToString(), *c.printed) << c.text;
  }
}

TEST(Decimal, RoundsHalfToEvenWithoutBinaryFloats) {
  struct Case {
    const char* value;
    int places;
    const char* rounded;
  };
  // A tie goes to the even neighbour: 2.345 lies midway between 2.34 and 2.35 and becomes 2.34,
  // while 2.3451 is past the midpoint and becomes 2.35. Asking for more places than the value has
  // adds no zeros, and a negative value rounded to zero loses its sign.
  const Case cases[] = {
      {"2.345", 2, "2.34"}, {"2.355", 2, "2.36"}, {"2.3451", 2, "2.35"}, {"-2.345", 2, "-2.34"},
      {"2.5", 0, "2"},      {"3.5", 0, "4"},      {"2.5", 2, "2.5"},     {"9.995", 2, "10.00"},
      {"0.005", 2, "0.00"}, {"0.015", 2, "0.02"}, {"-0.005", 2, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(D(c.value).Round(c.places).ToString(), c.rounded) << c.value << " " << c.places;
  }
}

TEST(Decimal, MinorUnitsTruncateAndReportOverflow) {
  // With doubles, 0.29 * 100 comes out just under 29 and would truncate to 28; decimal digits keep
  // these amounts exact.
  EXPECT_EQ(D("19.99").ToMinorUnits(), 1999);
  EXPECT_EQ(D("0.29").ToMinorUnits(), 29);
  EXPECT_EQ(D("4.35").ToMinorUnits(), 435);
  // Truncation goes toward zero on both sides, giving 199 and -199.
  EXPECT_EQ(D("1.999").ToMinorUnits(), 199);
  EXPECT_EQ(D("-1.999").ToMinorUnits(), -199);
  EXPECT_EQ(D("12").ToMinorUnits(), 1200);
  // In hundredths this is exactly 9223372036854775807. One more overflows, but the negative side
  // reaches one further.
  EXPECT_EQ(D("92233720368547758.07").ToMinorUnits(), INT64_MAX);
  EXPECT_EQ(D("92233720368547758.08").ToMinorUnits(), std::nullopt);
  EXPECT_EQ(D("-92233720368547758.08").ToMinorUnits(), INT64_MIN);
  EXPECT_EQ(D("79228162514264337593543950335").ToMinorUnits(), std::nullopt);
  // The fraction is dropped before the range counts, so .9 above the maximum still fits.
  EXPECT_EQ(D("9223372036854775807.9").ToInt64Truncated(), INT64_MAX);
  EXPECT_EQ(D("9223372036854775808").ToInt64Truncated(), std::nullopt);
}

TEST(Decimal, ArithmeticIsExactAndComparesByValue) {
  EXPECT_EQ((D("0.1") + D("0.2")).ToString(), "0.3");
  // A product adds the scales of its factors (2 + 0 gives "1999.00"); a difference keeps the
  // larger scale, hence "0.00" below.
  EXPECT_EQ((D("19.99") * D("100")).ToString(), "1999.00");
  EXPECT_EQ((D("1.10") - D("1.1")).ToString(), "0.00");
  EXPECT_EQ((D("-2.5") * D("0.5")).ToString(), "-1.25");
  EXPECT_EQ((D("5") - D("7.25")).ToString(), "-2.25");
  EXPECT_EQ(D("2.5"), D("2.50"));
  EXPECT_LT(D("-3"), D("-2.999"));
  EXPECT_GT(D("0.0001"), D("-0.0001"));
  EXPECT_EQ(D("-0.00"), D("0"));
  EXPECT_EQ(Decimal(42).ToString(), "42");
  EXPECT_DOUBLE_EQ(D("19.99").ToDouble(), 19.99);
  // A long product rounds half to even at 28 places; one past 2^96 throws.
  EXPECT_EQ((D("0.00000000000001") * D("0.000000000000015")).ToString(),
            "0.0000000000000000000000000002");
  const Decimal max = D("79228162514264337593543950335");
  // There are no fraction digits left to give up here, so both operations must throw.
  EXPECT_THROW(max + Decimal(1), DecimalOverflowError);
  EXPECT_THROW(max * Decimal(2), DecimalOverflowError);
  // A sum too long for 28 places gives up fraction digits instead of overflowing.
  EXPECT_EQ((D("1000000000000000000000000000") + D("0.55")).ToString(),
            "1000000000000000000000000000.6");
  // One fraction digit would need the coefficient 79228162514264337593543950336, which is 2^96 and
  // one too large. So both digits go, and .55 rounds the integer up.
  EXPECT_EQ((D("7922816251426433759354395033") + D("0.55")).ToString(),
            "7922816251426433759354395034");
}

}  // namespace
}  // namespace qm
