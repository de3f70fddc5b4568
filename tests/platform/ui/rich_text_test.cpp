#include "platform/ui/rich_text.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

TextRun Parse(std::string_view markup) {
  TextRun run;
  ParseRichText(markup, run);
  return run;
}

TEST(RichTextTest, TagsBecomeSpansAndLeaveThePlainText) {
  const auto run = Parse("a<b>bold <color=#ff0000>red</color></b> <COLOR=#00FF00>x");
  // Unknown spellings stay literal: tags are lower case.
  EXPECT_EQ(run.text, "abold red <COLOR=#00FF00>x");
  ASSERT_EQ(run.spans.size(), 2u);
  EXPECT_EQ(run.text.substr(run.spans[0].begin, run.spans[0].end - run.spans[0].begin), "bold ");
  EXPECT_TRUE(run.spans[0].bold);
  EXPECT_FALSE(run.spans[0].color);
  EXPECT_EQ(run.text.substr(run.spans[1].begin, run.spans[1].end - run.spans[1].begin), "red");
  EXPECT_TRUE(run.spans[1].bold);
  EXPECT_EQ(run.spans[1].color, Color::Rgba(255, 0, 0));
}

TEST(RichTextTest, HexInEitherCaseAndWithAlpha) {
  EXPECT_EQ(Parse("<color=#aBcDeF>x</color>").spans.at(0).color, Color::Rgba(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(Parse("<color=#00000080>x</color>").spans.at(0).color, Color::Rgba(0, 0, 0, 0x80));
}

TEST(RichTextTest, LiteralTextStaysAsWritten) {
  struct Case {
    const char* markup;
    const char* text;
  };
  const Case cases[] = {
      {"a > b", "a > b"},       {"1 < 2", "1 < 2"},
      {"</b>x", "</b>x"},       {"<color=red>x</color>", "<color=red>x</color>"},
      {"<i>x</i>", "<i>x</i>"}, {"<b>1 < 2</b>", "1 < 2"},
      {"<<b>x</b>>", "<x>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parse(c.markup).text, c.text) << c.markup;
}

TEST(RichTextTest, LinksCarryIdTextAndRange) {
  const auto run = Parse("读<link=\"terms\">用户<b>协议</b></link>和<link=p>隐私</link>");
  EXPECT_EQ(run.text, "读用户协议和隐私");
  ASSERT_EQ(run.links.size(), 2u);
  EXPECT_EQ(run.links[0].id, "terms");
  EXPECT_EQ(run.links[0].text, "用户协议");
  EXPECT_EQ(run.links[1].id, "p");
  EXPECT_EQ(run.links[1].text, "隐私");
  EXPECT_EQ(run.text.substr(run.links[1].begin, run.links[1].end - run.links[1].begin), "隐私");
  // The bold part inside the link is both bold and linked.
  bool boldLink = false;
  for (const auto& span : run.spans)
    boldLink = boldLink || (span.bold && span.link == 0);
  EXPECT_TRUE(boldLink);
}

TEST(RichTextTest, UnclosedTagAppliesToTheEnd) {
  const auto run = Parse("x<b>yz");
  EXPECT_EQ(run.text, "xyz");
  ASSERT_EQ(run.spans.size(), 1u);
  EXPECT_EQ(run.spans[0].begin, 1u);
  EXPECT_EQ(run.spans[0].end, 3u);
}

}  // namespace
}  // namespace qm::ui
