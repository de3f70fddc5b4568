#include "platform/ui/theme.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/errors.h"
#include "support/test_runtime.h"

namespace qm::ui {
namespace {

TEST(ThemeTest, AColourIsReadOnlyFromAColourValue) {
  testing::TempFolder folder;
  const auto file = folder / "theme.xml";
  std::ofstream(file) << "<theme>\n  <color name=\"text\" value=\"#102030\"/>\n</theme>\n";
  auto theme = Theme::Load(file);
  const auto text = theme.GetColor("text");
  EXPECT_EQ(text, *Color::Parse("#102030"));

  theme.Set("color.soft", "soft");
  EXPECT_THROW(theme.GetColor("soft"), ArgumentError);
  EXPECT_THROW(theme.GetColor("none"), MissingObjectError);
  EXPECT_THROW(Theme::Load(folder / "missing.xml"), ArgumentError);
}

}  // namespace
}  // namespace qm::ui
