#pragma once

// JSON text of a free value, compact or indented (two blanks a level, "\n" between lines,
// `"key": value`). Object members with null values are written or left out; array elements are
// always written. Any thread.
//
// Text that is not valid UTF-8 is written as it reads, each invalid sequence as U+FFFD. Throws
// `WriteError` for a number that is not finite and for nesting deeper than `kMaxDepth`.

#include <string>

#include "platform/json/value.h"

namespace qm::json {

enum class Format : std::uint8_t { Compact, Indented };
enum class Nulls : std::uint8_t { Write, Omit };

std::string Write(const Value& value, Format format = Format::Compact, Nulls nulls = Nulls::Write);
void WriteTo(std::string& out, const Value& value, Format format = Format::Compact,
             Nulls nulls = Nulls::Write);

// A string as a JSON string literal, quotes included.
std::string Quote(std::string_view text);

}  // namespace qm::json
