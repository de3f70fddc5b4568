#pragma once

// Date and time text shared by `DateTime` and `DateTimeOffset`: custom patterns and ISO 8601.
// Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {
class DateTime;
}

namespace qm::date_text {

// What a text held: a clock reading and, when the text had one, its offset.
struct Fields {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int64_t fractionTicks = 0;
  std::optional<int> offsetMinutes;  // "+08:00", or 0 for "Z"
  bool zulu = false;
};

// "+08:00", "-05:30", "+00:00".
std::string OffsetText(int minutes);

// `clock` written by `pattern`; "z" letters write `offsetMinutes`, "K" writes `kindSuffix`.
std::string Format(const DateTime& clock, std::string_view pattern, int offsetMinutes,
                   std::string_view kindSuffix);

std::optional<Fields> ParseIso(std::string_view text);
std::optional<Fields> ParseExact(std::string_view text, std::string_view pattern);

// The clock reading of `fields`, or nothing when it does not exist.
std::optional<DateTime> ClockOf(const Fields& fields);

}  // namespace qm::date_text
