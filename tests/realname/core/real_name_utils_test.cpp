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
