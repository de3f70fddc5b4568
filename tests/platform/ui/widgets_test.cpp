#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

namespace qm::ui {
namespace {

using WidgetsTest = UiTest;

TEST_F(WidgetsTest, DropdownOpensBelowItselfAndAClickChoosesAnItem) {
  auto& root = Fixture();
  runtime.Frame();
  auto& language = Find(root, "Card/Language");
  auto& dropdown = *language.GetComponent<Dropdown>();
  EXPECT_EQ(Get<Text>(root, "Card/Language/Label").GetText(), "简体中文");
  Click(language);
  ASSERT_TRUE(dropdown.IsExpanded());
  auto* content = dropdown.List()->Find("Viewport/Content");
  ASSERT_NE(content, nullptr);
  // The template item stays first and inactive; one clone per option follows.
  ASSERT_EQ(content->ChildCount(), 4u);
  EXPECT_FALSE(content->Child(0).ActiveSelf());
  UiSystem::Current().UpdateLayout();
  const auto list = RectOf(*dropdown.List())->ScreenRect();
  const auto first = RectOf(content->Child(1))->ScreenRect();
  const auto own = RectOf(language)->ScreenRect();
  EXPECT_GE(list.y, own.Bottom());
  EXPECT_NEAR(first.y, list.y + 2.7f, 3);  // just inside the viewport's inset
  int changes = 0;
  auto token = dropdown.OnValueChanged().AddListener([&](int value) { changes += value; });
  Click(content->Child(3));
  EXPECT_EQ(dropdown.Value(), 2);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Get<Text>(root, "Card/Language/Label").GetText(), "Tiếng Việt");
  runtime.Frame();
  EXPECT_FALSE(dropdown.IsExpanded());
}

}  // namespace
}  // namespace qm::ui
