#pragma once

// Date rules that several regional policies share: age in whole years, expiry by days, the China
// weekend and the China hour window. Pure functions; any thread. The China rules read the time in
// UTC+8 whatever offset it carries.

#include <cstdint>

#include "platform/time/date_time.h"

namespace Quillmarsh::RealName::Utils {

class RealNameUtils {
 public:
  // Whole years between the birth (Unix seconds) and `now`, both shown at `timeZoneOffset`.
  // A birth before 1970 gives 0; 29 February counts as reached on 28 February.
  static int GetAgeByUnixSeconds(std::int64_t unixSeconds, const qm::DateTimeOffset& now,
                                 qm::TimeSpan timeZoneOffset);
  // `now` is strictly later than `detectTime` plus `expireDays` days.
  static bool IsExpired(const qm::DateTimeOffset& now, const qm::DateTimeOffset& detectTime,
                        int expireDays);
  // Friday, Saturday or Sunday in China.
  static bool IsWeekendInChina(const qm::DateTimeOffset& dateTimeOffset);
  // startHour <= hour in China < endHour.
  static bool IsInTimeRangeChinaLocal(const qm::DateTimeOffset& dateTimeOffset, int startHour,
                                      int endHour);

  // A calendar date of the proleptic Gregorian calendar, of any year.
  struct CalendarDate {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const CalendarDate&) const = default;
  };
  // The date of the instant `unixSeconds` shown at `offset`. Defined for every 64-bit value, also
  // beyond the years 1 to 9999 that a date-time holds, so that a rule on a stored time answers.
  static CalendarDate DateAt(std::int64_t unixSeconds, qm::TimeSpan offset);
  // Whole years from a birth to `now`, both shown at `offset`: the difference of the years, less
  // one before the birth's month and day. A birth after `now` gives 0.
  static std::uint32_t WholeYears(std::int64_t birthUnixSeconds, std::int64_t nowUnixSeconds,
                                  qm::TimeSpan offset);

  static qm::TimeSpan ChinaOffset() { return qm::TimeSpan::FromParts(0, 8, 0, 0); }
  static qm::TimeSpan VietnamOffset() { return qm::TimeSpan::FromParts(0, 7, 0, 0); }
};

}  // namespace Quillmarsh::RealName::Utils
