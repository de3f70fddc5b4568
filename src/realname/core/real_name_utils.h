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

  static qm::TimeSpan ChinaOffset() { return qm::TimeSpan::FromParts(0, 8, 0, 0); }
  static qm::TimeSpan VietnamOffset() { return qm::TimeSpan::FromParts(0, 7, 0, 0); }
};

}  // namespace Quillmarsh::RealName::Utils
