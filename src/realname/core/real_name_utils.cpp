/*
 * Does the calendar arithmetic behind the age, expiry and China-time rules. `DateAt` turns Unix
 * seconds into a civil date with integers alone, and both age functions subtract two such dates.
 * They differ on 29 February and on a birth after now, so they are not interchangeable.
 */
#include "realname/core/real_name_utils.h"

#include <cstdint>

namespace Quillmarsh::RealName::Utils {

RealNameUtils::CalendarDate RealNameUtils::DateAt(std::int64_t unixSeconds, qm::TimeSpan offset) {
  constexpr std::int64_t kDay = 86400;
  const std::int64_t offsetSeconds = offset.Ticks() / 10'000'000;
  std::int64_t shifted = 0;
  if (__builtin_add_overflow(unixSeconds, offsetSeconds, &shifted)) {
    // An overflowing sum is held at the nearest 64-bit limit, because signed overflow is
    // undefined.
    shifted = unixSeconds > 0 ? INT64_MAX : INT64_MIN;
  }
  // Days since 1970-01-01, floored, then the civil date of that day count.
  std::int64_t z = shifted / kDay - (shifted % kDay < 0 ? 1 : 0);
  // Moves day 0 to 1 March of year 0, so that a leap day comes last in its year. For 1970-01-01, z
  // is 719468, era 4, yoe 369, doy 306 and mp 10, which gives day 1, month 1 and year 369 + 1600 +
  // 1.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::uint32_t RealNameUtils::WholeYears(std::int64_t birthUnixSeconds, std::int64_t nowUnixSeconds,
                                        qm::TimeSpan offset) {
  if (birthUnixSeconds > nowUnixSeconds) return 0;
  const auto b = DateAt(birthUnixSeconds, offset);
  const auto n = DateAt(nowUnixSeconds, offset);
  std::int64_t age = n.year - b.year;
  // Someone born on 29 February 2008 is 17 on 28 February 2026 and 18 on 1 March.
  if (n.month < b.month || (n.month == b.month && n.day < b.day)) --age;
  if (age < 0) return 0;
  return age > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(age);
}

int RealNameUtils::GetAgeByUnixSeconds(std::int64_t unixSeconds, const qm::DateTimeOffset& now,
                                       qm::TimeSpan timeZoneOffset) {
  if (unixSeconds < 0) return 0;
  const auto n = DateAt(now.ToUnixSeconds(), timeZoneOffset);
  const auto b = DateAt(unixSeconds, timeZoneOffset);
  std::int64_t age = n.year - b.year;
  // 29 February is reached on 28 February of a year that has none.
  int birthDay = b.day;
  const std::int64_t year = n.year;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (b.month == 2 && b.day == 29 && !leap) birthDay = 28;
  if (n.month < b.month || (n.month == b.month && n.day < birthDay)) --age;
  // A birth after now gives a negative age, which for a far future year would not fit an int.
  return age < INT32_MIN ? INT32_MIN : static_cast<int>(age);
}

bool RealNameUtils::IsExpired(const qm::DateTimeOffset& now, const qm::DateTimeOffset& detectTime,
                              int expireDays) {
  // As a difference: a detect time in the last days of year 9999 has no date `expireDays` on.
  return (now - detectTime) > qm::TimeSpan::FromDays(expireDays);
}

bool RealNameUtils::IsWeekendInChina(const qm::DateTimeOffset& dateTimeOffset) {
  // Thursday 16:00 UTC is already Friday in China.
  const auto day = dateTimeOffset.ToOffset(ChinaOffset()).DayOfWeek();
  return day == qm::DayOfWeek::Friday || day == qm::DayOfWeek::Saturday ||
         day == qm::DayOfWeek::Sunday;
}

bool RealNameUtils::IsInTimeRangeChinaLocal(const qm::DateTimeOffset& dateTimeOffset, int startHour,
                                            int endHour) {
  const int hour = dateTimeOffset.ToOffset(ChinaOffset()).Hour();
  // A window across midnight, such as 22 to 2, matches no hour.
  return hour >= startHour && hour < endHour;
}

}  // namespace Quillmarsh::RealName::Utils
