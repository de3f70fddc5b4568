#include "realname/core/real_name_utils.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"

namespace {

using Quillmarsh::RealName::Utils::RealNameUtils;

qm::TimeSpan Hours(int hours) {
  return qm::TimeSpan::FromParts(0, hours, 0, 0);
}

std::int64_t Unix(int y, int m, int d, int offsetHours) {
  return qm::DateTimeOffset(y, m, d, 0, 0, 0, Hours(offsetHours)).ToUnixSeconds();
}

TEST(RealNameUtilsTest, AgeTurnsOnTheBirthdayInTheGivenOffset) {
  qm::testing::TestRuntime runtime;
  const auto born = Unix(2008, 2, 29, 8);
  // 28 February 2026 00:00 in UTC+8 is still the 27th in UTC.
  const qm::DateTimeOffset feb28(2026, 2, 27, 16, 0, 0, Hours(0));
  EXPECT_EQ(RealNameUtils::GetAgeByUnixSeconds(born, feb28, Hours(8)), 18);
  EXPECT_EQ(RealNameUtils::GetAgeByUnixSeconds(born, feb28.AddSeconds(-1), Hours(8)), 17);
  const auto birthday = Unix(2010, 6, 1, 8);
  const qm::DateTimeOffset eve(2028, 5, 31, 23, 59, 59, Hours(8));
  EXPECT_EQ(RealNameUtils::GetAgeByUnixSeconds(birthday, eve, Hours(8)), 17);
  EXPECT_EQ(RealNameUtils::GetAgeByUnixSeconds(birthday, eve.AddSeconds(1), Hours(8)), 18);
  EXPECT_EQ(RealNameUtils::GetAgeByUnixSeconds(-1, eve, Hours(8)), 0);
}

TEST(RealNameUtilsTest, ExpiryWeekendAndHourWindowInChinaTime) {
  qm::testing::TestRuntime runtime;
  const qm::DateTimeOffset t(2026, 3, 5, 10, 0, 0, Hours(0));
  EXPECT_TRUE(RealNameUtils::IsExpired(t.AddTicks(1), t, 0));
  EXPECT_FALSE(RealNameUtils::IsExpired(t.AddDays(7), t, 7));
  EXPECT_TRUE(RealNameUtils::IsExpired(t.AddDays(7).AddSeconds(1), t, 7));
  // A kept time at the end of year 9999 is not expired, and the test answers.
  const qm::DateTimeOffset last(9999, 12, 31, 12, 0, 0, Hours(0));
  EXPECT_FALSE(RealNameUtils::IsExpired(t, last, 7));
  EXPECT_TRUE(RealNameUtils::IsExpired(last, t, 7));

  // Thursday 16:00 UTC is Friday 00:00 in China; Sunday 16:00 UTC is Monday there.
  EXPECT_TRUE(RealNameUtils::IsWeekendInChina(qm::DateTimeOffset(2026, 3, 5, 16, 0, 0, Hours(0))));
  EXPECT_FALSE(
      RealNameUtils::IsWeekendInChina(qm::DateTimeOffset(2026, 3, 5, 15, 59, 59, Hours(0))));
  EXPECT_FALSE(RealNameUtils::IsWeekendInChina(qm::DateTimeOffset(2026, 3, 8, 16, 0, 0, Hours(0))));

  const qm::DateTimeOffset lastSecond(2026, 3, 6, 20, 59, 59, Hours(8));
  EXPECT_TRUE(RealNameUtils::IsInTimeRangeChinaLocal(lastSecond, 20, 21));
  EXPECT_FALSE(RealNameUtils::IsInTimeRangeChinaLocal(lastSecond.AddSeconds(1), 20, 21));
  // The same instant shown in UTC+7 still counts by the China hour.
  EXPECT_TRUE(RealNameUtils::IsInTimeRangeChinaLocal(lastSecond.ToOffset(Hours(7)), 20, 21));
}

}  // namespace

namespace {

// Dates and ages of any stored time, also one whose date at the offset is past year 9999 or
// before year 1, answer instead of throwing; inside the range they agree with the date-time.
TEST(RealNameUtilsTest, DatesAndAgesAnswerForEveryStoredTime) {
  qm::testing::TestRuntime runtime;
  for (const std::int64_t s :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{951782400}, std::int64_t{951868799},
        std::int64_t{4102444800}, std::int64_t{-62135596800}, std::int64_t{253402300799},
        std::int64_t{1772000000}, std::int64_t{-30610224000}, std::int64_t{13569465600}}) {
    for (int hours = -14; hours <= 14; hours += 7) {
      const auto date = RealNameUtils::DateAt(s, Hours(hours));
      try {
        const auto shown = qm::DateTimeOffset::FromUnixSeconds(s).ToOffset(Hours(hours));
        EXPECT_EQ(date, (RealNameUtils::CalendarDate{shown.Year(), shown.Month(), shown.Day()}))
            << s << " at " << hours;
      } catch (const std::exception&) {
        // Past the range of a date-time: the next or the previous day of its edge.
        EXPECT_TRUE(date.year == 10000 || date.year == 0) << s << " at " << hours;
      }
    }
  }
  EXPECT_EQ(RealNameUtils::DateAt(253402300799, Hours(8)),
            (RealNameUtils::CalendarDate{10000, 1, 1}));
  // The ends of the 64-bit range give some date, without overflow.
  EXPECT_GT(RealNameUtils::DateAt(INT64_MAX, Hours(14)).year, 10000);
  EXPECT_LT(RealNameUtils::DateAt(INT64_MIN, Hours(-14)).year, 0);

  const qm::DateTimeOffset now(2026, 3, 10, 12, 0, 0, Hours(8));
  // The last hours of year 9999 in UTC are year 10000 in UTC+8: a birth after now.
  for (const std::int64_t birth :
       {std::int64_t{253402300799}, std::int64_t{253402272000}, INT64_MAX}) {
    EXPECT_LT(RealNameUtils::GetAgeByUnixSeconds(birth, now, Hours(8)), 0) << birth;
    EXPECT_EQ(RealNameUtils::WholeYears(birth, now.ToUnixSeconds(), Hours(8)), 0u) << birth;
  }
  EXPECT_EQ(RealNameUtils::WholeYears(Unix(2008, 3, 10, 8), now.ToUnixSeconds(), Hours(8)), 18u);
  EXPECT_EQ(RealNameUtils::WholeYears(Unix(2008, 3, 11, 8), now.ToUnixSeconds(), Hours(8)), 17u);
}

}  // namespace
