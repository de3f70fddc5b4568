/*
 * Pins the placeholder language: indexes, widths, format items, escaped braces and cultures.
 * Format and FormatIn take the arguments directly, while FormatList and TryFormatList take a span
 * of FormatArg, which lets the tables hold values of different types. On a faulty pattern
 * FormatList keeps the bad part as text, whereas TryFormatList returns nothing.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include "platform/text/guid.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace qm::text {
namespace {

enum class Stage { Idle, Running };
QM_ENUM_NAMES(Stage, Idle, Running)
enum class Unnamed { A = 3 };

TEST(Format, PlaceholdersAndArguments) {
  EXPECT_EQ(Format("{0} and {1}", "a", 2), "a and 2");
  EXPECT_EQ(Format("{1}{0}{1}", 'x', "y"), "yxy");
  EXPECT_EQ(Format("only {0}", 1, 2, 3), "only 1");  // unused arguments are ignored
  EXPECT_EQ(Format("{0} {1}", true, false), "True False");
  EXPECT_EQ(Format("{0}", std::pair{true, std::string("text")}), "(True, text)");
  EXPECT_EQ(Format("{0}|{1}", std::optional<std::string>(), std::optional<std::string>("v")), "|v");
  // A value without a name falls back to its number.
  EXPECT_EQ(Format("{0} {1}", Stage::Running, static_cast<Stage>(5)), "Running 5");
  EXPECT_EQ(Format("{0}", Unnamed::A), "3");
  EXPECT_EQ(Format("{0}", *Decimal::Parse("19.90")), "19.90");
  EXPECT_EQ(Format("{0}", Guid()), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(Format("{0}", 0.1f), "0.1");  // a float prints its own shortest digits
  EXPECT_EQ(Format("{0}", 1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(Format("{0}", INT64_MIN), "-9223372036854775808");
  // Doubled braces stand for one brace, so this reads as "{", the argument, "}", a space, "}" and
  // "{".
  EXPECT_EQ(Format("{{{0}}} }}{{", 7), "{7} }{");
  // A positive width pads on the left and a negative one on the right; a space before the number
  // is allowed.
  EXPECT_EQ(Format("{0,5}|{0,-5}|{0, 3}", "ab"), "   ab|ab   | ab");
  EXPECT_EQ(Format("{0,3}", "\u4E2D"), "  \u4E2D");  // width counts UTF-16 units
}

TEST(Format, FormatItems) {
  struct Case {
    const char* pattern;
    FormatArg arg;
    const char* text;
  };
  // F rounds halves away from zero, unlike Decimal::Round: 2.5 gives "3", and the decimal 2.345
  // gives "2.35" where Round gives 2.34. A negative that rounds to zero prints without its sign.
  const Case cases[] = {
      {"{0:D5}", 42, "00042"},
      {"{0:D3}", -7, "-007"},
      {"{0:X}", 255, "FF"},
      {"{0:x4}", 255, "00ff"},
      {"{0:F2}", 2.345, "2.35"},
      {"{0:F2}", 19.99f, "19.99"},
      {"{0:F0}", 2.5, "3"},
      {"{0:F1}", -0.04, "0.0"},
      {"{0:F2}", 7, "7.00"},
      {"{0:N0}", 1234567, "1,234,567"},
      {"{0:N2}", 1234.5, "1,234.50"},
      {"{0:P1}", 0.256, "25.6 %"},
      {"{0:E2}", 12345.0, "1.23E+004"},
      {"{0:0.00}", 3.14159, "3.14"},
      {"{0:#,##0.##}", 1234.5, "1,234.5"},
      {"{0:00}", 7, "07"},
      {"{0:F2}", *Decimal::Parse("2.345"), "2.35"},
      {"{0:G}", 1e20, "1E+20"},
      {"{0:yyyy}", "text", "text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatList(c.pattern, std::span(&c.arg, 1)), c.text) << c.pattern;
  }
  const CultureInfo german = *CultureInfo::Find("de-DE");
  // The culture also applies to a placeholder with no format item, so 0.25 prints as "0,25".
  EXPECT_EQ(FormatIn(german, "{0:N2} {1}", 1234.5, 0.25), "1.234,50 0,25");
}

TEST(Format, MalformedPatternsNeverThrow) {
  struct Case {
    const char* pattern;
    const char* text;
  };
  // Faults stay as written; the good placeholders around them still fill in.
  const Case cases[] = {
      {"{0} {", "a {"},
      {"{0} }", "a }"},
      {"{x} {0}", "{x} a"},
      {"{5} {0}", "{5} a"},
      {"{0:D2}", "{0:D2}"},
      {"{0", "{0"},
      {"{-1}", "{-1}"},
      {"{0,}", "{0,}"},
      {"{0,x}", "{0,x}"},
      {"}{", "}{"},
      {"{99999999999}", "{99999999999}"},
      {"{0:{1}}", "{0:{1}}"},
      {"{0:Q}", "{0:Q}"},
      {"{{0}", "{0}"},
  };
  const FormatArg arg(2.5);  // D2 does not suit a floating-point number
  for (const auto& c : cases) {
    // In the expected texts the letter "a" marks where the argument goes: "{5} a" becomes "{5}
    // 2.5". A new row must therefore not use that letter for anything else.
    EXPECT_EQ(FormatList(c.pattern, std::span(&arg, 1)), ReplaceAll(c.text, "a", "2.5"))
        << c.pattern;
    // Holds for every row because each pattern has a fault, even "{{0}": after the escaped brace
    // its closing one stands alone.
    EXPECT_EQ(TryFormatList(c.pattern, std::span(&arg, 1)), std::nullopt) << c.pattern;
  }
  // Here both braces are escaped, so the pattern is valid and uses no argument.
  EXPECT_EQ(TryFormatList("{{0}}", std::span(&arg, 1)), "{0}");
  EXPECT_EQ(TryFormatList("{0}", std::span(&arg, 1)), "2.5");
  // With no arguments, index 0 is out of range and the placeholder stays.
  EXPECT_EQ(Format("{0}"), "{0}");
  EXPECT_EQ(Format("{0:D2}", "text"), "text");  // texts ignore their format item
}

}  // namespace
}  // namespace qm::text
