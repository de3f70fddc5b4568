/*
 * Does checked arithmetic on 64-bit tick counts and converts them to and from units and text.
 * Factories from floating-point units share one rounding and range check, and addition and
 * subtraction share one overflow check. Overflow raises ArgumentError, except in Parse, which
 * turns it into an empty result. ToString and Parse take special care of the minimum value, whose
 * magnitude has no positive 64-bit counterpart.
 */
#include "platform/time/time_span.h"

#include <cmath>
#include <cstdio>

#include "platform/base/errors.h"

namespace qm {
namespace {

// Scales to ticks and rounds halves away from zero: 0.00000016 seconds is 1.6 ticks and becomes 2.
TimeSpan FromUnits(double value, double ticksPerUnit, const char* what) {
  if (std::isnan(value))
    throw ArgumentError(std::string("TimeSpan from ") + what + ": not a number");
  // The range is tested while the value is still a double, because casting one that does not fit
  // is undefined. Infinities fail the test as well, while exactly -2^63 passes as MinValue.
  const double ticks = std::round(value * ticksPerUnit);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(ticks < 9223372036854775808.0 && ticks >= -9223372036854775808.0)) {
    throw ArgumentError(std::string("TimeSpan from ") + what + ": out of range");
  }
  return TimeSpan(static_cast<std::int64_t>(ticks));
}

// The builtins report overflow instead of running into undefined signed arithmetic.
std::int64_t Checked(std::int64_t a, std::int64_t b, bool add) {
  std::int64_t result = 0;
  if (add ? __builtin_add_overflow(a, b, &result) : __builtin_sub_overflow(a, b, &result)) {
    throw ArgumentError("TimeSpan overflows");
  }
  return result;
}

}  // namespace

// Parts may have mixed signs and exceed their usual range: 1 day and -1 hours make 23 hours. The
// running total must fit after each part, so a later part of opposite sign cannot rescue an
// overflow.
TimeSpan TimeSpan::FromParts(std::int64_t days, std::int64_t hours, std::int64_t minutes,
                             std::int64_t seconds, std::int64_t milliseconds) {
  std::int64_t total = 0;
  for (const auto& [count, unit] :
       {std::pair{days, kTicksPerDay}, std::pair{hours, kTicksPerHour},
        std::pair{minutes, kTicksPerMinute}, std::pair{seconds, kTicksPerSecond},
        std::pair{milliseconds, kTicksPerMillisecond}}) {
    std::int64_t part = 0;
    if (__builtin_mul_overflow(count, unit, &part) || __builtin_add_overflow(total, part, &total)) {
      throw ArgumentError("TimeSpan overflows");
    }
  }
  return TimeSpan(total);
}

TimeSpan TimeSpan::FromDays(double days) {
  return FromUnits(days, kTicksPerDay, "days");
}
TimeSpan TimeSpan::FromHours(double hours) {
  return FromUnits(hours, kTicksPerHour, "hours");
}
TimeSpan TimeSpan::FromMinutes(double minutes) {
  return FromUnits(minutes, kTicksPerMinute, "minutes");
}
TimeSpan TimeSpan::FromSeconds(double seconds) {
  return FromUnits(seconds, kTicksPerSecond, "seconds");
}
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
  return FromUnits(milliseconds, kTicksPerMillisecond, "milliseconds");
}

// One tick is 100 ns and the division drops the remainder towards zero: 150 ns gives 1 tick, -150
// ns gives -1.
TimeSpan TimeSpan::FromDuration(std::chrono::nanoseconds duration) {
  return TimeSpan(duration.count() / 100);
}

TimeSpan TimeSpan::Duration() const {
  // The minimum has no positive counterpart, so negating it would overflow.
  if (ticks_ == INT64_MIN) throw ArgumentError("TimeSpan overflows");
  return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

TimeSpan operator+(TimeSpan a, TimeSpan b) {
  return TimeSpan(Checked(a.ticks_, b.ticks_, true));
}
TimeSpan operator-(TimeSpan a, TimeSpan b) {
  return TimeSpan(Checked(a.ticks_, b.ticks_, false));
}

TimeSpan TimeSpan::operator-() const {
  if (ticks_ == INT64_MIN) throw ArgumentError("TimeSpan overflows");
  return TimeSpan(-ticks_);
}

std::string TimeSpan::ToString() const {
  // Written from the magnitude so that MinValue does not overflow.
  const bool negative = ticks_ < 0;
  // Unsigned subtraction from zero wraps to the right magnitude even for INT64_MIN, where it gives
  // 2^63.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
  const std::uint64_t days = magnitude / kTicksPerDay;
  const std::uint64_t rest = magnitude % kTicksPerDay;
  char buffer[64];
  int length = 0;
  // The day part is written only when there is one. The rest is less than a day, so its hours need
  // no remainder by 24.
  if (days > 0) {
    length = std::snprintf(buffer, sizeof(buffer), "%s%llu.%02llu:%02llu:%02llu",
                           negative ? "-" : "", static_cast<unsigned long long>(days),
                           static_cast<unsigned long long>(rest / kTicksPerHour),
                           static_cast<unsigned long long>(rest / kTicksPerMinute % 60),
                           static_cast<unsigned long long>(rest / kTicksPerSecond % 60));
  } else {
    length = std::snprintf(buffer, sizeof(buffer), "%s%02llu:%02llu:%02llu", negative ? "-" : "",
                           static_cast<unsigned long long>(rest / kTicksPerHour),
                           static_cast<unsigned long long>(rest / kTicksPerMinute % 60),
                           static_cast<unsigned long long>(rest / kTicksPerSecond % 60));
  }
  std::string out(buffer, static_cast<std::size_t>(length));
  // The text so far has been copied out, so the buffer can be reused. Padding to seven digits
  // keeps the place value: 1 ms is 10000 ticks and prints as ".0010000".
  if (const std::uint64_t fraction = rest % kTicksPerSecond; fraction != 0) {
    std::snprintf(buffer, sizeof(buffer), ".%07llu", static_cast<unsigned long long>(fraction));
    out += buffer;
  }
  return out;
}

std::optional<TimeSpan> TimeSpan::Parse(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::size_t at = 0;
  // Reads a run of digits at the cursor and fails when there is none or the value exceeds max.
  // Testing after each digit also keeps long input from overflowing. A failure may leave the
  // cursor advanced, so callers give up at once.
  const auto number = [&](std::int64_t max, std::int64_t* out) {
    const std::size_t start = at;
    std::int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at] - '0');
      if (value > max) return false;
      ++at;
    }
    *out = value;
    return at > start;
  };
  std::int64_t days = 0;
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  std::int64_t fraction = 0;
  std::int64_t first = 0;
  // What the first number means depends on what follows: the end or "." makes it days, ":" makes
  // it hours. It is therefore read with the larger limit, the most whole days that fit in 64-bit
  // ticks.
  if (!number(10'675'199, &first)) return std::nullopt;
  if (at == text.size()) {
    days = first;
  } else {
    if (text[at] == '.') {
      days = first;
      ++at;
      if (!number(23, &hours)) return std::nullopt;
    } else {
      hours = first;
      // The wider limit let this through, so hours are checked here: "26:00" is refused, "1.02:00"
      // is the way to write it.
      if (hours > 23) return std::nullopt;
    }
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    ++at;
    if (!number(59, &minutes)) return std::nullopt;
    if (at < text.size() && text[at] == ':') {
      ++at;
      if (!number(59, &seconds)) return std::nullopt;
      if (at < text.size() && text[at] == '.') {
        ++at;
        int digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 7) {
          fraction = fraction * 10 + (text[at++] - '0');
          ++digits;
        }
        if (digits == 0) return std::nullopt;
        // Scales a short fraction to ticks: ".5" reads 5 and is multiplied by ten six times,
        // giving 5000000.
        while (digits++ < 7)
          fraction *= 10;
      }
    }
    // Rejects anything left over, including an eighth fraction digit.
    if (at != text.size()) return std::nullopt;
  }
  // Built with its sign from the start, so that MinValue reads back without overflow.
  const std::int64_t sign = negative ? -1 : 1;
  // FromParts throws on overflow, which becomes an empty result here. The fraction is added
  // separately and can itself cross the limit, hence the second check.
  try {
    const std::int64_t whole =
        FromParts(sign * days, sign * hours, sign * minutes, sign * seconds).Ticks();
    std::int64_t ticks = 0;
    if (__builtin_add_overflow(whole, sign * fraction, &ticks)) return std::nullopt;
    return TimeSpan(ticks);
  } catch (const ArgumentError&) {
    return std::nullopt;
  }
}

}  // namespace qm
