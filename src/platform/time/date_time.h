#pragma once

// Calendar dates and instants as records, logs and servers carry them: 100 ns ticks since
// 0001-01-01 00:00, years 1 to 9999 of the proleptic Gregorian calendar.
//
// `DateTime` is a clock reading with a kind (UTC, local or unspecified); `DateTimeOffset` is a
// clock reading with its offset from UTC, so one instant. Both compare by instant (a `DateTime`
// by its ticks, whatever its kind). Operations that would leave years 1 to 9999 throw
// `ArgumentError`. "Now" always comes from the runtime's clock (`Clock::Current()`), so tests
// step it. Any thread; values are immutable.
//
// Text: ISO 8601 ("2026-03-01T08:30:00.1234567+08:00", "...Z") and the custom patterns of
// `Format`/`ParseExact` ("yyyy-MM-dd HH:mm:ss", "yyyyMMdd", "HH:mm:ss.fff zzz"), always with
// invariant (Gregorian, English) names.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/enum_names.h"
#include "platform/time/clock.h"
#include "platform/time/time_span.h"

namespace qm {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };
QM_ENUM_NAMES(DateTimeKind, Unspecified, Utc, Local)

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
QM_ENUM_NAMES(DayOfWeek, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday)

class DateTime {
 public:
  static constexpr std::int64_t kMaxTicks =
      3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

  // 0001-01-01 00:00, unspecified.
  constexpr DateTime() = default;
  // Throws `ArgumentError` when `ticks` is outside 0..kMaxTicks.
  explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  // Throws `ArgumentError` for a date or time that does not exist (2025-02-29, 24:00).
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
  // The same, or nothing for a date or time that does not exist.
  static std::optional<DateTime> TryMake(int year, int month, int day, int hour = 0, int minute = 0,
                                         int second = 0, int millisecond = 0,
                                         DateTimeKind kind = DateTimeKind::Unspecified);
  static std::optional<DateTime> TryFromTicks(std::int64_t ticks,
                                              DateTimeKind kind = DateTimeKind::Unspecified);

  static DateTime MinValue() { return DateTime(); }
  static DateTime MaxValue() { return DateTime(kMaxTicks); }
  static DateTime UnixEpoch() { return DateTime(kUnixEpochTicks, DateTimeKind::Utc); }

  // From the runtime's clock.
  static DateTime UtcNow();
  static DateTime Now();    // local
  static DateTime Today();  // local, at 00:00

  // A clock reading as UTC; nothing when it lies outside years 1 to 9999.
  static std::optional<DateTime> FromUtcTime(Clock::UtcTime time);
  // This instant (taken as UTC when unspecified) on the clock's time line; nothing outside the
  // range that `Clock::UtcTime` holds (about 1678 to 2262).
  std::optional<Clock::UtcTime> ToUtcTime() const;

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);  // throws `ArgumentError` for a bad month or year
  static bool IsValidDate(int year, int month, int day);

  std::int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }
  DateTime WithKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  int DayOfYear() const;
  qm::DayOfWeek DayOfWeek() const;
  DateTime Date() const;  // 00:00 of the same day, same kind

  // Throw `ArgumentError` beyond years 1 to 9999.
  DateTime Add(TimeSpan span) const;
  DateTime AddTicks(std::int64_t ticks) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMinutes(double minutes) const;
  DateTime AddHours(double hours) const;
  DateTime AddDays(double days) const;
  // Calendar months and years; a day past the month's end becomes its last day (29 February plus
  // one year is 28 February).
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const;

  // Local <-> UTC by the runtime clock's offset at that instant. Converting a value of the target
  // kind returns it unchanged; an unspecified value counts as the other kind. Results are clamped
  // to years 1 to 9999.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;

  // Seconds since 1970-01-01 UTC (negative before), floored; the value taken as UTC unless local.
  std::int64_t ToUnixSeconds() const;
  std::int64_t ToUnixMilliseconds() const;

  friend TimeSpan operator-(const DateTime& a, const DateTime& b) {
    return TimeSpan(a.ticks_ - b.ticks_);
  }
  friend DateTime operator+(const DateTime& a, TimeSpan b) { return a.Add(b); }
  friend DateTime operator-(const DateTime& a, TimeSpan b) { return a.Add(-b); }
  friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks_ == b.ticks_; }
  friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
    return a.ticks_ <=> b.ticks_;
  }

  // ISO 8601 with seven fraction digits and the kind's suffix: "2026-03-01T08:30:00.0000000Z",
  // "...+08:00" for local, nothing for unspecified.
  std::string ToIsoString() const;
  // "yyyy-MM-ddTHH:mm:ss", the culture-independent sortable form.
  std::string ToSortableString() const;
  // The invariant general form "MM/dd/yyyy HH:mm:ss".
  std::string ToString() const { return Format("MM/dd/yyyy HH:mm:ss"); }
  // Custom pattern: yyyy yy MM M dd d HH H hh h mm m ss s f..fffffff F..FFFFFFF tt zzz zz z K
  // ddd dddd MMM MMMM, "quoted" or 'quoted' literals, \x, ":" "/" and anything else literal.
  std::string Format(std::string_view pattern) const;

  // ISO 8601: a date ("2026-03-01") or date and time with "T" or a blank, optional seconds and
  // fraction (beyond seven digits ignored), then "Z" (UTC kind), an offset (converted to local
  // kind) or nothing (unspecified). White space around it is allowed. Nothing when malformed.
  static std::optional<DateTime> ParseIso(std::string_view text);
  // Exactly the custom pattern (same letters as `Format`); nothing when the text does not fit.
  // An offset in the text converts to local kind, "Z"/K with "Z" to UTC.
  static std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern);

 private:
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

class DateTimeOffset {
 public:
  static constexpr std::int64_t kMaxOffsetMinutes = 14 * 60;

  // 0001-01-01 00:00 +00:00.
  constexpr DateTimeOffset() = default;
  // The clock reading `dateTime` at `offset` (whole minutes within +-14 h). A UTC value needs a
  // zero offset. Throws `ArgumentError` when the offset does not fit or the instant leaves years
  // 1 to 9999.
  DateTimeOffset(DateTime dateTime, TimeSpan offset);
  // A UTC value at offset 0, a local or unspecified one at the device's offset.
  explicit DateTimeOffset(DateTime dateTime);
  DateTimeOffset(int year, int month, int day, int hour, int minute, int second, TimeSpan offset);
  DateTimeOffset(int year, int month, int day, int hour, int minute, int second, int millisecond,
                 TimeSpan offset);

  static DateTimeOffset MinValue() { return DateTimeOffset(); }
  static DateTimeOffset MaxValue();
  static DateTimeOffset UnixEpoch();

  static DateTimeOffset UtcNow();
  static DateTimeOffset Now();  // at the device's current offset

  // Throw `ArgumentError` beyond years 1 to 9999.
  static DateTimeOffset FromUnixSeconds(std::int64_t seconds);
  static DateTimeOffset FromUnixMilliseconds(std::int64_t milliseconds);
  // Nothing instead of throwing.
  static std::optional<DateTimeOffset> TryFromUnixSeconds(std::int64_t seconds);
  static std::optional<DateTimeOffset> FromUtcTime(Clock::UtcTime time);
  std::optional<Clock::UtcTime> ToUtcTime() const { return UtcDateTime().ToUtcTime(); }

  // The clock reading (unspecified kind), its offset, the instant in UTC and in local time.
  DateTime ClockDateTime() const { return clock_; }
  TimeSpan Offset() const { return TimeSpan::FromParts(0, 0, offsetMinutes_, 0); }
  int OffsetMinutes() const { return offsetMinutes_; }
  DateTime UtcDateTime() const;
  DateTime LocalDateTime() const;
  std::int64_t Ticks() const { return clock_.Ticks(); }
  std::int64_t UtcTicks() const { return UtcDateTime().Ticks(); }

  int Year() const { return clock_.Year(); }
  int Month() const { return clock_.Month(); }
  int Day() const { return clock_.Day(); }
  int Hour() const { return clock_.Hour(); }
  int Minute() const { return clock_.Minute(); }
  int Second() const { return clock_.Second(); }
  int Millisecond() const { return clock_.Millisecond(); }
  qm::DayOfWeek DayOfWeek() const { return clock_.DayOfWeek(); }
  int DayOfYear() const { return clock_.DayOfYear(); }
  DateTime Date() const { return clock_.Date(); }

  // The same instant at another offset; throws `ArgumentError` when that leaves the range.
  DateTimeOffset ToOffset(TimeSpan offset) const;
  DateTimeOffset ToUniversalTime() const { return ToOffset(TimeSpan()); }
  DateTimeOffset ToLocalTime() const;  // at the device's offset for that instant

  // Keep the offset; throw `ArgumentError` beyond years 1 to 9999.
  DateTimeOffset Add(TimeSpan span) const;
  DateTimeOffset AddTicks(std::int64_t ticks) const { return Add(TimeSpan(ticks)); }
  DateTimeOffset AddMilliseconds(double milliseconds) const;
  DateTimeOffset AddSeconds(double seconds) const;
  DateTimeOffset AddMinutes(double minutes) const;
  DateTimeOffset AddHours(double hours) const;
  DateTimeOffset AddDays(double days) const;
  DateTimeOffset AddMonths(int months) const;
  DateTimeOffset AddYears(int years) const;  // 29 February clamped to 28 February

  // Floored towards the past, so -1.5 s gives -2.
  std::int64_t ToUnixSeconds() const;
  std::int64_t ToUnixMilliseconds() const;

  friend TimeSpan operator-(const DateTimeOffset& a, const DateTimeOffset& b) {
    return a.UtcDateTime() - b.UtcDateTime();
  }
  friend DateTimeOffset operator+(const DateTimeOffset& a, TimeSpan b) { return a.Add(b); }
  friend DateTimeOffset operator-(const DateTimeOffset& a, TimeSpan b) { return a.Add(-b); }
  // By instant: 08:00+08:00 equals 00:00Z.
  friend bool operator==(const DateTimeOffset& a, const DateTimeOffset& b) {
    return a.UtcTicks() == b.UtcTicks();
  }
  friend std::strong_ordering operator<=>(const DateTimeOffset& a, const DateTimeOffset& b) {
    return a.UtcTicks() <=> b.UtcTicks();
  }
  // Same instant and same offset.
  bool EqualsExact(const DateTimeOffset& other) const {
    return clock_ == other.clock_ && offsetMinutes_ == other.offsetMinutes_;
  }

  enum class Fraction { Trimmed, Seven };
  // ISO 8601: "2026-03-01T08:30:00+08:00", with the fraction's trailing zeros dropped
  // (Trimmed) or all seven digits; "Z" in place of "+00:00" when `zuluForZero`.
  std::string ToIsoString(Fraction fraction = Fraction::Trimmed, bool zuluForZero = false) const;
  std::string Format(std::string_view pattern) const;  // patterns as `DateTime::Format`
  // The invariant general form "MM/dd/yyyy HH:mm:ss +08:00".
  std::string ToString() const { return Format("MM/dd/yyyy HH:mm:ss zzz"); }

  // ISO 8601 as `DateTime::ParseIso`; a text without offset is local at the device's offset.
  static std::optional<DateTimeOffset> ParseIso(std::string_view text);
  // The custom pattern; without an offset in it the device's offset applies.
  static std::optional<DateTimeOffset> ParseExact(std::string_view text, std::string_view pattern);

 private:
  DateTime clock_;
  int offsetMinutes_ = 0;
};

}  // namespace qm
