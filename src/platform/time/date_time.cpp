/*
 * Keeps a date as one count of 100-nanosecond ticks from the start of year 1, with a kind beside
 * it, and works out calendar parts from that count on each call. Arithmetic returns new values and
 * throws when the result leaves the years 1 to 9999, whereas the `Try` and `Parse` methods return
 * nothing for such input. Conversions between local and UTC time ask the current runtime's clock
 * for the offset, so their results depend on the device's zone. Text goes through `date_text`, and
 * the helpers here supply the offset and turn parsed fields into a value with the right kind.
 */
#include "platform/time/date_time.h"

#include <cmath>

#include "platform/base/errors.h"
#include "platform/time/date_text.h"

namespace qm {
namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::kTicksPerDay;
// Row 1 is for leap years. The thirteenth entry is the length of the year, so any month's length
// is the difference of two neighbours: February in a leap year is 60 - 31 = 29.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Whole days from 0001-01-01 to 1 January of `year`, with one extra for each leap year passed. For
// 2024: 2023 * 365 + 505 - 20 + 5 = 738885.
std::int64_t DaysBeforeYear(int year) {
  const std::int64_t y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

struct Civil {
  int year;
  int month;
  int day;
  int dayOfYear;
};

// Peels off spans of 400, 100, 4 and 1 years, which hold 146097, 36524, 1461 and 365 days. For
// 2024-12-31, day 739250: five 400-year spans leave 8765, five 4-year spans leave 1460, and 1460 /
// 365 = 4 is cut to 3, leaving 365. The year is 2000 + 20 + 3 + 1 = 2024 and the day of the year
// 366.
Civil CivilFromTicks(std::int64_t ticks) {
  std::int64_t days = ticks / kTicksPerDay;
  const std::int64_t cycles400 = days / 146097;
  days -= cycles400 * 146097;
  std::int64_t cycles100 = days / 36524;
  if (cycles100 == 4) cycles100 = 3;  // the last day of a 400-year cycle
  days -= cycles100 * 36524;
  const std::int64_t cycles4 = days / 1461;
  days -= cycles4 * 1461;
  std::int64_t years = days / 365;
  if (years == 4) years = 3;  // the last day of a leap cycle
  days -= years * 365;
  Civil civil{};
  civil.year = static_cast<int>(cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years + 1);
  civil.dayOfYear = static_cast<int>(days) + 1;
  const auto& before = kDaysBeforeMonth[DateTime::IsLeapYear(civil.year) ? 1 : 0];
  int month = 1;
  // `days` counts from 0, so day 31 is 1 February. The search ends by month 12, because the last
  // entry exceeds any day index of the year.
  while (days >= before[month])
    ++month;
  civil.month = month;
  civil.day = static_cast<int>(days - before[month - 1]) + 1;
  return civil;
}

// Tests for overflow as well as range, since an extreme `delta` could wrap round to a count that
// looks valid.
std::int64_t AddChecked(std::int64_t ticks, std::int64_t delta) {
  std::int64_t result = 0;
  if (__builtin_add_overflow(ticks, delta, &result) || result < 0 || result > DateTime::kMaxTicks) {
    throw ArgumentError("The date would leave the years 1 to 9999");
  }
  return result;
}

std::int64_t TicksOf(double value, std::int64_t ticksPerUnit) {
  const double ticks = std::round(value * static_cast<double>(ticksPerUnit));
  // Written as a negated "within range" so that NaN, for which every comparison is false, is
  // refused along with infinities. It also keeps the cast below within what an int64 can hold.
  if (!(std::fabs(ticks) <= static_cast<double>(DateTime::kMaxTicks))) {
    throw ArgumentError("The date would leave the years 1 to 9999");
  }
  return static_cast<std::int64_t>(ticks);
}

// Used by the zone conversions, so that a value within an offset of either end of the range sticks
// to that end instead of throwing.
std::int64_t Clamp(std::int64_t ticks) {
  return ticks < 0 ? 0 : (ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks);
}

// The device's offset at a UTC instant given in ticks; instants beyond the clock's time line
// take the offset at its nearest end.
std::int64_t LocalOffsetTicks(std::int64_t utcTicks) {
  using namespace std::chrono;
  // The clock's time line counts nanoseconds in 64 bits, so ticks must be bounded before the
  // multiplication by 100 or it would overflow.
  constexpr std::int64_t kReach = INT64_MAX / 100 - 1;  // ticks either side of 1970
  std::int64_t sinceEpoch = utcTicks - DateTime::kUnixEpochTicks;
  if (sinceEpoch > kReach) sinceEpoch = kReach;
  if (sinceEpoch < -kReach) sinceEpoch = -kReach;
  const Clock::UtcTime at{nanoseconds(sinceEpoch * 100)};
  return Clock::Current().LocalOffset(at).count() * TimeSpan::kTicksPerMinute;
}

// Rounds towards minus infinity, where plain division rounds towards zero. Half a second before
// 1970 is -5000000 ticks, which must fall in second -1, not 0.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t quotient = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
  if (ticks < 0 || ticks > kMaxTicks) throw ArgumentError("Ticks outside the years 1 to 9999");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind) {
  // `TryMake` holds the rules for valid parts; this constructor only turns its refusal into an
  // exception naming the values.
  const auto made = TryMake(year, month, day, hour, minute, second, millisecond, kind);
  if (!made) {
    throw ArgumentError("No such date and time: " + std::to_string(year) + "-" +
                        std::to_string(month) + "-" + std::to_string(day) + " " +
                        std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                        std::to_string(second) + "." + std::to_string(millisecond));
  }
  *this = *made;
}

std::optional<DateTime> DateTime::TryMake(int year, int month, int day, int hour, int minute,
                                          int second, int millisecond, DateTimeKind kind) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return std::nullopt;
  }
  // Days before the year, plus days before the month, plus whole days before this one; hence the
  // minus 1, which makes 0001-01-01 day 0.
  const std::int64_t days =
      DaysBeforeYear(year) + kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month - 1] + day - 1;
  DateTime made;
  made.ticks_ = days * kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
                millisecond * TimeSpan::kTicksPerMillisecond;
  made.kind_ = kind;
  return made;
}

std::optional<DateTime> DateTime::TryFromTicks(std::int64_t ticks, DateTimeKind kind) {
  // Checked first because the constructor throws on the same condition.
  if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
  return DateTime(ticks, kind);
}

bool DateTime::IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool DateTime::IsValidDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const auto& before = kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
  // Relies on the month check above, which keeps both indexes inside the table.
  return day <= before[month] - before[month - 1];
}

int DateTime::DaysInMonth(int year, int month) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) {
    throw ArgumentError("No such month: " + std::to_string(year) + "-" + std::to_string(month));
  }
  const auto& before = kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
  return before[month] - before[month - 1];
}

DateTime DateTime::UtcNow() {
  const auto now = FromUtcTime(Clock::Current().UtcNow());
  if (!now) throw InvalidOperationError("The device clock is outside the years 1 to 9999");
  return *now;
}

DateTime DateTime::Now() {
  return UtcNow().ToLocalTime();
}

DateTime DateTime::Today() {
  // Midnight by the device's local day, which may differ from the UTC day.
  return Now().Date();
}

std::optional<DateTime> DateTime::FromUtcTime(Clock::UtcTime time) {
  // nanoseconds since 1970 always fit the tick range (about 1678 to 2262).
  const std::int64_t ticks = FloorDivide(time.time_since_epoch().count(), 100) + kUnixEpochTicks;
  return TryFromTicks(ticks, DateTimeKind::Utc);
}

std::optional<Clock::UtcTime> DateTime::ToUtcTime() const {
  // Only a Local value is shifted; any other kind is taken as UTC already.
  const std::int64_t utc = kind_ == DateTimeKind::Local ? ToUniversalTime().ticks_ : ticks_;
  const std::int64_t sinceEpoch = utc - kUnixEpochTicks;
  std::int64_t nanoseconds = 0;
  // Nanoseconds in 64 bits reach only about 292 years either side of 1970, so a valid date such as
  // year 1000 gives nothing here.
  if (__builtin_mul_overflow(sinceEpoch, std::int64_t{100}, &nanoseconds)) return std::nullopt;
  return Clock::UtcTime(std::chrono::nanoseconds(nanoseconds));
}

int DateTime::Year() const {
  return CivilFromTicks(ticks_).year;
}
int DateTime::Month() const {
  return CivilFromTicks(ticks_).month;
}
int DateTime::Day() const {
  return CivilFromTicks(ticks_).day;
}
int DateTime::DayOfYear() const {
  return CivilFromTicks(ticks_).dayOfYear;
}
int DateTime::Hour() const {
  // Tick 0 is a midnight, so the time of day needs only division and remainder, without the
  // calendar walk.
  return static_cast<int>(ticks_ / TimeSpan::kTicksPerHour % 24);
}
int DateTime::Minute() const {
  return static_cast<int>(ticks_ / TimeSpan::kTicksPerMinute % 60);
}
int DateTime::Second() const {
  return static_cast<int>(ticks_ / TimeSpan::kTicksPerSecond % 60);
}
int DateTime::Millisecond() const {
  return static_cast<int>(ticks_ / TimeSpan::kTicksPerMillisecond % 1000);
}

qm::DayOfWeek DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<qm::DayOfWeek>((ticks_ / kTicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
  // The remainder is the time of day, so this goes back to midnight and keeps the kind.
  return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_);
}

DateTime DateTime::Add(TimeSpan span) const {
  return DateTime(AddChecked(ticks_, span.Ticks()), kind_);
}
DateTime DateTime::AddTicks(std::int64_t ticks) const {
  return DateTime(AddChecked(ticks_, ticks), kind_);
}
DateTime DateTime::AddMilliseconds(double value) const {
  return AddTicks(TicksOf(value, TimeSpan::kTicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double value) const {
  return AddTicks(TicksOf(value, TimeSpan::kTicksPerSecond));
}
DateTime DateTime::AddMinutes(double value) const {
  return AddTicks(TicksOf(value, TimeSpan::kTicksPerMinute));
}
DateTime DateTime::AddHours(double value) const {
  return AddTicks(TicksOf(value, TimeSpan::kTicksPerHour));
}
DateTime DateTime::AddDays(double value) const {
  return AddTicks(TicksOf(value, kTicksPerDay));
}

// Counts months from year 0, then splits them again. 2024-01-31 plus 1 gives 24289, which is year
// 2024, remainder 1, so February, and the day is cut from 31 to 29. The time of day is carried
// over unchanged.
DateTime DateTime::AddMonths(int months) const {
  const Civil civil = CivilFromTicks(ticks_);
  // Widened before the sum so that no `months` value can overflow it.
  const std::int64_t total =
      static_cast<std::int64_t>(civil.year) * 12 + (civil.month - 1) + months;
  const std::int64_t year = total / 12;
  const int month = static_cast<int>(total % 12) + 1;
  // Must come before `month` is used: a negative total gives a remainder that is no month.
  if (year < 1 || year > 9999) throw ArgumentError("The date would leave the years 1 to 9999");
  const int day = std::min(civil.day, DaysInMonth(static_cast<int>(year), month));
  const DateTime date(static_cast<int>(year), month, day, 0, 0, 0, 0, kind_);
  return DateTime(date.ticks_ + ticks_ % kTicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
  // Bounds the argument so that the multiplication by 12 fits an int. Going through months also
  // moves 29 February to the 28th in a common year.
  if (years < -10000 || years > 10000)
    throw ArgumentError("The date would leave the years 1 to 9999");
  return AddMonths(years * 12);
}

// Any kind but Utc is read as local time, and the result is clamped to the supported years.
DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  // The offset in force at the instant: first guessed at the local reading, then corrected.
  const std::int64_t guess = ticks_ - LocalOffsetTicks(ticks_);
  // Suppose the offset goes from -300 to -240 minutes at 07:00 UTC. For a local 03:30 the first
  // lookup, at 03:30 UTC, finds -300 and guesses 08:30; the second, at 08:30, finds -240 and gives
  // the right 07:30.
  const std::int64_t utc = ticks_ - LocalOffsetTicks(guess);
  return DateTime(Clamp(utc), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  // A single lookup is enough, as the ticks are taken as UTC, which is what the offset is looked
  // up by.
  return DateTime(Clamp(ticks_ + LocalOffsetTicks(ticks_)), DateTimeKind::Local);
}

std::int64_t DateTime::ToUnixSeconds() const {
  const std::int64_t utc = kind_ == DateTimeKind::Local ? ToUniversalTime().ticks_ : ticks_;
  // Floored, so instants before 1970 belong to the second that contains them and the result never
  // steps backwards as time moves on.
  return FloorDivide(utc - kUnixEpochTicks, TimeSpan::kTicksPerSecond);
}

std::int64_t DateTime::ToUnixMilliseconds() const {
  const std::int64_t utc = kind_ == DateTimeKind::Local ? ToUniversalTime().ticks_ : ticks_;
  return FloorDivide(utc - kUnixEpochTicks, TimeSpan::kTicksPerMillisecond);
}

namespace {

int OffsetMinutesFor(const DateTime& value) {
  if (value.Kind() == DateTimeKind::Utc) return 0;
  // Looks up the offset at the value's UTC instant, as a local reading alone does not say which
  // side of an offset change it is on.
  return static_cast<int>(LocalOffsetTicks(value.ToUniversalTime().Ticks()) /
                          TimeSpan::kTicksPerMinute);
}

std::string KindSuffix(const DateTime& value) {
  switch (value.Kind()) {
    case DateTimeKind::Utc:
      return "Z";
    case DateTimeKind::Local:
      return date_text::OffsetText(OffsetMinutesFor(value));
    default:
      return "";
  }
}

}  // namespace

std::string DateTime::ToIsoString() const {
  // Always writes seven fraction digits. The pattern has no zone letter, so the suffix is added by
  // hand: "Z", an offset, or nothing.
  return date_text::Format(*this, "yyyy-MM-ddTHH:mm:ss.fffffff", 0, "") + KindSuffix(*this);
}

std::string DateTime::ToSortableString() const {
  return date_text::Format(*this, "yyyy-MM-ddTHH:mm:ss", 0, "");
}

std::string DateTime::Format(std::string_view pattern) const {
  // Spares the clock lookups when no zone letter occurs. A "z" or "K" inside a quoted literal also
  // counts, which costs a lookup but does not change the text.
  const bool wantsOffset = pattern.find_first_of("zK") != std::string_view::npos;
  return date_text::Format(*this, pattern, wantsOffset ? OffsetMinutesFor(*this) : 0,
                           wantsOffset ? KindSuffix(*this) : "");
}

namespace {

// "Z" keeps the reading and marks it UTC. An explicit offset, even +00:00, is turned into the
// device's local time: 08:00 with +08:00 is 00:00 UTC, then shifted by the device's offset.
// Without either, the reading is returned unshifted.
std::optional<DateTime> FromFields(const std::optional<date_text::Fields>& fields) {
  if (!fields) return std::nullopt;
  auto clock = date_text::ClockOf(*fields);
  if (!clock) return std::nullopt;
  if (fields->zulu) return clock->WithKind(DateTimeKind::Utc);
  if (fields->offsetMinutes) {
    const std::int64_t utc =
        clock->Ticks() - std::int64_t{*fields->offsetMinutes} * TimeSpan::kTicksPerMinute;
    // Tested here so that a text like year 1 at 00:00 with "+01:00" yields nothing instead of an
    // exception from the constructor.
    if (utc < 0 || utc > DateTime::kMaxTicks) return std::nullopt;
    return DateTime(utc, DateTimeKind::Utc).ToLocalTime();
  }
  return clock;
}

}  // namespace

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
  return FromFields(date_text::ParseIso(text));
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view pattern) {
  return FromFields(date_text::ParseExact(text, pattern));
}

}  // namespace qm
