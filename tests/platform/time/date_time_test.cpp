/*
 * Exercises date, offset and duration values whose unit is a tick of 100 nanoseconds, counted for
 * dates from the first day of year 1. Most tests run a table of inputs through a constructor,
 * parser or formatter, and many then take the result back the other way. Two ways of refusing are
 * kept apart: constructors and arithmetic throw ArgumentError, while the Try and Parse forms
 * return an empty optional. Whatever depends on the current time or the local offset reads the
 * clock of a TestRuntime, so such tests create one first. The others are plain calculations on
 * their arguments.
 */
#include "platform/time/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/base/errors.h"
#include "platform/text/format.h"
#include "support/test_runtime.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

// Unwraps the optional, so a mistyped literal stops the test with its text in the message instead
// of dereferencing an empty value. Callers give "Z" or an offset; text without one would take the
// runtime clock's offset, and those tests set up no runtime.
DateTimeOffset Iso(std::string_view text) {
  auto value = DateTimeOffset::ParseIso(text);
  if (!value) throw ArgumentError("bad test date " + std::string(text));
  return *value;
}

TEST(DateTime, CoversYearsOneTo9999AndNoMore) {
  EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
  EXPECT_EQ(DateTime::MinValue().Ticks(), 0);
  // A millisecond is 10,000 ticks, so .999 is only the start of the last millisecond, and 9,999
  // more ticks reach the very last one.
  const DateTime last(9999, 12, 31, 23, 59, 59, 999);
  EXPECT_EQ(last.AddTicks(9999).Ticks(), DateTime::kMaxTicks);
  EXPECT_EQ(DateTime::MaxValue().Year(), 9999);
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::kUnixEpochTicks);
  EXPECT_THROW(DateTime::MaxValue().AddTicks(1), ArgumentError);
  EXPECT_THROW(DateTime::MinValue().AddTicks(-1), ArgumentError);
  // Half a day is 12 hours, which would land before tick 0.
  EXPECT_THROW(DateTime::MinValue().AddDays(-0.5), ArgumentError);
  EXPECT_THROW(last.AddYears(1), ArgumentError);
  // One number is taken as a tick count, so -1 is just below the range.
  EXPECT_THROW(DateTime(-1), ArgumentError);
  EXPECT_THROW(DateTime(2025, 2, 29), ArgumentError);
  // Subtracting the smallest date from a recent one cannot overflow.
  EXPECT_EQ((DateTime(2026, 1, 1) - DateTime::MinValue()).Ticks(), DateTime(2026, 1, 1).Ticks());
  struct Bad {
    int year, month, day, hour, minute, second;
  };
  // Each row breaks one field. 1900 is no leap year because it divides by 100 but not by 400; hour
  // 24 and second 60 are refused, so neither end-of-day notation nor leap seconds exist here.
  for (const Bad& bad :
       {Bad{0, 1, 1, 0, 0, 0}, Bad{10000, 1, 1, 0, 0, 0}, Bad{2023, 2, 29, 0, 0, 0},
        Bad{1900, 2, 29, 0, 0, 0}, Bad{2026, 4, 31, 0, 0, 0}, Bad{2026, 13, 1, 0, 0, 0},
        Bad{2026, 1, 1, 24, 0, 0}, Bad{2026, 1, 1, 0, 60, 0}, Bad{2026, 1, 1, 0, 0, 60}}) {
    EXPECT_FALSE(DateTime::TryMake(bad.year, bad.month, bad.day, bad.hour, bad.minute, bad.second))
        << bad.year << "-" << bad.month << "-" << bad.day;
  }
  // 2000 divides by 400 and so keeps its February 29, unlike 1900 above.
  EXPECT_TRUE(DateTime::IsValidDate(2000, 2, 29));
}

TEST(DateTime, CalendarFieldsAndWeekdays) {
  struct Case {
    int year, month, day;
    DayOfWeek weekday;
    int dayOfYear;
  };
  // Rows sit where day counting tends to slip. Day 60 is February 29 in 2000 (31 + 29) but March 1
  // in 2100 (31 + 28 + 1), which is no leap year. December 31 of year 400 closes a full cycle of
  // 146,097 days, where splitting into centuries would give a fifth one if not capped.
  const Case cases[] = {
      {1, 1, 1, DayOfWeek::Monday, 1},        {1970, 1, 1, DayOfWeek::Thursday, 1},
      {2000, 2, 29, DayOfWeek::Tuesday, 60},  {2024, 12, 31, DayOfWeek::Tuesday, 366},
      {2026, 1, 1, DayOfWeek::Thursday, 1},   {2100, 3, 1, DayOfWeek::Monday, 60},
      {9999, 12, 31, DayOfWeek::Friday, 365}, {400, 12, 31, DayOfWeek::Sunday, 366},
  };
  for (const auto& c : cases) {
    // The time of day is not zero, so the calendar fields must come out right in the middle of a
    // day, and Date() has something to strip.
    const DateTime date(c.year, c.month, c.day, 13, 14, 15, 16);
    EXPECT_EQ(date.Year(), c.year);
    EXPECT_EQ(date.Month(), c.month);
    EXPECT_EQ(date.Day(), c.day);
    EXPECT_EQ(date.DayOfWeek(), c.weekday) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(date.DayOfYear(), c.dayOfYear);
    EXPECT_EQ(date.Hour(), 13);
    EXPECT_EQ(date.Millisecond(), 16);
    EXPECT_EQ(date.Date(), DateTime(c.year, c.month, c.day));
  }
  EXPECT_EQ(EnumName(DateTime(2026, 1, 3).DayOfWeek()), "Saturday");
}

TEST(DateTime, CalendarAdditionClampsTheLastDayOfAMonth) {
  struct Case {
    DateTime from;
    int months;
    DateTime to;
  };
  // The day is kept when the target month has it and otherwise cut to that month's last: 12 months
  // from 2024-02-29 gives the 28th, 48 months reaches another leap year and keeps the 29th.
  // December plus one carries into the next year, and adding zero at the lowest date must not
  // count as leaving the range.
  const Case cases[] = {
      {DateTime(2024, 2, 29, 10, 0, 0), 12, DateTime(2025, 2, 28, 10, 0, 0)},
      {DateTime(2024, 2, 29), 48, DateTime(2028, 2, 29)},
      {DateTime(2024, 2, 29), -12, DateTime(2023, 2, 28)},
      {DateTime(2024, 1, 31), 1, DateTime(2024, 2, 29)},
      {DateTime(2024, 3, 31), -1, DateTime(2024, 2, 29)},
      {DateTime(2025, 12, 15), 1, DateTime(2026, 1, 15)},
      {DateTime(1, 1, 1), 0, DateTime(1, 1, 1)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.from.AddMonths(c.months), c.to) << c.months;
  EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
  // Fractions of a day count: -1.5 days is 36 hours back, from midnight on January 1 to noon on
  // December 30.
  EXPECT_EQ(DateTime(2026, 1, 1).AddDays(-1.5), DateTime(2025, 12, 30, 12, 0, 0));
  EXPECT_THROW(DateTime(1, 1, 1).AddMonths(-1), ArgumentError);
  // 2026 + 8000 is 10026, past the last year.
  EXPECT_THROW(DateTime(2026, 1, 1).AddYears(8000), ArgumentError);
}

TEST(DateTimeOffset, UnixSecondsBothSidesOf1970AndTheirBounds) {
  struct Case {
    std::int64_t seconds;
    const char* iso;
  };
  // The last two rows are the first second of year 1 and the last second of 9999. The negative
  // rows check that times before 1970 borrow properly from the day and the year.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00+00:00"},
      {-1, "1969-12-31T23:59:59+00:00"},
      {-86400 * 365, "1969-01-01T00:00:00+00:00"},
      {1767225600, "2026-01-01T00:00:00+00:00"},
      {-62135596800, "0001-01-01T00:00:00+00:00"},
      {253402300799, "9999-12-31T23:59:59+00:00"},
  };
  for (const auto& c : cases) {
    const DateTimeOffset value = DateTimeOffset::FromUnixSeconds(c.seconds);
    EXPECT_EQ(value.ToIsoString(), c.iso);
    EXPECT_EQ(value.ToUnixSeconds(), c.seconds);
  }
  // One second outside either bound gives an empty result here; the form without Try throws for
  // the same reason.
  EXPECT_FALSE(DateTimeOffset::TryFromUnixSeconds(-62135596801));
  EXPECT_FALSE(DateTimeOffset::TryFromUnixSeconds(253402300800));
  // Turning this many seconds into ticks would overflow 64 bits, so the range must be checked
  // before multiplying, or a wrapped product could pass for a valid date.
  EXPECT_THROW(DateTimeOffset::FromUnixSeconds(INT64_MIN), ArgumentError);
  // Seconds are floored: half a second before 1970 is second -1, not 0.
  EXPECT_EQ(Iso("1969-12-31T23:59:59.5Z").ToUnixSeconds(), -1);
  // Milliseconds can hold the half second exactly, so nothing is floored away.
  EXPECT_EQ(Iso("1969-12-31T23:59:59.5Z").ToUnixMilliseconds(), -500);
  EXPECT_EQ(Iso("2026-01-01T08:00:00+08:00").ToUnixSeconds(), 1767225600);
}

TEST(DateTimeOffset, ComparesByInstantAndMovesBetweenOffsets) {
  const DateTimeOffset beijing = Iso("2026-01-01T08:00:00+08:00");
  const DateTimeOffset utc = Iso("2026-01-01T00:00:00Z");
  // Both name the same instant, since 08:00 at +08:00 is midnight UTC. EqualsExact tells them
  // apart because their offsets differ.
  EXPECT_EQ(beijing, utc);
  EXPECT_FALSE(beijing.EqualsExact(utc));
  // 08:00 at +09:00 is 23:00 UTC on the day before, so it is earlier although its clock shows a
  // later hour.
  EXPECT_LT(Iso("2026-01-01T08:00:00+09:00"), utc);
  // ToOffset keeps the instant and changes the clock reading: midnight UTC reads 07:00 at +07:00.
  const DateTimeOffset hanoi = utc.ToOffset(TimeSpan::FromHours(7));
  EXPECT_EQ(hanoi.ToIsoString(), "2026-01-01T07:00:00+07:00");
  EXPECT_EQ(hanoi.Hour(), 7);
  EXPECT_EQ((beijing.AddDays(1) - utc).TotalHours(), 24);
  EXPECT_EQ(beijing.AddYears(1).ToIsoString(), "2027-01-01T08:00:00+08:00");
  // The year is added on the calendar of the value's own offset: February 29 becomes February 28,
  // while 23:30 and -05:00 stay.
  EXPECT_EQ(Iso("2024-02-29T23:30:00-05:00").AddYears(1).ToIsoString(),
            "2025-02-28T23:30:00-05:00");
  EXPECT_EQ(DateTimeOffset().ToIsoString(), "0001-01-01T00:00:00+00:00");
  EXPECT_EQ(DateTimeOffset::MinValue(), DateTimeOffset(DateTime(1, 1, 1), TimeSpan()));
  // An offset that would move the instant before year 1, or a bad offset, is refused.
  EXPECT_THROW(DateTimeOffset(DateTime(1, 1, 1), TimeSpan::FromHours(1)), ArgumentError);
  // 15 hours is outside the accepted range, and 30 seconds is no whole number of minutes, which
  // the printed hh:mm form could not show.
  EXPECT_THROW(DateTimeOffset(DateTime(2026, 1, 1), TimeSpan::FromHours(15)), ArgumentError);
  EXPECT_THROW(DateTimeOffset(DateTime(2026, 1, 1), TimeSpan::FromSeconds(30)), ArgumentError);
  // A date marked Utc contradicts any offset but zero, so the pair is refused rather than
  // reinterpreted.
  EXPECT_THROW(
      DateTimeOffset(DateTime(2026, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc), TimeSpan::FromHours(8)),
      ArgumentError);
  // The instant itself is valid, but its clock reading one hour on would fall in year 10000.
  EXPECT_THROW(DateTimeOffset::MaxValue().ToOffset(TimeSpan::FromHours(1)), ArgumentError);
}

TEST(DateTime, IsoTextBothWays) {
  struct Case {
    const char* text;
    const char* printed;  // nullptr: refused
  };
  // Accepted spellings are printed back in one normal form: a blank may stand for the T, the
  // offset may lack its colon or minutes, and blanks at either end are ignored. Nine fraction
  // digits are cut to seven, not rounded, as rounding .123456789 would end in 8. Trailing zeros of
  // the fraction are not printed.
  const Case cases[] = {
      {"2026-03-01T08:30:00.1234567+08:00", "2026-03-01T08:30:00.1234567+08:00"},
      {"2026-03-01T08:30:00.5Z", "2026-03-01T08:30:00.5+00:00"},
      {"2026-03-01 08:30:00+0530", "2026-03-01T08:30:00+05:30"},
      {"2026-03-01T08:30-02", "2026-03-01T08:30:00-02:00"},
      {"2026-03-01T08:30:00.123456789Z", "2026-03-01T08:30:00.1234567+00:00"},
      {" 0001-01-01T00:00:00Z ", "0001-01-01T00:00:00+00:00"},
      {"9999-12-31T23:59:59.9999999Z", "9999-12-31T23:59:59.9999999+00:00"},
      {"2026-03-01", "2026-03-01T00:00:00+00:00"},  // local, and the test clock's offset is 0
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00+00:00"},
      {"2025-02-29T00:00:00Z", nullptr},
      {"2026-3-1", nullptr},
      {"2026-03-01T24:00:00Z", nullptr},
      {"2026-03-01T08:30:00+15:00", nullptr},
      {"2026-03-01T08:30:00.Z", nullptr},
      {"2026-03-01T08", nullptr},
      {"0001-01-01T00:00:00+01:00", nullptr},  // before year 1 in UTC
      {"", nullptr},
      {"now", nullptr},
  };
  // Must exist before the loop, because the row without an offset asks the runtime clock for the
  // local one.
  testing::TestRuntime runtime;
  for (const auto& c : cases) {
    const auto parsed = DateTimeOffset::ParseIso(c.text);
    // A wrong accept or refuse ends the test here, before a null expected text could be compared.
    ASSERT_EQ(parsed.has_value(), c.printed != nullptr) << c.text;
    if (parsed) EXPECT_EQ(parsed->ToIsoString(), c.printed) << c.text;
  }
  // Seven forces all seven fraction digits even when they are zero, and the true argument writes Z
  // in place of +00:00.
  EXPECT_EQ(Iso("2026-03-01T08:30:00Z").ToIsoString(DateTimeOffset::Fraction::Seven, true),
            "2026-03-01T08:30:00.0000000Z");
  // DateTime keeps the kind the text implies.
  EXPECT_EQ(DateTime::ParseIso("2026-03-01T08:30:00Z")->Kind(), DateTimeKind::Utc);
  EXPECT_EQ(DateTime::ParseIso("2026-03-01T08:30:00")->Kind(), DateTimeKind::Unspecified);
  EXPECT_EQ(DateTime::ParseIso("2026-03-01T08:30:00+08:00")->Kind(), DateTimeKind::Local);
  // Text with an offset is converted to local time: 08:30 at +08:00 is 00:30 UTC, and the test
  // clock's local offset is 0.
  EXPECT_EQ(DateTime::ParseIso("2026-03-01T08:30:00+08:00")->Hour(), 0);
  EXPECT_EQ(DateTime(2026, 3, 1, 8, 30, 0, 0, DateTimeKind::Utc).ToIsoString(),
            "2026-03-01T08:30:00.0000000Z");
  // A date of no stated kind prints neither Z nor an offset, so the text claims no more than the
  // value knows.
  EXPECT_EQ(DateTime(2026, 3, 1, 8, 30, 0).ToIsoString(), "2026-03-01T08:30:00.0000000");
}

TEST(DateTime, CustomPatternsBothWays) {
  // Chosen to tell patterns apart: single-digit day and month show padding, 14 shows the 12-hour
  // clock, and 120 ms ends in a zero.
  const DateTime value(2026, 3, 7, 14, 5, 9, 120);
  struct Case {
    const char* pattern;
    const char* text;
  };
  // Lower-case f prints a fixed number of digits and upper-case F drops trailing zeros, so 120 ms
  // gives .120 or .12. Quotes and a backslash mark literal text; without them the letters of GMT
  // could be read as pattern letters.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2026-03-07 14:05:09"},
      {"yyyyMMdd", "20260307"},
      {"dd/MM/yy", "07/03/26"},
      {"d/M/yyyy h:mm tt", "7/3/2026 2:05 PM"},
      {"HH:mm:ss.fff", "14:05:09.120"},
      {"HH:mm:ss.FFF", "14:05:09.12"},
      {"ddd, dd MMM yyyy HH':'mm':'ss 'GMT'", "Sat, 07 Mar 2026 14:05:09 GMT"},
      {"dddd d MMMM", "Saturday 7 March"},
      {"yyyy\\年M\\月d\\日", "2026年3月7日"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value.Format(c.pattern), c.text) << c.pattern;
  }
  // With no fraction left to print, FFF removes the dot before it too.
  EXPECT_EQ(DateTime(2026, 3, 7, 14, 5, 9).Format("HH:mm:ss.FFF"), "14:05:09");
  EXPECT_EQ(DateTime::ParseExact("2026-03-07 14:05:09", "yyyy-MM-dd HH:mm:ss"),
            DateTime(2026, 3, 7, 14, 5, 9));
  EXPECT_EQ(DateTime::ParseExact("20260307", "yyyyMMdd"), DateTime(2026, 3, 7));
  EXPECT_EQ(DateTime::ParseExact("7/3/2026 2:05 PM", "d/M/yyyy h:mm tt"),
            DateTime(2026, 3, 7, 14, 5, 0));
  // 12 AM is midnight, so the 12 must become 0 rather than stay as it is.
  EXPECT_EQ(DateTime::ParseExact("12:00 AM", "hh:mm tt")->Hour(), 0);
  EXPECT_EQ(
      DateTime::ParseExact("Sat, 07 Mar 2026 14:05:09 GMT", "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'"),
      DateTime(2026, 3, 7, 14, 5, 9));
  // Refused in turn: separators the pattern lacks, February 30, a digit too few, a digit too many,
  // a weekday that contradicts the date (March 7 is a Saturday), hour 13 on a 12-hour clock, and
  // empty text.
  for (const auto& [text, pattern] : std::initializer_list<std::pair<const char*, const char*>>{
           {"2026-03-07", "yyyyMMdd"},
           {"20260230", "yyyyMMdd"},
           {"2026030", "yyyyMMdd"},
           {"202603071", "yyyyMMdd"},
           {"Fri, 07 Mar 2026", "ddd, dd MMM yyyy"},
           {"13:00 PM", "hh:mm tt"},
           {"", "yyyy"}}) {
    EXPECT_FALSE(DateTime::ParseExact(text, pattern)) << text << " / " << pattern;
  }
  // zzz reads a signed hour and minute, which becomes the value's offset instead of shifting the
  // time: 14:05 is still 14:05.
  const auto offset = DateTimeOffset::ParseExact("2026-03-07 14:05 +07:00", "yyyy-MM-dd HH:mm zzz");
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->ToIsoString(), "2026-03-07T14:05:00+07:00");
  EXPECT_EQ(offset->Format("HH:mm zzz"), "14:05 +07:00");
  // In composite formats a date takes its own item; without one it prints its general form.
  EXPECT_EQ(text::Format("{0:yyyy-MM-dd} {0} {1}", value, *offset),
            "2026-03-07 03/07/2026 14:05:09 03/07/2026 14:05:00 +07:00");
  EXPECT_EQ(text::Format("{0}", TimeSpan::FromMinutes(90)), "01:30:00");
}

TEST(DateTime, ParseExactNeverReadsPastTheText) {
  // Each text lies in a heap block of exactly its size, so a read past it is an ASan error.
  struct Case {
    // Views rather than C strings, because some rows hold NUL characters that count as part of the
    // text or pattern and would otherwise end it early.
    std::string_view text;
    std::string_view pattern;
    bool parses;
  };
  using namespace std::string_view_literals;
  // In the first rows f uses up the only digit and the pattern then asks for a NUL. A parser that
  // peeked one past the end could find a zero there and wrongly match; the last two rows hold a
  // real NUL and do parse. An open quote or a lone % at the end is tolerated, a lone backslash is
  // not. The rest break off inside an offset or a day name, or ask for too many digits.
  const Case cases[] = {
      {"1"sv, "f\0\0"sv, false},
      {"1"sv, "f\\\0\\\0"sv, false},
      {""sv, "\0"sv, false},
      {""sv, "\\\0"sv, false},
      {"1"sv, "f'\0'"sv, false},
      {"1"sv, "f'"sv, true},
      {"1"sv, "f\\"sv, false},
      {"1"sv, "f%"sv, true},
      {"+"sv, "zzz"sv, false},
      {"+1:"sv, "zzz"sv, false},
      {"Sa"sv, "ddd"sv, false},
      {"1"sv, "fffffffff"sv, false},
      {"9999999999"sv, "yyyyyyyyyy"sv, false},
      {"1\0"sv, "f\0"sv, true},
      {"1\0"sv, "f\\\0"sv, true},
  };
  // The loop variable must stay a reference, since its distance from the array's start gives the
  // row number in the failure message.
  for (const auto& c : cases) {
    // There is no terminator. For empty text the block has length zero, so even the first
    // character may not be read.
    auto block = std::make_unique<char[]>(c.text.size());
    std::copy(c.text.begin(), c.text.end(), block.get());
    const std::string_view text(block.get(), c.text.size());
    EXPECT_EQ(DateTime::ParseExact(text, c.pattern).has_value(), c.parses)
        << "case " << (&c - cases);
  }
}

TEST(DateTime, NowComesFromTheRuntimeClock) {
  testing::TestRuntime runtime;
  // The test clock starts at this instant; the times below are counted from it.
  EXPECT_EQ(DateTime::UtcNow(), DateTime(2026, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc));
  EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
  runtime.Clock().SetLocalOffset(8h);
  runtime.Clock().Advance(90min);
  // UTC is now 01:30, and 8 hours of offset make it 09:30. Equality ignores the kind, as a Local
  // value equals an unmarked one here, so the kind is checked separately.
  EXPECT_EQ(DateTime::Now(), DateTime(2026, 1, 1, 9, 30, 0));
  EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
  EXPECT_EQ(DateTime::Today(), DateTime(2026, 1, 1));
  EXPECT_EQ(DateTime::Now().ToSortableString(), "2026-01-01T09:30:00");
  EXPECT_EQ(DateTime::Now().ToIsoString(), "2026-01-01T09:30:00.0000000+08:00");
  EXPECT_EQ(DateTimeOffset::Now().ToIsoString(), "2026-01-01T09:30:00+08:00");
  EXPECT_EQ(DateTimeOffset::Now(), DateTimeOffset::UtcNow());
  // Both conversions must take the 8 hours off again, 09:30 back to 01:30; reading the local ticks
  // as UTC would be 28,800 seconds out.
  EXPECT_EQ(DateTime::Now().ToUniversalTime(), DateTime::UtcNow());
  EXPECT_EQ(DateTime::Now().ToUnixSeconds(), DateTime::UtcNow().ToUnixSeconds());
  // Text without an offset takes the clock's current local one, now 8 hours.
  EXPECT_EQ(DateTimeOffset::ParseIso("2026-05-01T10:00:00")->Offset(), TimeSpan::FromHours(8));
  // One day before 1970, so the clock's own count is negative.
  runtime.Clock().SetUtc(
      Clock::UtcTime(std::chrono::sys_days(std::chrono::year(1969) / std::chrono::December / 31)));
  EXPECT_EQ(DateTimeOffset::UtcNow().ToUnixSeconds(), -86400);
}

TEST(DateTime, ClockTimeConversionsAreRangeChecked) {
  const auto time = DateTime(2026, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc).ToUtcTime();
  ASSERT_TRUE(time);
  EXPECT_EQ(*time, Clock::UtcTime(
                       std::chrono::sys_days(std::chrono::year(2026) / std::chrono::January / 1)));
  // Ticks are compared, so the round trip must be exact to the tick.
  EXPECT_EQ(DateTime::FromUtcTime(*time)->Ticks(), DateTime(2026, 1, 1).Ticks());
  EXPECT_FALSE(DateTime::MinValue().ToUtcTime());  // the clock's time line starts in 1677
  EXPECT_FALSE(DateTime::MaxValue().ToUtcTime());
  // The clock counts nanoseconds in 64 bits, about 292 years either side of 1970, so each of its
  // times fits a date but not the reverse.
  const auto earliest = DateTime::FromUtcTime(Clock::UtcTime::min());
  ASSERT_TRUE(earliest);
  EXPECT_EQ(earliest->Year(), 1677);
  // One nanosecond before 1970 is a hundredth of a tick and is floored to the tick before the
  // epoch; cutting towards zero would give the epoch itself.
  EXPECT_EQ(DateTime::FromUtcTime(Clock::UtcTime(std::chrono::nanoseconds(-1)))->Ticks(),
            DateTime::kUnixEpochTicks - 1);
}

TEST(TimeSpan, TextAndArithmetic) {
  struct Case {
    TimeSpan span;
    const char* text;
  };
  // Days are shown only when there are some, and a fraction prints with seven digits. The last row
  // has a magnitude one tick larger than the greatest positive span, so a parser that builds the
  // positive number first and negates it would overflow.
  const Case cases[] = {
      {TimeSpan::FromSeconds(30), "00:00:30"},
      {TimeSpan::FromParts(1, 2, 3, 4, 500), "1.02:03:04.5000000"},
      {TimeSpan::FromSeconds(-1), "-00:00:01"},
      {TimeSpan(1), "00:00:00.0000001"},
      {TimeSpan::MinValue(), "-10675199.02:48:05.4775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.span.ToString(), c.text);
    EXPECT_EQ(TimeSpan::Parse(c.text), c.span) << c.text;
  }
  // A bare number means days, while two parts mean hours and minutes: 10:30 is 630 minutes.
  EXPECT_EQ(TimeSpan::Parse("5"), TimeSpan::FromDays(5));
  EXPECT_EQ(TimeSpan::Parse("10:30"), TimeSpan::FromMinutes(630));
  // Hours stop at 23 and minutes at 59; larger values are refused, not carried into the next unit.
  EXPECT_FALSE(TimeSpan::Parse("25:00"));
  EXPECT_FALSE(TimeSpan::Parse("1:60"));
  EXPECT_FALSE(TimeSpan::Parse("x"));
  EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), ArgumentError);
  // The smallest 64-bit number has no positive counterpart, so negating it must throw.
  EXPECT_THROW(-TimeSpan::MinValue(), ArgumentError);
  // Converting a double this large to an integer is undefined in C++, so the range has to be
  // checked while it is still a double.
  EXPECT_THROW(TimeSpan::FromDays(1e300), ArgumentError);
  // Parts are cut towards zero and share the sign: -90 minutes is -1 hour and -30 minutes, not -2
  // hours and +30.
  EXPECT_EQ(TimeSpan::FromMinutes(-90).Hours(), -1);
  EXPECT_EQ(TimeSpan::FromMinutes(-90).Minutes(), -30);
  EXPECT_EQ(TimeSpan::FromMilliseconds(1.5).Ticks(), 15000);
  EXPECT_EQ(TimeSpan::FromDuration(std::chrono::milliseconds(3)).TotalMilliseconds(), 3);
}

}  // namespace
}  // namespace qm
