/*
 * Pins down the layout of a text shaper whose widths are fixed, so that expected positions can be
 * worked out by hand. At font size 10 a Latin letter or blank advances 5, a Chinese character 10,
 * and a line is 12.5 high. Lines, glyph boxes and caret positions refer back to the text by byte
 * offset, which matters once a character takes several bytes.
 */
#include "platform/ui/fixed_text_shaper.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

TextRun MakeRun(std::string text, float size = 10) {
  TextRun run;
  run.text = std::move(text);
  run.fontSize = size;
  return run;
}

// The end offset is exclusive, and blanks at a wrap still belong to the line before it.
std::string LineText(const TextRun& run, const TextLine& line) {
  return run.text.substr(line.byteBegin, line.byteEnd - line.byteBegin);
}

TEST(FixedTextShaperTest, WrapsAtBlanksAndBetweenChineseCharacters) {
  FixedTextShaper shaper;
  auto latin = MakeRun("aaa bbb ccc");  // advance 5 each
  // Eight advances fill the 40 exactly, the last being the blank. That trailing blank is left out
  // of the width: 7 * 5 = 35.
  auto layout = shaper.Layout(latin, 40, 100);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(LineText(latin, layout.lines[0]), "aaa bbb ");
  EXPECT_EQ(LineText(latin, layout.lines[1]), "ccc");
  EXPECT_FLOAT_EQ(layout.width, 35);

  auto chinese = MakeRun("用户协议和隐私政策");  // advance 10 each, no blanks
  // Three characters take 30 and a fourth would need 40, so nine characters make three lines.
  layout = shaper.Layout(chinese, 35, 100);
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(LineText(chinese, layout.lines[0]), "用户协");
  EXPECT_EQ(LineText(chinese, layout.lines[2]), "私政策");
}

TEST(FixedTextShaperTest, LongWordIsCutAndUnwrappedTextOverflows) {
  FixedTextShaper shaper;
  auto word = MakeRun("abcdefghij");
  // Four letters fit into 20, so ten are cut into 4, 4 and 2.
  EXPECT_EQ(shaper.Layout(word, 20, 100).lines.size(), 3u);
  word.wrap = false;
  const auto layout = shaper.Layout(word, 20, 100);
  EXPECT_EQ(layout.lines.size(), 1u);
  EXPECT_FLOAT_EQ(layout.width, 50);
}

TEST(FixedTextShaperTest, GlyphBoxesSkipBlanksAndFollowAlignment) {
  FixedTextShaper shaper;
  auto run = MakeRun("a b\nc");
  run.horizontal = HorizontalAlign::Center;
  run.vertical = VerticalAlign::Middle;
  const auto layout = shaper.Layout(run, 100, 100);
  // Neither the blank nor the line break gets a box, yet byte offsets still count them, so "b" is
  // at 2.
  ASSERT_EQ(layout.glyphs.size(), 3u);
  EXPECT_EQ(layout.glyphs[0].byteOffset, 0u);
  EXPECT_EQ(layout.glyphs[1].byteOffset, 2u);
  EXPECT_EQ(layout.glyphs[2].line, 1);
  // Line one is 15 wide, centred in 100; two lines of 12.5 centred in 100.
  EXPECT_FLOAT_EQ(layout.glyphs[0].box.x, 42.5f);
  // The block is 25 high, so it starts at (100 - 25) / 2 = 37.5 and the second line at 50.
  EXPECT_FLOAT_EQ(layout.glyphs[0].box.y, 37.5f);
  EXPECT_FLOAT_EQ(layout.glyphs[2].box.y, 50);
  ASSERT_NE(layout.GlyphAt({54, 40}), nullptr);
  // The "b" spans 52.5 to 57.5, and the blank before it 47.5 to 52.5.
  EXPECT_EQ(layout.GlyphAt({54, 40})->byteOffset, 2u);
  EXPECT_EQ(layout.GlyphAt({50, 40}), nullptr);  // the blank
}

TEST(FixedTextShaperTest, CaretStopsAtEveryCharacterAndAtLineEnds) {
  FixedTextShaper shaper;
  // The Chinese character takes bytes 3 to 5, so the text ends at 6 and offset 4 falls inside it.
  auto run = MakeRun("ab\n中");
  const auto layout = shaper.Layout(run, 100, 100);
  EXPECT_FLOAT_EQ(layout.CaretAt(0).x, 0);
  EXPECT_FLOAT_EQ(layout.CaretAt(2).x, 10);  // end of the first line
  EXPECT_FLOAT_EQ(layout.CaretAt(2).y, 0);
  EXPECT_FLOAT_EQ(layout.CaretAt(3).x, 0);  // start of the second
  EXPECT_FLOAT_EQ(layout.CaretAt(3).y, 12.5f);
  EXPECT_FLOAT_EQ(layout.CaretAt(run.text.size()).x, 10);
  EXPECT_FLOAT_EQ(layout.CaretAt(4).x, 0);  // inside the character: its start
}

TEST(FixedTextShaperTest, EmptyTextHasOneLine) {
  FixedTextShaper shaper;
  const auto layout = shaper.Layout(MakeRun(""), 100, 100);
  EXPECT_EQ(layout.lines.size(), 1u);
  EXPECT_TRUE(layout.glyphs.empty());
  // The caret needs a height even where there is no glyph to take it from.
  EXPECT_FLOAT_EQ(layout.CaretAt(0).height, 12.5f);
}

}  // namespace
}  // namespace qm::ui
