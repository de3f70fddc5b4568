#include "realname/core/real_name_utils.h"

namespace Quillmarsh::RealName::Utils {

int RealNameUtils::GetAgeByUnixSeconds(std::int64_t unixSeconds, const qm::DateTimeOffset& now,
                                       qm::TimeSpan timeZoneOffset) {
  if (unixSeconds < 0) return 0;
  const auto n = now.ToOffset(timeZoneOffset);
  const auto b = qm::DateTimeOffset::FromUnixSeconds(unixSeconds).ToOffset(timeZoneOffset);
  int age = n.Year() - b.Year();
  // AddYears clamps 29 February to 28 February.
  if (n.Date() < b.Date().AddYears(age)) --age;
  return age;
}

bool RealNameUtils::IsExpired(const qm::DateTimeOffset& now, const qm::DateTimeOffset& detectTime,
                              int expireDays) {
  return now > detectTime.AddDays(expireDays);
}

bool RealNameUtils::IsWeekendInChina(const qm::DateTimeOffset& dateTimeOffset) {
  const auto day = dateTimeOffset.ToOffset(ChinaOffset()).DayOfWeek();
  return day == qm::DayOfWeek::Friday || day == qm::DayOfWeek::Saturday ||
         day == qm::DayOfWeek::Sunday;
}

bool RealNameUtils::IsInTimeRangeChinaLocal(const qm::DateTimeOffset& dateTimeOffset, int startHour,
                                            int endHour) {
  const int hour = dateTimeOffset.ToOffset(ChinaOffset()).Hour();
  return hour >= startHour && hour < endHour;
}

}  // namespace Quillmarsh::RealName::Utils
