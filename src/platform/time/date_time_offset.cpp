/*
 * Implements an instant stored as a clock reading plus a whole-minute offset from UTC. Two rules
 * hold throughout: the reading lies in years 1 to 9999, and so does the reading minus the offset.
 * Construction from a reading and an offset checks the instant, while a move to another offset
 * checks the new reading. Conversions go through the UTC instant, and arithmetic works on the
 * reading and then constructs again with the same offset. Parsing makes the same checks
 * beforehand, so that input out of range gives nothing instead of an exception.
 */
#include "platform/base/errors.h"
#include "platform/time/date_text.h"
#include "platform/time/date_time.h"

namespace qm {
namespace {

// Turns an offset into the minutes that are stored, so 05:30 gives 330. Seconds are refused
// because the field could not hold them and the instant would shift.
int CheckedOffsetMinutes(TimeSpan offset) {
  if (offset.Ticks() % TimeSpan::kTicksPerMinute != 0) {
    throw ArgumentError("An offset must be whole minutes");
  }
  // Kept in 64 bits until the range is checked, since a long span holds more minutes than an int
  // can.
  const std::int64_t minutes = offset.Ticks() / TimeSpan::kTicksPerMinute;
  if (minutes < -DateTimeOffset::kMaxOffsetMinutes || minutes > DateTimeOffset::kMaxOffsetMinutes) {
    throw ArgumentError("An offset must lie within 14 hours of UTC");
  }
  return static_cast<int>(minutes);
}

std::int64_t MinutesToTicks(int minutes) {
  return std::int64_t{minutes} * TimeSpan::kTicksPerMinute;
}

// Local reading minus UTC reading, so the result is positive east of UTC: 08:30 local for 00:30
// UTC gives 480. The offset is the one in force at that instant, not today's.
int DeviceOffsetMinutes(const DateTime& utc) {
  return static_cast<int>((utc.ToLocalTime().Ticks() - utc.Ticks()) / TimeSpan::kTicksPerMinute);
}

}  // namespace

// The kind is dropped from the stored reading because the offset alone ties it to UTC; a local
// kind left there would let a later conversion apply the device's offset instead.
DateTimeOffset::DateTimeOffset(DateTime dateTime, TimeSpan offset)
    : clock_(dateTime.WithKind(DateTimeKind::Unspecified)),
      offsetMinutes_(CheckedOffsetMinutes(offset)) {
  if (dateTime.Kind() == DateTimeKind::Utc && offsetMinutes_ != 0) {
    throw ArgumentError("A UTC date needs a zero offset");
  }
  // A reading in range can still name an instant outside it: 0001-01-01 00:00 at +01:00 is an hour
  // before the first tick. UtcDateTime relies on this check. The subtraction cannot overflow, as
  // the offset is at most 14 hours.
  const std::int64_t utc = clock_.Ticks() - MinutesToTicks(offsetMinutes_);
  if (utc < 0 || utc > DateTime::kMaxTicks) {
    throw ArgumentError("The instant would leave the years 1 to 9999");
  }
}

DateTimeOffset::DateTimeOffset(DateTime dateTime) {
  // The default offset of 0 is already right here, so UTC values never ask for the device's
  // offset.
  if (dateTime.Kind() == DateTimeKind::Utc) {
    clock_ = dateTime.WithKind(DateTimeKind::Unspecified);
    return;
  }
  // Marked local first, so that an unspecified value is converted as local too. The offset is then
  // the reading minus its UTC form: 08:30 against 00:30 gives +08:00. The delegated constructor
  // applies its usual checks to that offset.
  const DateTime utc = dateTime.WithKind(DateTimeKind::Local).ToUniversalTime();
  *this = DateTimeOffset(dateTime.WithKind(DateTimeKind::Unspecified),
                         TimeSpan(dateTime.Ticks() - utc.Ticks()));
}

DateTimeOffset::DateTimeOffset(int year, int month, int day, int hour, int minute, int second,
                               TimeSpan offset)
    : DateTimeOffset(DateTime(year, month, day, hour, minute, second), offset) {}

DateTimeOffset::DateTimeOffset(int year, int month, int day, int hour, int minute, int second,
                               int millisecond, TimeSpan offset)
    : DateTimeOffset(DateTime(year, month, day, hour, minute, second, millisecond), offset) {}

// The zero offset is given explicitly because the maximum has no UTC kind, and the constructor
// without an offset would apply the device's.
DateTimeOffset DateTimeOffset::MaxValue() {
  return DateTimeOffset(DateTime::MaxValue(), TimeSpan());
}

DateTimeOffset DateTimeOffset::UnixEpoch() {
  return DateTimeOffset(DateTime::UnixEpoch());
}

DateTimeOffset DateTimeOffset::UtcNow() {
  return DateTimeOffset(DateTime::UtcNow());
}

// Reads the clock once and derives both the reading and the offset from that one instant.
DateTimeOffset DateTimeOffset::Now() {
  return UtcNow().ToLocalTime();
}

// The limits are -62135596800 and 253402300799 seconds, both accepted. They are tested before the
// multiplication, which could otherwise overflow for a large count.
std::optional<DateTimeOffset> DateTimeOffset::TryFromUnixSeconds(std::int64_t seconds) {
  constexpr std::int64_t kMin = -DateTime::kUnixEpochTicks / TimeSpan::kTicksPerSecond;
  constexpr std::int64_t kMax =
      (DateTime::kMaxTicks - DateTime::kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
  if (seconds < kMin || seconds > kMax) return std::nullopt;
  return DateTimeOffset(
      DateTime(DateTime::kUnixEpochTicks + seconds * TimeSpan::kTicksPerSecond, DateTimeKind::Utc));
}

DateTimeOffset DateTimeOffset::FromUnixSeconds(std::int64_t seconds) {
  if (auto value = TryFromUnixSeconds(seconds)) return *value;
  throw ArgumentError("Unix seconds " + std::to_string(seconds) + " leave the years 1 to 9999");
}

DateTimeOffset DateTimeOffset::FromUnixMilliseconds(std::int64_t milliseconds) {
  // Limits in milliseconds, tested before scaling for the same reason as in TryFromUnixSeconds.
  constexpr std::int64_t kMin = -DateTime::kUnixEpochTicks / TimeSpan::kTicksPerMillisecond;
  constexpr std::int64_t kMax =
      (DateTime::kMaxTicks - DateTime::kUnixEpochTicks) / TimeSpan::kTicksPerMillisecond;
  if (milliseconds < kMin || milliseconds > kMax) {
    throw ArgumentError("Unix milliseconds " + std::to_string(milliseconds) +
                        " leave the years 1 to 9999");
  }
  return DateTimeOffset(
      DateTime(DateTime::kUnixEpochTicks + milliseconds * TimeSpan::kTicksPerMillisecond,
               DateTimeKind::Utc));
}

std::optional<DateTimeOffset> DateTimeOffset::FromUtcTime(Clock::UtcTime time) {
  const auto utc = DateTime::FromUtcTime(time);
  if (!utc) return std::nullopt;
  return DateTimeOffset(*utc);
}

// Reading minus offset: 08:30 at +08:00 is 00:30 UTC. Comparison, differences and Unix times all
// rest on this value.
DateTime DateTimeOffset::UtcDateTime() const {
  return DateTime(clock_.Ticks() - MinutesToTicks(offsetMinutes_), DateTimeKind::Utc);
}

DateTime DateTimeOffset::LocalDateTime() const {
  return UtcDateTime().ToLocalTime();
}

DateTimeOffset DateTimeOffset::ToOffset(TimeSpan offset) const {
  const int minutes = CheckedOffsetMinutes(offset);
  // The instant stays fixed and is known to be in range, so here it is the new reading that must
  // be checked: 0001-01-01 00:00 UTC has no reading at -01:00.
  const std::int64_t clock = UtcTicks() + MinutesToTicks(minutes);
  if (clock < 0 || clock > DateTime::kMaxTicks) {
    throw ArgumentError("The date at that offset would leave the years 1 to 9999");
  }
  DateTimeOffset moved;
  moved.clock_ = DateTime(clock);
  moved.offsetMinutes_ = minutes;
  return moved;
}

DateTimeOffset DateTimeOffset::ToLocalTime() const {
  const DateTime utc = UtcDateTime();
  return ToOffset(TimeSpan(MinutesToTicks(DeviceOffsetMinutes(utc))));
}

// Adding moves the reading, and the constructor then checks the instant again. At -01:00, one hour
// added to 9999-12-31 22:30 gives a reading that fits but an instant in year 10000, so it throws.
DateTimeOffset DateTimeOffset::Add(TimeSpan span) const {
  return DateTimeOffset(clock_.Add(span), Offset());
}
DateTimeOffset DateTimeOffset::AddMilliseconds(double value) const {
  return DateTimeOffset(clock_.AddMilliseconds(value), Offset());
}
DateTimeOffset DateTimeOffset::AddSeconds(double value) const {
  return DateTimeOffset(clock_.AddSeconds(value), Offset());
}
DateTimeOffset DateTimeOffset::AddMinutes(double value) const {
  return DateTimeOffset(clock_.AddMinutes(value), Offset());
}
DateTimeOffset DateTimeOffset::AddHours(double value) const {
  return DateTimeOffset(clock_.AddHours(value), Offset());
}
DateTimeOffset DateTimeOffset::AddDays(double value) const {
  return DateTimeOffset(clock_.AddDays(value), Offset());
}
// Months count on the calendar of the reading, not of UTC: 2026-03-01 01:00+08:00 plus one month
// is 2026-04-01 01:00+08:00, although the UTC date was still in February.
DateTimeOffset DateTimeOffset::AddMonths(int months) const {
  return DateTimeOffset(clock_.AddMonths(months), Offset());
}
DateTimeOffset DateTimeOffset::AddYears(int years) const {
  return DateTimeOffset(clock_.AddYears(years), Offset());
}

std::int64_t DateTimeOffset::ToUnixSeconds() const {
  return UtcDateTime().ToUnixSeconds();
}

std::int64_t DateTimeOffset::ToUnixMilliseconds() const {
  return UtcDateTime().ToUnixMilliseconds();
}

// The pattern holds no offset; the suffix is appended afterwards, which is how "Z" can replace
// "+00:00".
std::string DateTimeOffset::ToIsoString(Fraction fraction, bool zuluForZero) const {
  const std::string offset =
      zuluForZero && offsetMinutes_ == 0 ? "Z" : date_text::OffsetText(offsetMinutes_);
  return date_text::Format(clock_,
                           fraction == Fraction::Seven ? "yyyy-MM-ddTHH:mm:ss.fffffff"
                                                       : "yyyy-MM-ddTHH:mm:ss.FFFFFFF",
                           offsetMinutes_, "") +
         offset;
}

std::string DateTimeOffset::Format(std::string_view pattern) const {
  return date_text::Format(clock_, pattern, offsetMinutes_, date_text::OffsetText(offsetMinutes_));
}

namespace {

// Shared last step of both parsers: builds the value from the parsed fields, or gives nothing when
// they are absent, form no valid clock reading or fall out of range.
std::optional<DateTimeOffset> FromFields(const std::optional<date_text::Fields>& fields) {
  if (!fields) return std::nullopt;
  const auto clock = date_text::ClockOf(*fields);
  if (!clock) return std::nullopt;
  int minutes = 0;
  if (fields->offsetMinutes) {
    minutes = *fields->offsetMinutes;
  } else {
    // No offset written: the reading is local, at the offset in force then.
    minutes = static_cast<int>(
        (clock->Ticks() - clock->WithKind(DateTimeKind::Local).ToUniversalTime().Ticks()) /
        TimeSpan::kTicksPerMinute);
  }
  // Repeats the constructor's limits, because the constructor would throw where a parser must
  // return nothing.
  if (minutes < -DateTimeOffset::kMaxOffsetMinutes || minutes > DateTimeOffset::kMaxOffsetMinutes) {
    return std::nullopt;
  }
  const std::int64_t utc = clock->Ticks() - MinutesToTicks(minutes);
  if (utc < 0 || utc > DateTime::kMaxTicks) return std::nullopt;
  return DateTimeOffset(*clock, TimeSpan(MinutesToTicks(minutes)));
}

}  // namespace

std::optional<DateTimeOffset> DateTimeOffset::ParseIso(std::string_view text) {
  return FromFields(date_text::ParseIso(text));
}

std::optional<DateTimeOffset> DateTimeOffset::ParseExact(std::string_view text,
                                                         std::string_view pattern) {
  return FromFields(date_text::ParseExact(text, pattern));
}

}  // namespace qm
