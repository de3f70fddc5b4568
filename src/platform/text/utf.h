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

// Bytes read as text, the way files and replies are read: a leading byte-order mark (UTF-8,
// UTF-16 LE or BE, UTF-32 LE or BE) chooses the encoding and is dropped; without one the bytes
// are UTF-8. Invalid sequences, unpaired surrogates and a cut character at the end become U+FFFD.
// Valid UTF-8 without a mark comes back unchanged.
std::string DecodeText(std::string_view bytes);

// `DecodeText` over a stream read in pieces: `Decode` gives the text of each piece in turn
// (holding back a character or a mark that the piece cuts, until the next piece), `Finish` what
// is left at the end. One thread at a time.
class TextDecoder {
 public:
  std::string Decode(std::string_view piece);
  std::string Finish();

 private:
  enum class Encoding : unsigned char { Unknown, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };
  void Detect(bool last);
  std::string Convert(bool last);

  Encoding encoding_ = Encoding::Unknown;
  std::string held_;
};

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);

}  // namespace qm::text
