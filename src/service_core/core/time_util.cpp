/*
 * Converts between wall-clock times, Unix seconds and day numbers, and turns durations into short
 * Chinese texts. The day-number helpers share one base date. The countdown text is made in two
 * steps: one function picks the unit and amount, another attaches the unit's word.
 */
#include "service_core/core/time_util.h"

#include <cmath>

namespace Quillmarsh::Services::Core::Libs {

namespace {
constexpr std::int64_t kTicksPerSecond = 10'000'000;
}

qm::DateTime TimeUtil::startDay() {
  return qm::DateTime(2000, 1, 1);
}

qm::DateTime TimeUtil::_19700101() {
  return qm::DateTime::UnixEpoch();
}

// Only the ticks of dateTime count: its own kind is replaced by Local, so a UTC value passed in is
// shifted as if it were local time.
std::int64_t TimeUtil::Unix(const qm::DateTime& dateTime) {
  // The offset in force at that time, not the one of 1970: summer time and zones that changed
  // their offset since would be an hour or more off.
  const auto utc = qm::DateTime(dateTime.Ticks(), qm::DateTimeKind::Local).ToUniversalTime();
  return (utc.Ticks() - qm::DateTime::UnixEpoch().Ticks()) / kTicksPerSecond;
}

qm::DateTime TimeUtil::ToDateTime(std::int64_t unixSeconds) {
  // Seconds from a peer may lie past year 9999: the span throws instead of overflowing.
  return qm::DateTime::UnixEpoch().Add(qm::TimeSpan::FromParts(0, 0, 0, unixSeconds)).ToLocalTime();
}

qm::DateTime TimeUtil::Add2000_01_01Day(std::int32_t dayIndex) {
  return startDay().Add(qm::TimeSpan::FromParts(dayIndex, 0, 0, 0));
}

std::int32_t TimeUtil::Subtract2000_01_01Day(const qm::DateTime& dateTime) {
  return (dateTime - startDay()).Days();
}

std::int32_t TimeUtil::Subtract2000_01_01Day(std::int64_t unixSeconds) {
  // Going through local time makes the day number change at the device's midnight, not at UTC
  // midnight.
  return Subtract2000_01_01Day(ToDateTime(unixSeconds));
}

bool TimeUtil::AtNight(const qm::DateTime& dateTime) {
  // Night spans midnight, so either test is enough: hours 23 and 3 match, 8 does not.
  return dateTime.Hour() >= 22 || dateTime.Hour() < 8;
}

TimeAmount TimeUtil::GetTimeMaxUnitFromDay2Minute(std::int64_t resetSeconds) {
  return GetTimeMaxUnitFromDay2Minute(qm::TimeSpan::FromParts(0, 0, 0, resetSeconds));
}

TimeAmount TimeUtil::GetTimeMaxUnitFromDay2Minute(qm::TimeSpan timeSpan) {
  if (timeSpan.Ticks() <= 0) return {TimeUnit::Invalid, 0};
  // Smaller parts are dropped, not rounded: 90,000 seconds is 1 day and 1 hour and gives (Day, 1).
  if (timeSpan.Days() >= 1) return {TimeUnit::Day, timeSpan.Days()};
  if (timeSpan.Hours() >= 1) return {TimeUnit::Hour, timeSpan.Hours()};
  return {TimeUnit::Minute, timeSpan.Minutes() == 0 ? 1 : timeSpan.Minutes()};
}

std::string TimeUtil::GetTimeMaxUnitFromDay2MinuteStr(std::int64_t resetSeconds) {
  return GetUnitStr(GetTimeMaxUnitFromDay2Minute(resetSeconds));
}

std::string TimeUtil::GetUnitStr(TimeAmount amount) {
  const char* unit = "分钟";
  switch (amount.first) {
    case TimeUnit::Millsecond:
      unit = "毫秒";
      break;
    case TimeUnit::Second:
      unit = "秒";
      break;
    case TimeUnit::Hour:
      unit = "小时";
      break;
    case TimeUnit::Day:
      unit = "日";
      break;
    case TimeUnit::Week:
      unit = "周";
      break;
    case TimeUnit::Month:
      unit = "月";
      break;
    case TimeUnit::Year:
      unit = "年";
      break;
    case TimeUnit::Invalid:
    case TimeUnit::Minute:
      break;
  }
  return std::to_string(amount.second) + unit;
}

std::string TimeUtil::ToReadableAgeString(qm::TimeSpan span) {
  // For example, 730 days divided by 365.25 is about 1.999, which prints as 2.
  const double years = static_cast<double>(span.Days()) / 365.25;
  return std::to_string(static_cast<long long>(std::round(years)));
}

std::string TimeUtil::ToReadableString(qm::TimeSpan span) {
  // The smallest tick count has no positive counterpart in 64 bits, so the largest span stands in
  // for its magnitude.
  const auto magnitude = span.Ticks() == INT64_MIN ? qm::TimeSpan::MaxValue() : span.Duration();
  // Seconds are not shown beside larger units. More than 30 of them raise a non-zero minute part
  // by one: 1 hour, 5 minutes and 40 seconds reads "1小时6分钟".
  const bool addOne = span.Minutes() > 0 && span.Seconds() > 30;
  std::string text;
  if (magnitude.Days() > 0) text += std::to_string(span.Days()) + "天";
  if (magnitude.Hours() > 0) text += std::to_string(span.Hours()) + "小时";
  if (magnitude.Minutes() > 0) text += std::to_string(span.Minutes() + (addOne ? 1 : 0)) + "分钟";
  if (text.empty()) text = std::to_string(span.Seconds()) + "秒";
  return text;
}

qm::DateTime TimeUtil::StartOfDay(const qm::DateTime& dateTime) {
  return dateTime.Date();
}

qm::DateTime TimeUtil::EndOfDay(const qm::DateTime& dateTime) {
  return dateTime.Date().AddDays(1).AddTicks(-1);
}

}  // namespace Quillmarsh::Services::Core::Libs
