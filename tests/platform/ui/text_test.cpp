#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "ui_fixture.h"

namespace qm::ui {
namespace {

struct TextTest : UiTest {
  TextTest() {
    auto& root = engine::GameObject::Create("Canvas");
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
    auto& object = engine::GameObject::Create("Text", &root);
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetSizeDelta({200, 100});
    text = &object.AddComponent<Text>();
    text->SetFontSize(10);  // the fixed shaper: 5 wide, 12.5 high
  }
  Text* text;
};

TEST_F(TextTest, FourVerticesPerDrawnCharacterFromTheTopLeft) {
  text->SetText("a <b>b</b>\n中");
  const auto& mesh = text->Mesh();
  ASSERT_EQ(mesh.CurrentVertCount(), 12);  // a, b and 中: no blank, no tag
  UiVertex first;
  UiVertex third;
  mesh.PopulateUIVertex(first, 0);
  mesh.PopulateUIVertex(third, 2);
  // Local space, y up: the rectangle is centred, so its top left is (-100, 50).
  EXPECT_FLOAT_EQ(first.position.x, -100);
  EXPECT_FLOAT_EQ(first.position.y, 50);
  EXPECT_FLOAT_EQ(third.position.x, -95);
  EXPECT_FLOAT_EQ(third.position.y, 37.5f);
  UiVertex wide;
  mesh.PopulateUIVertex(wide, 10);  // the third corner of 中, on the second line, 10 wide
  EXPECT_FLOAT_EQ(wide.position.x, -90);
  EXPECT_FLOAT_EQ(wide.position.y, 25);
  text->SetSupportRichText(false);
  EXPECT_EQ(text->Mesh().CurrentVertCount(), 4 * 10);  // "a", "<b>b</b>" and 中 as written
}

// A subtype swaps the text while the base builds the mesh, as link widgets do.
struct RewritingText : Text {
  void OnPopulateMesh(VertexHelper& helper) override {
    const std::string original = text_;
    text_ = "<color=#4376e2>" + original + "</color>";
    Text::OnPopulateMesh(helper);
    text_ = original;
  }
};

TEST_F(TextTest, WhatASubtypesBuildSawIsWhatIsDrawn) {
  auto& object = engine::GameObject::Create("Link", &text->Owner());
  object.AddComponent<RectTransform>();
  auto& link = object.AddComponent<RewritingText>();
  link.SetText("Terms");
  EXPECT_EQ(link.GetText(), "Terms");
  EXPECT_EQ(link.Mesh().CurrentVertCount(), 20);
  ASSERT_EQ(link.DrawnRun().spans.size(), 1u);
  EXPECT_EQ(link.DrawnRun().spans[0].color, Color::Parse("#4376e2"));
}

TEST_F(TextTest, LinksAreFoundUnderTheirCharactersOnly) {
  text->SetText("Read <link=\"terms\">Terms</link> now");
  UiSystem::Current().UpdateLayout();
  const auto box = text->Rect().ScreenRect();
  // "Read " is 25 wide; "Terms" spans 25..50 on the first line (12.5 high).
  auto hit = text->FindLink({box.x + 30, box.y + 6});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id, "terms");
  EXPECT_EQ(hit->text, "Terms");
  EXPECT_FALSE(text->FindLink({box.x + 10, box.y + 6}));
  EXPECT_FALSE(text->FindLink({box.x + 30, box.y + 20}));
}

struct Shouting : TextPreprocessor {
  std::string PreprocessText(const std::string& text) override { return "<b>" + text + "!</b>"; }
};

TEST_F(TextTest, APreprocessorRewritesBeforeTagsAreRead) {
  text->SetPreprocessor(std::make_shared<Shouting>());
  text->SetText("hi");
  EXPECT_EQ(text->DrawnRun().text, "hi!");
  ASSERT_EQ(text->DrawnRun().spans.size(), 1u);
  EXPECT_TRUE(text->DrawnRun().spans[0].bold);
}

TEST_F(TextTest, AlignmentAndWrappingPlaceTheGlyphs) {
  text->SetText("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii");  // 220 wide unwrapped
  text->SetAlignment(TextAnchor::LowerRight);
  const auto& layout = text->DrawnLayout();
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_FLOAT_EQ(layout.lines[0].left + layout.lines[0].width, 200);
  EXPECT_FLOAT_EQ(layout.lines[1].left, 180);
  EXPECT_FLOAT_EQ(layout.lines[1].top + layout.lines[1].height, 100);
  EXPECT_FLOAT_EQ(text->PreferredWidth(), 220);
  EXPECT_FLOAT_EQ(text->PreferredHeight(), 25);
}

}  // namespace
}  // namespace qm::ui

namespace qm::ui {
namespace {

TEST_F(TextTest, TruncationDropsTheLinesThatDoNotFitWhole) {
  text->SetText("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine");  // 12.5 a line, 100 high
  EXPECT_EQ(text->DrawnLayout().lines.size(), 9u);
  text->SetVerticalOverflow(VerticalWrapMode::Truncate);
  EXPECT_EQ(text->DrawnLayout().lines.size(), 8u);
  EXPECT_EQ(text->DrawnRun().text.find("nine"), std::string::npos);
  EXPECT_EQ(text->GetText().substr(text->GetText().size() - 4), "nine");  // the text itself stays
}

}  // namespace
}  // namespace qm::ui
