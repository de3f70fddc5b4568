/*
 * Checks UTF-8 and converts between UTF-8, UTF-16 and UTF-32. Reading UTF-8 rests on
 * ValidSequence, which NextCodePoint turns into a cursor that always moves forward, and AppendUtf8
 * writes the characters that are built one by one. The UTF-16 lengths and cuts count units while
 * walking whole characters, so they take time linear in the text. TextDecoder collects bytes in
 * `held_`, settles the encoding once from the leading mark, then converts what is complete and
 * keeps the rest for the next piece; Finish must come last to flush it.
 */
#include "platform/text/utf.h"

#include <cstdint>
#include <utility>

namespace qm::text {
namespace {

// Length of a valid sequence starting at `at`, or 0 when the bytes there are invalid. `*bad`
// then gets the length of the maximal invalid subpart (at least 1), which becomes one U+FFFD.
std::size_t ValidSequence(std::string_view text, std::size_t at, char32_t* out, std::size_t* bad) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) {
    *out = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  // The range allowed for the second byte. Narrowing it for certain leads rejects overlong forms
  // (E0, F0), surrogates (ED) and values beyond U+10FFFF (F4) before the value is built.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // C0 and C1 could begin only overlong forms, so they fall to the invalid case with stray
  // continuation bytes and leads above F4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The text ends inside the sequence. F0 9F 98 at the end gives a bad length of 3, so the three
    // bytes become a single U+FFFD.
    if (at + i >= text.size()) {
      *bad = i;
      return 0;
    }
    const std::uint8_t next = byte(at + i);
    const std::uint8_t min = i == 1 ? low : 0x80;
    const std::uint8_t max = i == 1 ? high : 0xBF;
    // The offending byte is not counted as bad, since it may begin a character itself: in E2 41
    // only E2 is replaced and "A" survives.
    if (next < min || next > max) {
      *bad = i;
      return 0;
    }
    // Each continuation byte adds 6 bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (next & 0x3F);
  }
  *out = value;
  return length;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t* at) {
  char32_t value = 0;
  std::size_t bad = 0;
  const std::size_t length = ValidSequence(text, *at, &value, &bad);
  // `bad` is at least 1 here, so loops over the text end even on invalid input.
  if (length == 0) {
    *at += bad;
    return kReplacementCharacter;
  }
  *at += length;
  return value;
}

bool IsValidUtf8(std::string_view bytes) {
  char32_t value = 0;
  std::size_t bad = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = ValidSequence(bytes, at, &value, &bad);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

bool IsPrintableText(std::string_view bytes) {
  for (const char c : bytes) {
    // Testing single bytes is enough: every byte of a multi-byte character is 0x80 or above and
    // cannot look like a control character.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return IsValidUtf8(bytes);
}

std::string DecodeUtf8Lossy(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  char32_t value = 0;
  std::size_t bad = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = ValidSequence(bytes, at, &value, &bad);
    if (length == 0) {
      AppendUtf8(out, kReplacementCharacter);
      at += bad;
    } else {
      // Valid sequences are copied as bytes, with no need to encode them again.
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Replaced before the length is chosen, so the output is valid UTF-8 for any input value.
  if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = kReplacementCharacter;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    units += NextCodePoint(text, &at) >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::size_t Utf16ToByteOffset(std::string_view text, std::size_t units) {
  std::size_t counted = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t next = at;
    const std::size_t width = NextCodePoint(text, &next) >= 0x10000 ? 2 : 1;
    // A character that would pass `units` is left out whole. In "a", U+1F600, "b", position 2
    // falls inside the pair, so the result is byte 1, where the pair starts.
    if (counted + width > units) break;
    counted += width;
    at = next;
  }
  return at;
}

std::size_t ByteToUtf16Offset(std::string_view text, std::size_t bytes) {
  std::size_t units = 0;
  // A byte offset inside a character counts that whole character, because the step over it began
  // before `bytes`.
  for (std::size_t at = 0; at < text.size() && at < bytes;) {
    units += NextCodePoint(text, &at) >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::string_view Utf16Prefix(std::string_view text, std::size_t maxUnits) {
  return text.substr(0, Utf16ToByteOffset(text, maxUnits));
}

std::string_view Utf16Substring(std::string_view text, std::size_t start, std::size_t length) {
  // A start inside a pair moves to its end: take the first offset at or beyond `start`.
  std::size_t counted = 0;
  std::size_t at = 0;
  while (at < text.size() && counted < start) {
    counted += NextCodePoint(text, &at) >= 0x10000 ? 2 : 1;
  }
  // `length` is counted from the moved start. With "a", U+1F600, "b" and a start of 2, `counted`
  // goes 1, 3 and the rest is "b".
  const std::string_view rest = text.substr(at);
  return Utf16Prefix(rest, length);
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);  // a lone surrogate becomes U+FFFD there
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = NextCodePoint(text, &at);
    if (c >= 0x10000) {
      // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and lower
      // ten bits DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      // One unit is enough, and it is never a surrogate, since NextCodePoint does not return one.
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::u32string Utf8ToUtf32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();)
    out.push_back(NextCodePoint(text, &at));
  return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text)
    AppendUtf8(out, c);
  return out;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
// The length is given because the mark contains zero bytes, at which a plain literal would end.
constexpr std::string_view kUtf32LeMark{"\xFF\xFE\0\0", 4};
constexpr std::string_view kUtf32BeMark{"\0\0\xFE\xFF", 4};

// Whether `bytes`, shorter than the sequence that its lead byte begins, may still become valid.
bool IsValidPrefix(std::string_view bytes) {
  // `bytes` must not be empty. The limits below repeat those of ValidSequence and must change with
  // them, or Convert would hold back bytes that are already invalid, or release a character that
  // is merely cut.
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0xC2 || lead > 0xF4) return false;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (bytes.size() >= length) return false;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return false;
  }
  return true;
}

// Where the UTF-8 text stops holding only whole characters: a valid start of a sequence that the
// end of the piece cuts is held back for the next piece.
std::size_t WholeUtf8End(std::string_view bytes) {
  // Three bytes are enough to look back, since a cut sequence lacks at least one of at most four.
  // For a piece ending in E2 82, the loop passes 82, finds the lead E2 and returns its position.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const std::size_t start = bytes.size() - back;
    const auto byte = static_cast<std::uint8_t>(bytes[start]);
    if (byte < 0x80) return bytes.size();
    if (byte >= 0xC0) return IsValidPrefix(bytes.substr(start)) ? start : bytes.size();
  }
  return bytes.size();
}

}  // namespace

void TextDecoder::Detect(bool last) {
  // UTF-32 LE's mark begins with UTF-16 LE's, so it is tried first.
  static constexpr std::pair<std::string_view, Encoding> kMarks[] = {
      {kUtf8Mark, Encoding::Utf8},       {kUtf32LeMark, Encoding::Utf32Le},
      {kUtf32BeMark, Encoding::Utf32Be}, {kUtf16LeMark, Encoding::Utf16Le},
      {kUtf16BeMark, Encoding::Utf16Be},
  };
  // An empty start is a prefix of each mark, so empty pieces leave the encoding open. FF FE alone
  // also waits, as two zero bytes may follow; with `last` set it is taken as UTF-16 LE.
  const std::string_view start = held_;
  // A mark that the piece may have cut waits for more bytes.
  for (const auto& [mark, encoding] : kMarks) {
    if (!last && start.size() < mark.size() && mark.starts_with(start)) return;
  }
  // Without a mark the text is UTF-8, and nothing is removed from `held_`.
  encoding_ = Encoding::Utf8;
  for (const auto& [mark, encoding] : kMarks) {
    if (start.starts_with(mark)) {
      encoding_ = encoding;
      held_.erase(0, mark.size());
      return;
    }
  }
}

std::string TextDecoder::Decode(std::string_view piece) {
  held_.append(piece);
  // Detection may need several pieces; until it settles, the bytes stay in `held_` and the result
  // is empty.
  if (encoding_ == Encoding::Unknown) Detect(false);
  return encoding_ == Encoding::Unknown ? std::string() : Convert(false);
}

std::string TextDecoder::Finish() {
  if (encoding_ == Encoding::Unknown) Detect(true);
  // This empties `held_` but keeps `encoding_`, so another text needs a new decoder.
  return Convert(true);
}

std::string TextDecoder::Convert(bool last) {
  std::string out;
  if (encoding_ == Encoding::Utf8) {
    const std::size_t end = last ? held_.size() : WholeUtf8End(held_);
    out = DecodeUtf8Lossy(std::string_view(held_).substr(0, end));
    held_.erase(0, end);
    return out;
  }
  const bool wide = encoding_ == Encoding::Utf32Le || encoding_ == Encoding::Utf32Be;
  const bool little = encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf32Le;
  const std::size_t width = wide ? 4 : 2;
  const auto unit = [&](std::size_t at) {
    char32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      // Bytes are taken from the most significant down: 41 00 in little-endian order is read as
      // 00, then 41, giving 0x0041.
      const auto byte = static_cast<std::uint8_t>(held_[at + (little ? width - 1 - i : i)]);
      value = (value << 8) | byte;
    }
    return value;
  };
  std::size_t at = 0;
  while (at + width <= held_.size()) {
    const char32_t value = unit(at);
    if (!wide && value >= 0xD800 && value < 0xDC00) {
      // A high surrogate: its pair follows, or it stands alone.
      if (at + 2 * width > held_.size() && !last) break;
      // 0 stands for no following unit and fails the range test below. If the next unit is not a
      // low surrogate, only the high one is consumed and the next one is read in its own right.
      const char32_t low = at + 2 * width <= held_.size() ? unit(at + width) : 0;
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00));
        at += 2 * width;
        continue;
      }
    }
    AppendUtf8(out, value);  // a lone surrogate or a value beyond U+10FFFF gives U+FFFD
    at += width;
  }
  held_.erase(0, at);
  // Fewer than `width` bytes can be left here, and together they give one U+FFFD.
  if (last && !held_.empty()) {
    AppendUtf8(out, kReplacementCharacter);  // a unit cut at the end
    held_.clear();
  }
  return out;
}

std::string DecodeText(std::string_view bytes) {
  const auto first = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
  // These are the first bytes of the known marks; 0 begins the UTF-32 BE one. Any other valid text
  // is returned without a decoder. Empty input counts as 0 and comes out empty through the
  // decoder.
  const bool mayHaveMark = first == 0xEF || first == 0xFF || first == 0xFE || first == 0;
  if (!mayHaveMark && IsValidUtf8(bytes)) return std::string(bytes);
  TextDecoder decoder;
  auto text = decoder.Decode(bytes);
  text += decoder.Finish();
  return text;
}

}  // namespace qm::text
