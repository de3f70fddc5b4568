#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/device_files.h"
#include "service_core/core/language_id_transformer.h"
#include "service_core/core/md5.h"
#include "service_core/core/time_util.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Core {
namespace {

using Libs::TimeUnit;
using Libs::TimeUtil;
using qm::DateTime;
using qm::TimeSpan;

// A zone with summer time: +2 h from April to September, +1 h otherwise (by UTC month).
class SummerTimeClock : public qm::Clock {
 public:
  Duration SinceStart() const override { return inner_.SinceStart(); }
  UtcTime UtcNow() const override { return inner_.UtcNow(); }
  std::chrono::minutes LocalOffset(UtcTime at) const override {
    const auto month =
        unsigned(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(at)).month());
    return std::chrono::minutes(month >= 4 && month <= 9 ? 120 : 60);
  }
  TimerId Schedule(Duration delay, std::function<void()> callback) override {
    return inner_.Schedule(delay, std::move(callback));
  }
  bool Cancel(TimerId id) override { return inner_.Cancel(id); }

 private:
  qm::SteppedClock inner_;
};

TEST(TimeUtilTest, UnixUsesTheOffsetInForceAtTheConvertedTime) {
  qm::testing::TempFolder folder;
  qm::Runtime runtime({.deviceFolder = folder.Path()});
  runtime.Set<qm::Clock>(std::make_unique<SummerTimeClock>());
  // 2026-07-01 12:00 local is 10:00 UTC in summer, not 11:00 as the 1970 offset would say.
  const DateTime summer(2026, 7, 1, 12, 0, 0);
  EXPECT_EQ(TimeUtil::Unix(summer),
            DateTime(2026, 7, 1, 10, 0, 0, 0, qm::DateTimeKind::Utc).ToUnixSeconds());
  const DateTime winter(2026, 1, 1, 12, 0, 0);
  EXPECT_EQ(TimeUtil::Unix(winter),
            DateTime(2026, 1, 1, 11, 0, 0, 0, qm::DateTimeKind::Utc).ToUnixSeconds());
  const auto back = TimeUtil::ToDateTime(TimeUtil::Unix(summer));
  EXPECT_EQ(back.Ticks(), summer.Ticks());
  EXPECT_EQ(back.Kind(), qm::DateTimeKind::Local);
  // Seconds past the last representable date throw rather than overflow.
  EXPECT_THROW(TimeUtil::ToDateTime(INT64_MAX / 1000), qm::ArgumentError);
}

TEST(TimeUtilTest, DayNumbersNightAndDayBounds) {
  qm::testing::TestRuntime runtime;
  EXPECT_EQ(TimeUtil::Add2000_01_01Day(31), DateTime(2000, 2, 1));
  EXPECT_EQ(TimeUtil::Subtract2000_01_01Day(DateTime(2000, 2, 1, 23, 59, 0)), 31);
  EXPECT_EQ(TimeUtil::Subtract2000_01_01Day(DateTime(1999, 12, 31, 12, 0, 0)), 0);  // toward 0
  EXPECT_EQ(TimeUtil::Subtract2000_01_01Day(std::int64_t{946684800} + 86400), 1);
  EXPECT_TRUE(TimeUtil::AtNight(DateTime(2026, 1, 1, 22, 0, 0)));
  EXPECT_TRUE(TimeUtil::AtNight(DateTime(2026, 1, 1, 7, 59, 0)));
  EXPECT_FALSE(TimeUtil::AtNight(DateTime(2026, 1, 1, 8, 0, 0)));
  EXPECT_FALSE(TimeUtil::AtNight(DateTime(2026, 1, 1, 21, 59, 0)));
  const DateTime at(2026, 3, 4, 15, 16, 17);
  EXPECT_EQ(TimeUtil::StartOfDay(at), DateTime(2026, 3, 4));
  EXPECT_EQ(TimeUtil::EndOfDay(at).Ticks(), DateTime(2026, 3, 5).Ticks() - 1);
}

TEST(TimeUtilTest, DurationTexts) {
  const std::pair<std::int64_t, const char*> units[] = {{0, "0分钟"},   {-5, "0分钟"},
                                                        {30, "1分钟"},  {7200, "2小时"},
                                                        {90000, "1日"}, {159 * 60, "2小时"}};
  for (const auto& [seconds, text] : units) {
    EXPECT_EQ(TimeUtil::GetTimeMaxUnitFromDay2MinuteStr(seconds), text) << seconds;
  }
  EXPECT_EQ(TimeUtil::GetTimeMaxUnitFromDay2Minute(TimeSpan::FromParts(1, 20, 0, 0)),
            (Libs::TimeAmount{TimeUnit::Day, 1}));
  EXPECT_EQ(TimeUtil::GetUnitStr({TimeUnit::Week, 2}), "2周");
  EXPECT_EQ(TimeUtil::GetUnitStr({TimeUnit::Millsecond, 5}), "5毫秒");

  const std::pair<TimeSpan, const char*> readable[] = {
      {TimeSpan::FromParts(0, 1, 5, 40), "1小时6分钟"},
      {TimeSpan::FromParts(0, 0, 0, 95), "2分钟"},
      {TimeSpan::FromParts(0, 0, 0, 65), "1分钟"},
      {TimeSpan::FromParts(0, 0, 0, 45), "45秒"},
      {TimeSpan::FromParts(1, 0, 0, 40), "1天"},
      {TimeSpan::FromParts(0, 0, 59, 59), "60分钟"},
  };
  for (const auto& [span, text] : readable)
    EXPECT_EQ(TimeUtil::ToReadableString(span), text);
  EXPECT_EQ(TimeUtil::ToReadableAgeString(TimeSpan::FromDays(365.25 * 17.6)), "18");
  EXPECT_EQ(TimeUtil::ToReadableAgeString(TimeSpan::FromDays(365.25 * 17.4)), "17");
}

TEST(Md5Test, PassesHexAndBase64) {
  EXPECT_EQ(MD5::GetHashFromString("abc", 1), "900150983cd24fb0d6963f7d28e17f72");
  // The second pass hashes the 16 bytes of the first digest.
  const std::vector<std::uint8_t> first = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                           0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(MD5::GetHashFromString("abc", 2), MD5::GetHashFromBytes(first, 1));
  EXPECT_EQ(MD5::GetHashFromString("abc", 0), "00000000000000000000000000616263");
  EXPECT_EQ(MD5::GetBase64HashFromString("abc", 1, 2), "kAFQmDzST7DWlj99KOF/cg");
  EXPECT_EQ(MD5::GetBase64HashFromString("abc", 1, 0), "kAFQmDzST7DWlj99KOF/cg==");
  EXPECT_THROW(MD5::GetBase64HashFromString("abc", 1, 25), qm::ArgumentError);
}

TEST(Md5Test, FilesByDevicePath) {
  qm::testing::TestRuntime runtime;
  const auto path = qm::files::DeviceFiles::Current().FilesPath() + "/f.txt";
  EXPECT_EQ(MD5::GetHashFromFile(path, 1), "");
  const auto host = qm::files::DeviceFiles::Current().ToHost(path);
  std::filesystem::create_directories(host.parent_path());
  qm::files::ReplaceFile(host, std::string_view("abc"));
  EXPECT_EQ(MD5::GetHashFromFile(path, 1), MD5::GetHashFromString("abc", 1));
  EXPECT_EQ(MD5::GetHashFromFile(path, 3), MD5::GetHashFromString("abc", 3));
  EXPECT_EQ(MD5::GetHashFromFile(path, 0), MD5::GetHashFromString("abc", 0));
}

TEST(LanguageIdTest, Tables) {
  using Libs::Localization::ClientLanguage;
  using Libs::Localization::LanguageIdTransformer;
  EXPECT_EQ(LanguageIdTransformer::ClientLanguageToLanguageId(ClientLanguage::Chinese), "zh-Hans");
  EXPECT_EQ(LanguageIdTransformer::ClientLanguageToLanguageId(ClientLanguage::FarsiIran), "fa-IR");
  EXPECT_EQ(LanguageIdTransformer::ClientLanguageToLanguageId(ClientLanguage::Thai), "th");
  EXPECT_FALSE(LanguageIdTransformer::ClientLanguageToLanguageId(ClientLanguage(17)));
  EXPECT_EQ(LanguageIdTransformer::SystemLanguageId(qm::engine::SystemLanguage::SerboCroatian),
            "sh");
  EXPECT_EQ(LanguageIdTransformer::SystemLanguageId(qm::engine::SystemLanguage::ChineseSimplified),
            "zh-CHS");
}

}  // namespace
}  // namespace Quillmarsh::Services::Core
