#pragma once

// A signed length of time in 100 ns ticks, as dates and peers' durations count it. Any thread;
// values are immutable.

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class TimeSpan {
 public:
  static constexpr std::int64_t kTicksPerMillisecond = 10'000;
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
  // Days, hours, minutes, seconds and milliseconds added up; throws `ArgumentError` on overflow.
  static TimeSpan FromParts(std::int64_t days, std::int64_t hours, std::int64_t minutes,
                            std::int64_t seconds, std::int64_t milliseconds = 0);

  // Rounded to the nearest tick; throw `ArgumentError` when out of range or not a number.
  static TimeSpan FromDays(double days);
  static TimeSpan FromHours(double hours);
  static TimeSpan FromMinutes(double minutes);
  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMilliseconds(double milliseconds);
  // Truncated to whole ticks.
  static TimeSpan FromDuration(std::chrono::nanoseconds duration);

  static constexpr TimeSpan Zero() { return TimeSpan(0); }
  static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }
  static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }

  constexpr std::int64_t Ticks() const { return ticks_; }
  // Whole components, with the sign of the span.
  int Days() const { return static_cast<int>(ticks_ / kTicksPerDay); }
  int Hours() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
  int Minutes() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
  int Seconds() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
  int Milliseconds() const { return static_cast<int>(ticks_ / kTicksPerMillisecond % 1000); }

  double TotalHours() const { return static_cast<double>(ticks_) / kTicksPerHour; }
  double TotalSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }
  double TotalMilliseconds() const { return static_cast<double>(ticks_) / kTicksPerMillisecond; }

  TimeSpan Duration() const;  // absolute value; throws `ArgumentError` for MinValue
  // Throw `ArgumentError` on overflow.
  friend TimeSpan operator+(TimeSpan a, TimeSpan b);
  friend TimeSpan operator-(TimeSpan a, TimeSpan b);
  TimeSpan operator-() const;
  TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
  TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }

  friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

  // "[-][d.]hh:mm:ss[.fffffff]": "00:00:30", "1.02:03:04.5000000", "-00:00:01".
  std::string ToString() const;
  // The same form back ("d", "hh:mm", "hh:mm:ss", "d.hh:mm:ss.fffffff"); nothing when malformed.
  static std::optional<TimeSpan> Parse(std::string_view text);

 private:
  std::int64_t ticks_ = 0;
};

}  // namespace qm
