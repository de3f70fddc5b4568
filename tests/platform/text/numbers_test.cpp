/*
 * Pins the conversions between text and booleans, integers, floating-point numbers and colours.
 * Parsers return an empty optional for text they refuse, including numbers out of range. Number
 * functions that take a culture use its decimal and group signs, and the calls without one expect
 * invariant text.
 */
#include "platform/text/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_runtime.h"

namespace qm::text {
namespace {

TEST(Numbers, BooleansInAnyCaseTrimmed) {
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
  // Trimming covers Unicode white space such as U+3000, not just ASCII blanks.
  for (const char* text : {"true", "TRUE", " True\t", "\u3000tRuE"})
    EXPECT_EQ(ParseBool(text), true);
  for (const char* text : {"false", "FALSE ", "False"})
    EXPECT_EQ(ParseBool(text), false);
  for (const char* text : {"", "1", "yes", "tru", "true1"})
    EXPECT_EQ(ParseBool(text), std::nullopt);
}

TEST(Numbers, IntegersStrictAndLenient) {
  // Each text goes through three parsers, so a row shows where they part ways.
  struct Case {
    const char* text;
    std::optional<std::int64_t> strict;
    std::optional<std::int64_t> lenient;
    std::optional<std::int64_t> digits;  // nothing but ASCII digits
  };
  // Lenient parsing adds group signs, and a space after the minus. A group sign must stand between
  // digits, so "1,,234", ",1" and "1," fail even there.
  const Case cases[] = {
      {"42", 42, 42, 42},
      {" -42 ", -42, -42, std::nullopt},
      {"+7", 7, 7, std::nullopt},
      {"1,234", std::nullopt, 1234, std::nullopt},
      {"1 234 567", std::nullopt, 1234567, std::nullopt},
      {"- 5", std::nullopt, -5, std::nullopt},
      {"1,,234", std::nullopt, std::nullopt, std::nullopt},
      {",1", std::nullopt, std::nullopt, std::nullopt},
      {"1,", std::nullopt, std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt, std::nullopt},
      {"9223372036854775807", INT64_MAX, INT64_MAX, INT64_MAX},
      {"-9223372036854775808", INT64_MIN, INT64_MIN, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt, std::nullopt},
      {"\u0661", std::nullopt, std::nullopt, std::nullopt},  // only ASCII digits
      {" 42 ", 42, 42, std::nullopt},
      {"42\n", 42, 42, std::nullopt},
      {"007", 7, 7, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseInt64(c.text), c.strict) << c.text;
    EXPECT_EQ(ParseIntegerLenient(c.text), c.lenient) << c.text;
    EXPECT_EQ(ParseDigits(c.text), c.digits) << c.text;
  }
  EXPECT_EQ(ParseInt32("2147483647"), INT32_MAX);
  EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
  // In German the point groups digits, so this is 1234 and not a fraction.
  EXPECT_EQ(ParseIntegerLenient("1.234", *CultureInfo::Find("de-DE")), 1234);
  EXPECT_EQ(ParseUInt64("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(ParseUInt64("-1"), std::nullopt);
}

TEST(Numbers, FloatsByCulture) {
  const CultureInfo german = *CultureInfo::Find("de-DE");
  const CultureInfo russian = *CultureInfo::Find("ru-RU");
  EXPECT_EQ(ParseDouble("1.5"), 1.5);
  EXPECT_EQ(ParseDouble("1,5", german), 1.5);
  EXPECT_EQ(ParseDouble("1.234,5", german), 1234.5);
  // Russian groups digits with a no-break space.
  EXPECT_EQ(ParseDouble("1\u00A0234,5", russian), 1234.5);
  // Grouping and an exponent may be combined: -1234.5 times 100.
  EXPECT_EQ(ParseDouble("-1,234.5e2"), -123450);
  EXPECT_EQ(ParseDouble(" .5 "), 0.5);
  EXPECT_EQ(ParseFloat("0.1"), 0.1f);
  EXPECT_TRUE(std::isnan(*ParseDouble("NaN")));
  EXPECT_EQ(ParseDouble("-Infinity"), -INFINITY);
  // "1e999" is refused rather than read as infinity, although the word "Infinity" is accepted.
  for (const char* text : {"", "1.2.3", "1e", "abc", "1,5x", "1e999"}) {
    EXPECT_EQ(ParseDouble(text), std::nullopt) << text;
  }
  EXPECT_EQ(ParseDouble("1,5"), 15);  // invariant: "," groups
}

TEST(Numbers, ShortestFloatText) {
  struct Case {
    double value;
    const char* text;
  };
  // Small values switch to an exponent between 0.0001 and 1.5E-05, and exponents have at least two
  // digits.
  const Case cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {100, "100"},
      {1e14, "100000000000000"},
      {1e15, "1E+15"},
      {1.5e-5, "1.5E-05"},
      {0.0001, "0.0001"},
      {123456.789, "123456.789"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
      {NAN, "NaN"},
      {INFINITY, "Infinity"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDouble(c.value), c.text) << c.text;
  // Size alone does not choose the exponent form: this prints in full, though the smaller 1e15
  // prints as "1E+15". Floats behave alike, with 16777216 in full but 1E+07 below it.
  EXPECT_EQ(FormatDouble(1234567890123456.0), "1234567890123456");
  EXPECT_EQ(FormatDouble(1e16), "1E+16");
  EXPECT_EQ(FormatFloat(0.1f), "0.1");
  EXPECT_EQ(FormatFloat(16777216.0f), "16777216");
  EXPECT_EQ(FormatFloat(1e7f), "1E+07");
  EXPECT_EQ(FormatFloat(1234567.0f), "1234567");
  EXPECT_EQ(FormatFloat(19.99f), "19.99");
  // Eight digits are enough to identify this float; widening it to double first would print more.
  EXPECT_EQ(FormatFloat(1.0f / 3), "0.33333334");
  EXPECT_EQ(FormatDouble(2.5, *CultureInfo::Find("fr-FR")), "2,5");
  EXPECT_EQ(FormatFixed(1999 / 100.0f, 2, *CultureInfo::Find("vi-VN")), "19,99");
  // Halves round away from zero, and a result of zero drops the minus sign.
  EXPECT_EQ(FormatFixed(0.005, 2), "0.01");
  EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
  // The last argument turns on digit grouping, which is off in the calls above.
  EXPECT_EQ(FormatFixed(1234567.891, 1, CultureInfo::Invariant(), true), "1,234,567.9");
  EXPECT_EQ(FormatDecimal(*Decimal::Parse("-1234.5"), 2, *CultureInfo::Find("de-DE"), true),
            "-1.234,50");
}

TEST(Numbers, HexColours) {
  EXPECT_EQ(ToHexRgb(std::uint8_t{255}, std::uint8_t{128}, std::uint8_t{0}), "FF8000");
  // Components are clamped to 0 and 1, then scaled and rounded: 0.5 * 255 = 127.5 gives 128, or 80
  // in hex, and -1 gives 00.
  EXPECT_EQ(ToHexRgb(1.0f, 0.5f, -1.0f), "FF8000");
  // Six digits leave the lowest byte to be filled with FF; eight digits supply it themselves.
  EXPECT_EQ(ParseHexColor("#ff8000"), 0xFF8000FFu);
  EXPECT_EQ(ParseHexColor("FF800080"), 0xFF800080u);
  EXPECT_EQ(ParseHexColor("#FF80"), std::nullopt);
  EXPECT_EQ(ParseHexColor("GG8000"), std::nullopt);
}

}  // namespace
}  // namespace qm::text
