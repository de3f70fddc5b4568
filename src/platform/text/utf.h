#pragma once

// UTF-8 checks and conversions, and lengths counted in UTF-16 units. Text is UTF-8 everywhere in
// the runtime; peers (Java, servers' length limits, link indices) count UTF-16 units, and every
// such length goes through `Utf16Length` and the cuts below, so a cut never splits a character.
// Invalid bytes count and convert as U+FFFD, one per maximal bad sequence. Any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace qm::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsValidUtf8(std::string_view bytes);
// Valid UTF-8 without C0 control characters or DEL: safe to show in a log line as it is.
bool IsPrintableText(std::string_view bytes);
// The text with each invalid sequence replaced by U+FFFD; valid text comes back unchanged.
std::string DecodeUtf8Lossy(std::string_view bytes);

// Reads the code point at `*at` and moves `*at` past it; an invalid sequence reads as U+FFFD and
// is skipped. `*at` must be below `text.size()`.
char32_t NextCodePoint(std::string_view text, std::size_t* at);
// Appends `codePoint` as UTF-8; a surrogate or a value beyond U+10FFFF appends U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// The number of UTF-16 units of the text (2 for a character beyond U+FFFF).
std::size_t Utf16Length(std::string_view text);
// The longest prefix of at most `maxUnits` UTF-16 units, whole characters only.
std::string_view Utf16Prefix(std::string_view text, std::size_t maxUnits);
// The part starting `start` units in, at most `length` units long; positions inside a character
// move to its end (start) or its start (end). A start beyond the end gives "".
std::string_view Utf16Substring(std::string_view text, std::size_t start,
                                std::size_t length = std::string_view::npos);
// Byte offset of the character at UTF-16 position `units` (a position inside a pair gives the
// pair's start; beyond the end, the end), and the UTF-16 position of a byte offset.
std::size_t Utf16ToByteOffset(std::string_view text, std::size_t units);
std::size_t ByteToUtf16Offset(std::string_view text, std::size_t bytes);

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);

}  // namespace qm::text
