/*
 * Writes a clock reading as text by a pattern, and reads text back into fields. Formatting and
 * exact parsing both walk the pattern in runs of one repeated character, where the run's length
 * picks the width or the form of a field. Both parsers pull the text through a forward-moving
 * reader, which must be at the end when the pattern or grammar is done. They then check the fields
 * against the calendar, so any fields they return name a reading that exists. The only shared
 * state is constant name tables, which keeps the functions free of locks.
 */
#include "platform/time/date_text.h"

#include <array>

#include "platform/time/date_time.h"

namespace qm::date_text {
namespace {

// January is at 0, so callers shift by one from a month number: formatting looks up month minus 1
// and parsing stores index plus 1.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Sunday is first because the index must equal the numeric value of `DayOfWeek()`, both when
// writing a name and when checking a parsed one.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// `width` is a minimum: short numbers get leading zeros and longer ones are never cut. 5 at width
// 2 gives "05", while 2026 at width 3 stays "2026".
void AppendNumber(std::string& out, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

// Folds only A to Z, independent of any locale. The length check also rejects a name that the end
// of the text cuts short.
bool EqualsAsciiIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// `at` must lie inside the pattern. The result is then at least 1, so the loops that step by it
// always move on.
std::size_t RunLength(std::string_view pattern, std::size_t at) {
  std::size_t end = at;
  while (end < pattern.size() && pattern[end] == pattern[at])
    ++end;
  return end - at;
}

// A quoted literal starting at `at` (the quote): its text, and `*at` moved past the closing quote.
std::string QuotedLiteral(std::string_view pattern, std::size_t* at) {
  const char quote = pattern[*at];
  std::string literal;
  std::size_t i = *at + 1;
  while (i < pattern.size() && pattern[i] != quote) {
    // A backslash keeps the next character as it is, so an escaped quote does not end the literal.
    // A literal left open runs to the end of the pattern.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
    literal.push_back(pattern[i++]);
  }
  *at = i < pattern.size() ? i + 1 : i;
  return literal;
}

}  // namespace

std::string OffsetText(int minutes) {
  std::string out = minutes < 0 ? "-" : "+";
  // The sign is written apart from the digits. Dividing -30 by 60 gives 0 hours and would lose the
  // minus, while the magnitude gives "-00:30".
  const int magnitude = minutes < 0 ? -minutes : minutes;
  AppendNumber(out, magnitude / 60, 2);
  out += ":";
  AppendNumber(out, magnitude % 60, 2);
  return out;
}

// Letters with no case of their own, such as the "T" in an ISO pattern, are copied through. Each
// case either breaks, to step past the whole run, or moves `at` itself and continues.
std::string Format(const DateTime& clock, std::string_view pattern, int offsetMinutes,
                   std::string_view kindSuffix) {
  std::string out;
  const std::int64_t fraction = clock.Ticks() % TimeSpan::kTicksPerSecond;
  for (std::size_t at = 0; at < pattern.size();) {
    const char c = pattern[at];
    const std::size_t count = RunLength(pattern, at);
    const int n = static_cast<int>(count);
    switch (c) {
      case 'y':
        if (count <= 2) {
          // 2005 gives "05" for "yy" and "5" for "y".
          AppendNumber(out, clock.Year() % 100, n);
        } else {
          AppendNumber(out, clock.Year(), n);
        }
        break;
      case 'M':
        if (count <= 2) {
          AppendNumber(out, clock.Month(), n);
        } else {
          const std::string_view name = kMonthNames[static_cast<std::size_t>(clock.Month() - 1)];
          // Three letters give the short form, "Jan"; four or more give the full name.
          out += count == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'd':
        if (count <= 2) {
          AppendNumber(out, clock.Day(), n);
        } else {
          const std::string_view name = kDayNames[static_cast<std::size_t>(clock.DayOfWeek())];
          out += count == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'H':
        AppendNumber(out, clock.Hour(), std::min(n, 2));
        break;
      case 'h':
        // Maps hours 0 to 23 onto 12, 1 to 11, twice: hour 0 gives 11 % 12 + 1 = 12, and hour 13
        // gives 24 % 12 + 1 = 1.
        AppendNumber(out, (clock.Hour() + 11) % 12 + 1, std::min(n, 2));
        break;
      case 'm':
        AppendNumber(out, clock.Minute(), std::min(n, 2));
        break;
      case 's':
        AppendNumber(out, clock.Second(), std::min(n, 2));
        break;
      case 't': {
        const std::string_view marker = clock.Hour() < 12 ? "AM" : "PM";
        out += count == 1 ? marker.substr(0, 1) : marker;
        break;
      }
      case 'f':
      case 'F': {
        // A tick has seven decimal places, so longer runs are capped there.
        const int digits = std::min(n, 7);
        std::int64_t value = fraction;
        // Drops the places not asked for, cutting rather than rounding, so the text never runs
        // into the next second. For "fff", 1234567 ticks are divided by ten four times and give
        // 123; 50000 ticks give 5, padded to "005".
        for (int i = digits; i < 7; ++i)
          value /= 10;
        std::string text;
        AppendNumber(text, value, digits);
        if (c == 'F') {
          // Trailing zeros go for "F" only: 1230000 ticks under "FFFFFFF" leave "123".
          while (!text.empty() && text.back() == '0')
            text.pop_back();
          // Nothing to write: the point before it goes too ("12:00:00" rather than "12:00:00.").
          if (text.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += text;
        break;
      }
      case 'z': {
        const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        if (count >= 3) {
          out += OffsetText(offsetMinutes);
        } else {
          out += offsetMinutes < 0 ? "-" : "+";
          // One or two letters write whole hours only, so an offset of 330 minutes comes out as
          // "+05" for "zz".
          AppendNumber(out, magnitude / 60, n);
        }
        break;
      }
      case 'K':
        // Written once however long the run is.
        out += kindSuffix;
        break;
      case '\'':
      case '"': {
        std::size_t next = at;
        out += QuotedLiteral(pattern, &next);
        // Moves by the literal's own length, not by the run: in an empty literal the two quotes
        // form one run of 2 but are a start and an end.
        at = next;
        continue;
      }
      case '\\':
        if (at + 1 < pattern.size()) out.push_back(pattern[at + 1]);
        at += 2;
        continue;
      case '%':
        // Skipped without output, so "%d" formats just as "d" does.
        ++at;
        continue;
      default:
        out.append(count, c);
        break;
    }
    at += count;
  }
  return out;
}

namespace {

// A cursor over text that the caller must keep alive, as only a view is held. `Take`, `TakeText`
// and `Name` leave the position alone when they fail; `Number`, `Fraction` and `Offset` may
// already have consumed characters, so their failure has to end the parse.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The position never passes the end: a NUL in a pattern matches a NUL of the text, never the
  // end of it.
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  bool Take(char c) {
    if (AtEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool TakeText(std::string_view literal) {
    // An empty literal matches anywhere, even at the end of the text.
    if (text_.substr(at_).substr(0, literal.size()) != literal) return false;
    at_ += literal.size();
    return true;
  }
  // Between `min` and `max` digits.
  bool Number(int min, int max, int* value) {
    int digits = 0;
    int result = 0;
    while (digits < max && !AtEnd() && IsDigit(Peek())) {
      // A tenth digit fails the field, since ten digits may overflow an int; nine still read.
      if (digits == 9) return false;
      result = result * 10 + (text_[at_++] - '0');
      ++digits;
    }
    *value = result;
    // `value` is set even on failure, so the result must be checked before the value is used.
    return digits >= min;
  }
  // Between `min` and `max` digits as ticks (seven places); digits beyond `max` are an error.
  bool Fraction(int min, int max, std::int64_t* ticks) {
    int digits = 0;
    std::int64_t value = 0;
    while (digits < max && !AtEnd() && IsDigit(Peek())) {
      // Digits after the seventh are consumed but not kept, so nine digits 123456789 read as
      // 1234567 ticks.
      if (digits < 7) value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++digits;
    }
    // Scales short fractions up to ticks: ".5" reads 5, then six multiplications by ten give
    // 5000000, half a second.
    for (int i = std::min(digits, 7); i < 7; ++i)
      value *= 10;
    *ticks = value;
    return digits >= min;
  }
  // A name of `names` (or its first three letters when `shortForm`), ignoring case.
  template <std::size_t N>
  bool Name(const std::array<std::string_view, N>& names, bool shortForm, int* index) {
    for (std::size_t i = 0; i < N; ++i) {
      const std::string_view name = shortForm ? names[i].substr(0, 3) : names[i];
      if (EqualsAsciiIgnoreCase(text_.substr(at_).substr(0, name.size()), name)) {
        at_ += name.size();
        *index = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }
  // "+08:00" (colon optional unless `needColon`), "+08", "+8" when `minutesOptional`.
  bool Offset(bool minutesOptional, bool needColon, int* minutes) {
    const char sign = Peek();
    if (sign != '+' && sign != '-') return false;
    ++at_;
    int hours = 0;
    int mins = 0;
    // Hours take at most two digits and stop at 14. "+530" is therefore refused, as its first two
    // digits read as 53 hours.
    if (!Number(minutesOptional ? 1 : 2, 2, &hours) || hours > 14) return false;
    const bool colon = Take(':');
    // Once a colon is taken the minutes must follow, even where they are optional.
    if (colon || (!needColon && IsDigit(Peek()))) {
      if (!Number(2, 2, &mins) || mins > 59) return false;
    } else if (!minutesOptional) {
      return false;
    }
    *minutes = (hours * 60 + mins) * (sign == '-' ? -1 : 1);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                           text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

// Accepts a date alone or a date with at least hours and minutes; seconds, fraction and zone are
// optional. Blanks around the text are ignored. With no zone, `offsetMinutes` stays empty, which
// callers can tell apart from an offset of 0.
std::optional<Fields> ParseIso(std::string_view text) {
  Reader reader(TrimBlanks(text));
  Fields fields;
  if (!reader.Number(4, 4, &fields.year) || !reader.Take('-') ||
      !reader.Number(2, 2, &fields.month) || !reader.Take('-') ||
      !reader.Number(2, 2, &fields.day)) {
    return std::nullopt;
  }
  if (reader.Take('T') || reader.Take('t') || reader.Take(' ')) {
    if (!reader.Number(2, 2, &fields.hour) || !reader.Take(':') ||
        !reader.Number(2, 2, &fields.minute)) {
      return std::nullopt;
    }
    if (reader.Take(':')) {
      if (!reader.Number(2, 2, &fields.second)) return std::nullopt;
      // A point needs at least one digit after it. Up to 100 are accepted, though only seven
      // count.
      if (reader.Take('.') && !reader.Fraction(1, 100, &fields.fractionTicks)) return std::nullopt;
    }
    if (reader.Take('Z') || reader.Take('z')) {
      fields.zulu = true;
      fields.offsetMinutes = 0;
    } else if (reader.Peek() == '+' || reader.Peek() == '-') {
      int minutes = 0;
      if (!reader.Offset(true, false, &minutes)) return std::nullopt;
      fields.offsetMinutes = minutes;
    }
  }
  // Text left over fails the parse, such as a zone straight after a date without a time.
  if (!reader.AtEnd()) return std::nullopt;
  if (!ClockOf(fields)) return std::nullopt;
  return fields;
}

// Reads text by the same letters that `Format` writes. Blanks are not trimmed, and fields the
// pattern does not name keep their defaults, so a pattern with only a time yields a reading on day
// one of year 1.
std::optional<Fields> ParseExact(std::string_view text, std::string_view pattern) {
  Reader reader(text);
  Fields fields;
  std::optional<bool> afternoon;
  std::optional<int> weekday;
  bool twelveHour = false;
  for (std::size_t at = 0; at < pattern.size();) {
    const char c = pattern[at];
    const std::size_t count = RunLength(pattern, at);
    const int n = static_cast<int>(count);
    bool ok = true;
    int index = 0;
    switch (c) {
      case 'y':
        if (count <= 2) {
          int year = 0;
          ok = reader.Number(count == 1 ? 1 : 2, 2, &year);
          // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
          fields.year = year <= 49 ? 2000 + year : 1900 + year;
        } else {
          // "yyyy" takes exactly four digits, "yyy" takes three or four, and longer runs take
          // exactly their own length.
          ok = reader.Number(n, std::max(n, 4), &fields.year);
        }
        break;
      case 'M':
        if (count <= 2) {
          ok = reader.Number(n, 2, &fields.month);
        } else {
          ok = reader.Name(kMonthNames, count == 3, &index);
          fields.month = index + 1;
        }
        break;
      case 'd':
        if (count <= 2) {
          ok = reader.Number(n, 2, &fields.day);
        } else {
          ok = reader.Name(kDayNames, count == 3, &index);
          // Held back until the whole date is known, since the day name may come before the day,
          // month and year.
          weekday = index;
        }
        break;
      case 'H':
        ok = reader.Number(std::min(n, 2), 2, &fields.hour);
        break;
      case 'h':
        ok =
            reader.Number(std::min(n, 2), 2, &fields.hour) && fields.hour >= 1 && fields.hour <= 12;
        twelveHour = true;
        break;
      case 'm':
        ok = reader.Number(std::min(n, 2), 2, &fields.minute);
        break;
      case 's':
        ok = reader.Number(std::min(n, 2), 2, &fields.second);
        break;
      case 'f':
        // More than seven letters fail the parse here, while `Format` caps them at seven.
        ok = count <= 7 && reader.Fraction(n, n, &fields.fractionTicks);
        break;
      case 'F':
        ok = count <= 7 && reader.Fraction(0, n, &fields.fractionTicks);
        break;
      case 't':
        // Both letters must share one case: "AM" and "am" pass, "Am" does not.
        if (reader.TakeText(count == 1 ? "A" : "AM") || reader.TakeText(count == 1 ? "a" : "am")) {
          afternoon = false;
        } else if (reader.TakeText(count == 1 ? "P" : "PM") ||
                   reader.TakeText(count == 1 ? "p" : "pm")) {
          afternoon = true;
        } else {
          ok = false;
        }
        break;
      case 'z': {
        int minutes = 0;
        ok = reader.Offset(count < 3, count >= 3, &minutes);
        fields.offsetMinutes = minutes;
        break;
      }
      case 'K':
        // A missing zone is accepted too: with neither "Z" nor a sign next, nothing is consumed
        // and the offset stays empty.
        if (reader.Take('Z')) {
          fields.zulu = true;
          fields.offsetMinutes = 0;
        } else if (reader.Peek() == '+' || reader.Peek() == '-') {
          int minutes = 0;
          ok = reader.Offset(false, true, &minutes);
          fields.offsetMinutes = minutes;
        }
        break;
      case '\'':
      case '"': {
        std::size_t next = at;
        ok = reader.TakeText(QuotedLiteral(pattern, &next));
        if (!ok) return std::nullopt;
        at = next;
        continue;
      }
      case '\\':
        if (at + 1 >= pattern.size() || !reader.Take(pattern[at + 1])) return std::nullopt;
        at += 2;
        continue;
      case '%':
        ++at;
        continue;
      default:
        for (std::size_t i = 0; i < count && ok; ++i)
          ok = reader.Take(c);
        break;
    }
    if (!ok) return std::nullopt;
    at += count;
  }
  if (!reader.AtEnd()) return std::nullopt;
  if (twelveHour) {
    // Runs after the loop because the AM/PM marker may stand before or after the hour. 12 becomes
    // 0, so 12 AM is hour 0 and 12 PM is 0 + 12 = 12; without a marker the hour counts as morning.
    fields.hour %= 12;
    if (afternoon.value_or(false)) fields.hour += 12;
  } else if (afternoon && *afternoon && fields.hour < 12) {
    // A 24-hour field with a PM marker: 3 becomes 15, while 15 stays as it is.
    fields.hour += 12;
  }
  const auto clock = ClockOf(fields);
  if (!clock) return std::nullopt;
  // A day name must agree with the date: 2026-01-01 was a Thursday, so "Fri" beside it fails.
  if (weekday && static_cast<int>(clock->DayOfWeek()) != *weekday) return std::nullopt;
  return fields;
}

// The calendar check for both parsers, refusing dates such as 30 February. The fraction is added
// afterwards because `TryMake` is given whole seconds only.
std::optional<DateTime> ClockOf(const Fields& fields) {
  auto clock = DateTime::TryMake(fields.year, fields.month, fields.day, fields.hour, fields.minute,
                                 fields.second);
  if (!clock) return std::nullopt;
  return clock->AddTicks(fields.fractionTicks);
}

}  // namespace qm::date_text
