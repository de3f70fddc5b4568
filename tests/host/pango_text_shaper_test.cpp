/*
 * Lays out short texts with the Pango shaper and checks the geometry that comes back: lines, glyph
 * boxes, carets and hits. A test makes a run, may change its wrapping or alignment, and passes it
 * to Layout with the width and height of the box. Positions are compared with a tolerance, since
 * they depend on the metrics of the font.
 */
#include "host/pango_text_shaper.h"

#include <gtest/gtest.h>

#include "platform/ui/rich_text.h"

namespace qm::host {
namespace {

ui::TextRun MakeRun(std::string text, float size = 20) {
  ui::TextRun run;
  run.text = std::move(text);
  run.fontSize = size;
  return run;
}

TEST(PangoTextShaperTest, FontsCoverChineseVietnameseAndEnglish) {
  PangoTextShaper shaper;
  EXPECT_TRUE(shaper.Covers("用户协议与隐私政策，登录"));
  EXPECT_TRUE(shaper.Covers("Đăng nhập bằng tài khoản của bạn, Tiếng Việt"));
  EXPECT_TRUE(shaper.Covers("Sign in with your account"));
}

TEST(PangoTextShaperTest, ChineseWrapsWithoutBlanksInsideTheWidth) {
  PangoTextShaper shaper;
  const auto run = MakeRun("请阅读并同意用户协议和隐私政策后继续游戏");
  const auto layout = shaper.Layout(run, 120, 400);
  // At size 20 the 20 characters need about 400 units in one row, more than three times the width
  // of 120.
  EXPECT_GE(layout.lines.size(), 3u);
  EXPECT_LE(layout.width, 120.5f);
  // One box per character (no blanks here), each inside the box's width.
  EXPECT_EQ(layout.glyphs.size(), 20u);
  for (const auto& glyph : layout.glyphs) {
    EXPECT_GE(glyph.box.x, -0.5f);
    EXPECT_LE(glyph.box.Right(), 120.5f);
  }
}

TEST(PangoTextShaperTest, GlyphBoxesHitTheirCharactersAndSkipBlanks) {
  PangoTextShaper shaper;
  auto run = MakeRun("");
  ui::ParseRichText("Đọc <link=terms>điều khoản</link> nhé", run);
  const auto layout = shaper.Layout(run, 400, 40);
  for (const auto& glyph : layout.glyphs)
    EXPECT_NE(run.text[glyph.byteOffset], ' ');
  const auto& link = run.links.at(0);
  const ui::GlyphBox* inside = nullptr;
  for (const auto& glyph : layout.glyphs) {
    // The first box past the link's first character. Its centre is tested below, because a point
    // on an edge could fall to a neighbour.
    if (!inside && glyph.byteOffset > link.begin) inside = &glyph;
  }
  ASSERT_NE(inside, nullptr);
  const ui::Point centre{inside->box.x + inside->box.width / 2,
                         inside->box.y + inside->box.height / 2};
  const auto* hit = layout.GlyphAt(centre);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->byteOffset, inside->byteOffset);
  EXPECT_LT(hit->byteOffset, link.end);
}

TEST(PangoTextShaperTest, AlignmentPlacesUnwrappedAndWrappedText) {
  PangoTextShaper shaper;
  auto run = MakeRun("OK");
  run.wrap = false;
  run.horizontal = ui::HorizontalAlign::Right;
  run.vertical = ui::VerticalAlign::Bottom;
  auto layout = shaper.Layout(run, 200, 100);
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_NEAR(layout.glyphs[1].box.Right(), 200, 2);
  EXPECT_NEAR(layout.lines[0].top + layout.lines[0].height, 100, 1);
  // The vertical alignment stays at the bottom. With wrapping on, the text must still be centred
  // in the whole width of 200, so its outer edges have their middle at 100.
  run.horizontal = ui::HorizontalAlign::Center;
  run.wrap = true;
  layout = shaper.Layout(run, 200, 100);
  const float middle = (layout.glyphs[0].box.x + layout.glyphs[1].box.Right()) / 2;
  EXPECT_NEAR(middle, 100, 1);
}

TEST(PangoTextShaperTest, CaretsAdvanceThroughTheText) {
  PangoTextShaper shaper;
  // Carets are addressed by byte: the Chinese character takes three bytes in UTF-8, so it starts
  // at 2 and the caret after it is at 5, the text's size.
  const auto run = MakeRun("ab中");
  const auto layout = shaper.Layout(run, 300, 40);
  EXPECT_LT(layout.CaretAt(0).x, layout.CaretAt(1).x);
  EXPECT_LT(layout.CaretAt(2).x, layout.CaretAt(run.text.size()).x);
  EXPECT_NEAR(layout.CaretAt(run.text.size()).x, layout.width, 1);
}

}  // namespace
}  // namespace qm::host
