/*
 * Pins the regular-expression wrapper: matching, options, groups, replacing, splitting and errors.
 * A Pattern compiles in its constructor, which throws PatternError on a bad pattern, while
 * TryCompile reports the same failure by an empty result. The compiled object then answers several
 * kinds of query, and a search hands back groups by number or name.
 */
#include "platform/text/pattern.h"

#include <gtest/gtest.h>

namespace qm::text {
namespace {

TEST(Pattern, WholeTextAndSearch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool whole;
    bool somewhere;
  };
  // Whole matching needs the match to use up the text. A lookahead takes in no characters, so
  // "foo(?=bar)" is found in "foobar" but is not a whole match.
  const Case cases[] = {
      {"^\\d{12}$", "123456789012", true, true},
      {"^\\d{12}$", "12345678901", false, false},
      {"^\\d{12}$", "123456789012\n", false, true},  // "$" also matches before a final line feed
      {"\\d{3}", "ab123cd", false, true},
      {"a|ab", "ab", true, true},  // whole-text matching backtracks
      {"^.*?\\/\\s*API-\\d+", "see / API-42 here", false, true},
      {"^[\\w\\-\\.]+@([\\w-]+\\.)+[\\w-]{2,4}$", "a.b-c@mail.example.com", true, true},
      {"^[\\w\\-\\.]+@([\\w-]+\\.)+[\\w-]{2,4}$", "a@b", false, false},
      // A hyphen after a class escape is literal, as in the e-mail pattern peers use.
      {"^[\\w-\\.]+$", "a-b.c", true, true},
      {"^[\\w-.]+$", "a-b.c", true, true},
      {"^[\\d-x]+$", "1-x", true, true},
      {"^[\\d-x]+$", "5", true, true},
      {"^[a-c]+$", "b", true, true},
      {"^[a-c]+$", "-", false, false},
      {"^[]\\w-]+$", "]-", true, true},
      {"^\\w+$", "\u4E2D\u6587", true, true},  // Unicode classes
      {"^\\d+$", "\u0661\u0662", true, true},
      {"^\\s$", "\u3000", true, true},
      {"[\u201C\u201D]", "say \u201Chi\u201D", false, true},
      {"foo(?=bar)", "foobar", false, true},
      {"foo(?=bar)", "foobaz", false, false},
  };
  for (const auto& c : cases) {
    // One compiled object serves both queries, so a whole match must leave nothing behind that
    // affects the search.
    const Pattern pattern(c.pattern);
    EXPECT_EQ(pattern.MatchesWhole(c.text), c.whole) << c.pattern << " / " << c.text;
    EXPECT_EQ(pattern.IsMatch(c.text), c.somewhere) << c.pattern << " / " << c.text;
  }
}

TEST(Pattern, Options) {
  // The Arabic-Indic digit one matches "\\d" by default and stops matching with this option.
  EXPECT_FALSE(Pattern("^\\d+$", {.asciiClasses = true}).MatchesWhole("\u0661"));
  EXPECT_TRUE(Pattern("^\\d+$", {.asciiClasses = true}).MatchesWhole("0123"));
  EXPECT_TRUE(Pattern("ABC", {.ignoreCase = true}).IsMatch("xabcx"));
  EXPECT_FALSE(Pattern("a.b").IsMatch("a\nb"));
  EXPECT_TRUE(Pattern("a.b", {.dotAll = true}).IsMatch("a\nb"));
  // By default "^" and "$" do not match at inner line breaks; multiLine makes them do so.
  EXPECT_FALSE(Pattern("^b$").IsMatch("a\nb\nc"));
  EXPECT_TRUE(Pattern("^b$", {.multiLine = true}).IsMatch("a\nb\nc"));
}

TEST(Pattern, GroupsReplaceAndSplit) {
  // Named and plain groups share one numbering from left to right: id is 1, the link text 2 and
  // the digits 3.
  const Pattern pattern("<link=(?<id>\\w+)>(.*?)</link>|(\\d+)");
  const auto found = pattern.Search("x <link=a1>go</link> 7");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Group(), "<link=a1>go</link>");
  EXPECT_EQ(found->Group("id"), "a1");
  EXPECT_EQ(found->Group(2), "go");
  EXPECT_EQ(found->Group(3), "");  // did not take part
  // An empty Group text can also come from a group that matched nothing, so Matched is what tells
  // them apart.
  EXPECT_FALSE(found->Matched(3));
  EXPECT_EQ(found->Group(9), "");
  EXPECT_EQ(found->Position(), 2u);
  const auto all = pattern.FindAll("x <link=a1>go</link> 7");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].Group(3), "7");
  // "$$" gives one dollar sign, and a reference to an unknown group name stays as written.
  EXPECT_EQ(Pattern("(\\w+)@(\\w+)").Replace("me@home, you@work", "$2:$1 $$ ${x}"),
            "home:me $ ${x}, work:you $ ${x}");
  EXPECT_EQ(Pattern("\\d").Replace(
                "a1b22", [](const Match& m) { return "<" + std::string(m.Group()) + ">"; }),
            "a<1>b<2><2>");
  // The pattern matches emptily before each of the three characters and once at the end, giving
  // four hyphens. Stepping by bytes would cut the three-byte first character.
  EXPECT_EQ(Pattern("x*").Replace("\u4E2Dab", "-"),
            "-\u4E2D-a-b-");  // empty matches step whole characters
  EXPECT_EQ(Pattern("\\s*,\\s*").Split("a , b,c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Pattern::Escape("a.b*c"), "a\\.b\\*c");
  EXPECT_TRUE(Pattern(Pattern::Escape("1+1=(2)")).MatchesWhole("1+1=(2)"));
}

// In the last check, 40 letters can be divided among the repeated group in 2^39 ways, and all of
// them fail at the "b".
TEST(Pattern, BadPatternsAndBadTextFailCleanly) {
  // In turn: an open group, an open class, reversed repeat bounds, a repeated group name and a
  // reversed range.
  for (const char* bad : {"(", "[a-", "a{2,1}", "(?<n>a)(?<n>b)", "[z-a]"}) {
    // The braces matter: Pattern(bad) as a statement would declare a new variable called bad.
    EXPECT_THROW(Pattern{bad}, PatternError) << bad;
    EXPECT_FALSE(Pattern::TryCompile(bad)) << bad;
  }
  // Caught by hand so that the message can be read; FAIL covers the case where nothing is thrown.
  // The pattern has nine characters, so offset 9 is its end, where the group is still open.
  try {
    Pattern("[\\w-.]ab(");
    FAIL();
  } catch (const PatternError& error) {
    // The message names the pattern as written and the offset in it.
    EXPECT_NE(std::string(error.what()).find("\"[\\w-.]ab(\" does not compile at offset 9"),
              std::string::npos)
        << error.what();
  }
  // Invalid UTF-8 in the text neither throws nor matches across the bad bytes.
  EXPECT_TRUE(
      Pattern("b+").IsMatch("a\xFF"
                            "bb"));
  // The dot must not accept the invalid byte as a character.
  EXPECT_FALSE(
      Pattern("^a.b$").MatchesWhole("a\xFF"
                                    "b"));
  // Catastrophic backtracking ends with an error instead of hanging.
  EXPECT_THROW(Pattern("^(a+)+$").IsMatch(std::string(40, 'a') + "b"), PatternError);
}

}  // namespace
}  // namespace qm::text
