#pragma once

// Unicode-aware string helpers: white space, trim, case, and ordinal comparisons. Case mapping is
// the invariant simple (one to one) mapping of the Unicode data; comparisons are ordinal, by
// UTF-16 unit as peers sort. Any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ascii_case.h"

namespace qm::text {

// Unicode White_Space: tab to carriage return, blank, U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F and U+3000.
bool IsWhiteSpace(char32_t c);
// Empty or only white space.
bool IsBlank(std::string_view text);

std::string_view Trim(std::string_view text);
std::string_view TrimStart(std::string_view text);
std::string_view TrimEnd(std::string_view text);
// Removes any of the code points in `characters` at both ends.
std::string_view Trim(std::string_view text, std::u32string_view characters);

char32_t ToLower(char32_t c);
char32_t ToUpper(char32_t c);
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
using qm::ToLowerAscii;
using qm::ToUpperAscii;

// Ordinal order of UTF-16 units: negative, zero or positive.
int CompareOrdinal(std::string_view a, std::string_view b);
// The same after mapping both sides to upper case, character by character.
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
// Byte offset of the first case-blind occurrence, or npos.
std::size_t FindIgnoreCase(std::string_view text, std::string_view part, std::size_t from = 0);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

// Every part between separators, empty parts included ("a,,b" gives three).
std::vector<std::string> Split(std::string_view text, std::string_view separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace qm::text
