#pragma once

// Date and duration helpers of the SDK: Unix seconds of local wall-clock times, day numbers since
// 2000-01-01, night hours, and short Chinese duration texts. "Local" is the device's zone at the
// runtime clock, with the offset in force at the time converted. Any thread.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/text/enum_names.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"

namespace Quillmarsh::Services::Core::Libs {

enum class TimeUnit : std::int32_t {
  Invalid = 0,
  Millsecond = 1,
  Second = 2,
  Minute = 3,
  Hour = 4,
  Day = 5,
  Week = 6,
  Month = 7,
  Year = 8,
};
QM_ENUM_NAMES(TimeUnit, Invalid, Millsecond, Second, Minute, Hour, Day, Week, Month, Year)

using TimeAmount = std::pair<TimeUnit, std::int32_t>;

class TimeUtil {
 public:
  static qm::DateTime startDay();   // 2000-01-01 00:00, no zone
  static qm::DateTime _19700101();  // 1970-01-01 00:00 UTC

  // Whole seconds, truncated toward zero, from the epoch to `dateTime` read as local time.
  static std::int64_t Unix(const qm::DateTime& dateTime);
  // The local time of that Unix time; the inverse of `Unix`.
  static qm::DateTime ToDateTime(std::int64_t unixSeconds);

  static qm::DateTime Add2000_01_01Day(std::int32_t dayIndex);
  static std::int32_t Subtract2000_01_01Day(const qm::DateTime& dateTime);
  static std::int32_t Subtract2000_01_01Day(std::int64_t unixSeconds);

  // 22:00 to 07:59.
  static bool AtNight(const qm::DateTime& dateTime);

  // The largest of day, hour and minute with a non-zero part; under a minute counts as one
  // minute; (Invalid, 0) for a span that is not positive.
  static TimeAmount GetTimeMaxUnitFromDay2Minute(std::int64_t resetSeconds);
  static TimeAmount GetTimeMaxUnitFromDay2Minute(qm::TimeSpan timeSpan);
  static std::string GetTimeMaxUnitFromDay2MinuteStr(std::int64_t resetSeconds);
  // "2小时", "1日"; Invalid reads as minutes.
  static std::string GetUnitStr(TimeAmount amount);

  // Years of the span's whole days, rounded to the nearest: a display text, not an age rule.
  static std::string ToReadableAgeString(qm::TimeSpan span);
  // "1小时6分钟", "45秒".
  static std::string ToReadableString(qm::TimeSpan span);

  static qm::DateTime StartOfDay(const qm::DateTime& dateTime);
  // 23:59:59.9999999 of the same date.
  static qm::DateTime EndOfDay(const qm::DateTime& dateTime);
};

}  // namespace Quillmarsh::Services::Core::Libs
