/*
 * Pins how culture names are read and normalised, and how the device culture is set and started.
 * One table goes through CultureInfo::Find, then a single DeviceCulture takes a chain of setters
 * whose later results rest on the earlier calls. The last test builds a fresh runtime under
 * changed LC_ALL values and reads the culture that runtime exposes.
 */
#include "platform/text/culture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/errors.h"
#include "support/test_runtime.h"

namespace qm::text {
namespace {

TEST(Culture, NamesAndSpecificCultures) {
  struct Case {
    const char* name;
    const char* normalised;
    bool neutral;
    const char* language;
    const char* region;
    const char* decimalSeparator;
  };
  const Case cases[] = {
      {"en", "en", true, "en", "", "."},
      {"zh-Hans", "zh-Hans", true, "zh", "", "."},
      {"ZH_hans_cn", "zh-Hans-CN", false, "zh", "CN", "."},
      {"fa-IR", "fa-IR", false, "fa", "IR", "\u066B"},
      {"ar-EG", "ar-EG", false, "ar", "EG", "\u066B"},
      {"vi-VN", "vi-VN", false, "vi", "VN", ","},
      {"pt-BR", "pt-BR", false, "pt", "BR", ","},
      {"es-419", "es-419", false, "es", "419", ","},
      {"", "", true, "iv", "", "."},
  };
  for (const auto& c : cases) {
    const auto culture = CultureInfo::Find(c.name);
    // Stops the test here on a miss, because the lines below dereference the result.
    ASSERT_TRUE(culture) << c.name;
    EXPECT_EQ(culture->Name(), c.normalised);
    EXPECT_EQ(culture->IsNeutral(), c.neutral) << c.name;
    EXPECT_EQ(culture->TwoLetterLanguage(), c.language);
    EXPECT_EQ(culture->Region(), c.region);
    EXPECT_EQ(culture->Numbers().decimalSeparator, c.decimalSeparator) << c.name;
  }
  // Among the faults are a one-letter language, an empty middle part, a stray sign, digits as the
  // language and an empty first part.
  for (const char* bad : {"e", "english-language", "zh--CN", "en-US!", "12-US", "-en"}) {
    EXPECT_FALSE(CultureInfo::Find(bad)) << bad;
  }
  // WithRegion only fills a gap: "zh-Hans" gains CN, while "fa-IR" keeps its own region.
  EXPECT_EQ(CultureInfo::Find("zh-Hans")->WithRegion("CN").Name(), "zh-Hans-CN");
  EXPECT_EQ(CultureInfo::Find("fa-IR")->WithRegion("CN").Name(), "fa-IR");
}

TEST(Culture, DeviceLanguageAndRegion) {
  DeviceCulture device("zh-CN");
  EXPECT_EQ(device.Culture().Name(), "zh-CN");
  EXPECT_EQ(device.TwoLetterLanguage(), "zh");
  EXPECT_EQ(device.Region(), "CN");
  // A neutral culture borrows the device region, here CN; one that already has a region comes back
  // unchanged.
  EXPECT_EQ(device.Specific(*CultureInfo::Find("zh-Hans")).Name(), "zh-Hans-CN");
  EXPECT_EQ(device.Specific(*CultureInfo::Find("ar-EG")).Name(), "ar-EG");
  device.Set("vi");  // keeps the region
  EXPECT_EQ(device.Culture().Name(), "vi-CN");
  device.SetRegion("vn");
  EXPECT_EQ(device.Region(), "VN");
  device.SetUiCulture("en-GB");
  EXPECT_EQ(device.UiCulture().Name(), "en-GB");
  EXPECT_THROW(device.Set("not a tag"), ArgumentError);
  EXPECT_THROW(device.SetRegion("Vietnam"), ArgumentError);
}

TEST(Culture, DeviceCultureFromTheEnvironment) {
  const char* saved = std::getenv("LC_ALL");
  // Copied at once, since setenv may invalidate the pointer from getenv. Afterwards the pointer
  // serves only as a null test.
  const std::string kept = saved ? saved : "";
  ::setenv("LC_ALL", "vi_VN.UTF-8", 1);
  {
    // Built after setenv and destroyed with the block, so the second block's runtime picks up the
    // new value.
    testing::TestRuntime runtime;
    EXPECT_EQ(DeviceCulture::Current().Culture().Name(), "vi-VN");
    EXPECT_EQ(DeviceCulture::Current().Culture().Numbers().decimalSeparator, ",");
  }
  ::setenv("LC_ALL", "C", 1);
  {
    testing::TestRuntime runtime;
    // "C" names no language, so the fallback en-US applies.
    EXPECT_EQ(DeviceCulture::Current().Culture().Name(), "en-US");
  }
  // An unset variable must end up unset again, not set to an empty text.
  if (saved) {
    ::setenv("LC_ALL", kept.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace qm::text
