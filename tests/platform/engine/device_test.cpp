#include <gtest/gtest.h>

#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/localization.h"
#include "platform/engine/type_registry.h"
#include "support/engine_fixture.h"

namespace qm::engine {
namespace {

// Stands in for the UI's text widget.
struct FakeText : Component, LocalizedTextTarget {
  // The starting text differs from every translation, so a check on it can pass only after
  // ApplyLocalizedText has run.
  std::string text = "template text";
  void ApplyLocalizedText(const std::string& value) override { text = value; }
};

// `runtime` must be declared before `device`: members are initialized in that order, and the
// reference is taken from the runtime.
struct DeviceTest : ::testing::Test {
  testing::EngineRuntime runtime;
  DesktopDevicePort& device = runtime.Device();
};

TEST_F(DeviceTest, ADesktopPhoneIsAMobileAndroidInPortraitThatTurns) {
  EXPECT_TRUE(device.IsMobilePlatform());
  EXPECT_FALSE(device.IsEditor());
  EXPECT_EQ(device.PlatformName(), "Android");
  EXPECT_EQ(device.PackageId(), "com.quillmarsh.sample");
  EXPECT_EQ(device.AppVersion(), "1.0.0");
  EXPECT_EQ(device.Orientation(), ScreenOrientation::Portrait);
  EXPECT_EQ(device.Screen(), (ScreenSize{1080, 1920}));
  // Turning the device swaps width and height, 1080 by 1920 becoming 1920 by 1080, and the safe
  // area follows as the full screen.
  device.SetOrientation(ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(device.Screen(), (ScreenSize{1920, 1080}));
  EXPECT_EQ(device.SafeArea(), (ScreenRect{0, 0, 1920, 1080}));
  device.SetScreen({1080, 1080});  // square counts as portrait
  EXPECT_EQ(device.Orientation(), ScreenOrientation::Portrait);
  device.SetPlatform(PlatformKind::IOS);
  EXPECT_EQ(device.PlatformName(), "iOS");
  device.OpenUrl("https://example.test/terms");
  EXPECT_EQ(device.OpenedUrls(), (std::vector<std::string>{"https://example.test/terms"}));
  EXPECT_FALSE(device.DeviceUniqueId().empty());
  // The 17 characters end with the "A" after the slash; what follows is not checked. The text
  // still says Android after the switch to iOS above, so SetPlatform does not change it.
  EXPECT_EQ(device.OperatingSystem().substr(0, 17), "Android OS 13 / A");
}

TEST_F(DeviceTest, SystemLanguagesHaveTheirFixedNumbersNamesAndCodes) {
  EXPECT_EQ(static_cast<int>(SystemLanguage::Chinese), 6);
  EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
  EXPECT_EQ(static_cast<int>(SystemLanguage::Unknown), 42);
  EXPECT_EQ(SystemLanguageName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
  // A value with no name is written as its number, and ParseSystemLanguage accepts numbers as well
  // as names, in any letter case.
  EXPECT_EQ(SystemLanguageName(static_cast<SystemLanguage>(77)), "77");
  EXPECT_EQ(ParseSystemLanguage("vietnamese"), SystemLanguage::Vietnamese);
  EXPECT_EQ(ParseSystemLanguage("10"), SystemLanguage::English);
  EXPECT_EQ(ParseSystemLanguage("Klingon"), std::nullopt);
  EXPECT_EQ(SystemLanguageCode(SystemLanguage::SerboCroatian), "sh");
  EXPECT_EQ(SystemLanguageCode(SystemLanguage::ChineseTraditional), "zh-CHT");
}

TEST_F(DeviceTest, LocalizationReadsTablesFollowsTheLanguageAndDrivesTermComponents) {
  auto& localization = Localization::Current();
  // Cells are separated by tabs, and the header gives each language's name with its code in
  // brackets. The second term has empty English and Vietnamese cells.
  localization.LoadTable(
      "Term\tChinese [zh-CN]\tEnglish [en]\tVietnamese [vi]\n"
      "# comment\n"
      "cloudsave/login\t登录\tSign in\tĐăng nhập\n"
      "cloudsave/multi\t第一行\\n第二行\t\t\n",
      "Terms.tsv");
  device.SetLanguage(SystemLanguage::Vietnamese);
  EXPECT_EQ(localization.CurrentLanguage(), "Vietnamese");  // follows the device until set
  EXPECT_EQ(localization.Translate("cloudsave/login"), "Đăng nhập");
  // The table holds a backslash and an n, which loading or translating turns into a real line
  // break.
  EXPECT_EQ(localization.Translate("cloudsave/multi", "Chinese"), "第一行\n第二行");
  // An empty cell counts as no translation, not as an empty text.
  EXPECT_EQ(localization.Translate("cloudsave/multi", "English"), std::nullopt);
  EXPECT_EQ(localization.FindLanguage("Chinese (Simplified)"), "Chinese");
  // No column has the code "en-US", so the region is dropped and "en" matches.
  EXPECT_EQ(localization.FindLanguage("en-US"), "English");
  EXPECT_FALSE(localization.HasLanguage("French"));

  RegisterEngineComponents(TypeRegistry::Current());
  auto& label = GameObject::Create("Label");
  auto& text = label.AddComponent<FakeText>();
  auto& term = label.GetOrAddComponent<TermComponent>();
  term.SetTerm("cloudsave/login");
  // SetTerm writes to the text component on the same object at once, without waiting for a
  // language change.
  EXPECT_EQ(text.text, "Đăng nhập");
  int notices = 0;
  auto subscription = localization.Localized.Subscribe([&] { ++notices; });
  // The language may be given by its code; success raises Localized once and refreshes the label.
  EXPECT_TRUE(localization.SetCurrentLanguage("en"));
  EXPECT_EQ(text.text, "Sign in");
  EXPECT_FALSE(localization.SetCurrentLanguage("French"));
  // Still one: the refused change to French raised nothing.
  EXPECT_EQ(notices, 1);
  term.SetTerm("cloudsave/missing");
  EXPECT_EQ(text.text, "Sign in");  // a missing term leaves the text

  EXPECT_THROW(localization.LoadTable("Term\tEnglish\nx\ta\tb\n", "Bad.tsv"), ArgumentError);
  try {
    localization.LoadTable("Term\tEnglish\nx\ta\tb\n", "Bad.tsv");
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Bad.tsv:2: 3 cells, but the header has 2");
  }
}

}  // namespace
}  // namespace qm::engine
