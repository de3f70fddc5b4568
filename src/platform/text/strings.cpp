/*
 * Trims, case-maps, compares, searches and splits UTF-8 text. Trimming, case mapping, comparing
 * and case-blind searching read code points through NextCodePoint, so an invalid sequence takes
 * part as U+FFFD; Split, Join and ReplaceAll work on plain bytes. Case goes through the
 * single-character ToLower and ToUpper, which compute ASCII directly and look up the rest in
 * sorted runs. The trim functions return views into the caller's text, which must outlive them.
 */
#include "platform/text/strings.h"

#include <algorithm>
#include <cstdint>

#include "platform/text/utf.h"

namespace qm::text {
namespace {

// Covers `count` code points, `stride` apart from `first` on, that all map by adding `delta`. With
// first 0x100, count 24, delta 1 and stride 2, 0x104 has offset 4 and index 2, so it maps to
// 0x105; 0x103 has an odd offset and stays as it is. `stride` must not be 0, since MapCase divides
// by it.
struct CaseRun {
  char32_t first;
  std::uint32_t count;
  std::int32_t delta;
  std::uint32_t stride;
};

#include "platform/text/case_table.inc"

template <std::size_t N>
char32_t MapCase(const CaseRun (&runs)[N], char32_t c) {
  // Runs are sorted by first code point: find the last run that starts at or before `c`.
  const auto* run =
      std::upper_bound(std::begin(runs), std::end(runs), c,
                       [](char32_t value, const CaseRun& r) { return value < r.first; });
  // `c` lies before the first run, so there is no earlier run to step back to.
  if (run == std::begin(runs)) return c;
  --run;
  const char32_t offset = c - run->first;
  if (offset % run->stride != 0 || offset / run->stride >= run->count) return c;
  // The sum is signed because `delta` may be negative.
  return static_cast<char32_t>(static_cast<std::int64_t>(c) + run->delta);
}

template <class Map>
std::string MapText(std::string_view text, Map map) {
  std::string out;
  // Only a first guess: a mapped character may need more or fewer bytes than its source.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();)
    AppendUtf8(out, map(NextCodePoint(text, &at)));
  return out;
}

// Code points at `at` of both texts compared one by one after `map`, then by UTF-16 unit order.
template <class Map>
int Compare(std::string_view a, std::string_view b, Map map) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = map(NextCodePoint(a, &i));
    const char32_t y = map(NextCodePoint(b, &j));
    if (x == y) continue;
    // UTF-16 order: characters beyond U+FFFF sort as their high surrogates (D800-DBFF), that is
    // below U+E000-U+FFFF.
    const auto key = [](char32_t c) -> std::uint32_t {
      return c >= 0x10000 ? 0xD800 + ((c - 0x10000) >> 10) : c;
    };
    // U+1F600 gets the key 0xD83D and so sorts below U+FF5E, although its code point is larger.
    // Equal keys for different characters mean that they share a high surrogate, and then code
    // point order is also the order of the low surrogates.
    if (key(x) != key(y)) return key(x) < key(y) ? -1 : 1;
    return x < y ? -1 : 1;
  }
  // One text is a prefix of the other after mapping; the longer one sorts last.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

char32_t Identity(char32_t c) {
  return c;
}
char32_t Upper(char32_t c) {
  return ToUpper(c);
}

}  // namespace

bool IsWhiteSpace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsBlank(std::string_view text) {
  return TrimStart(text).empty();
}

std::string_view TrimStart(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t next = at;
    // `at` moves only after the character proved to be white, so the view starts at the first one
    // to keep.
    if (!IsWhiteSpace(NextCodePoint(text, &next))) break;
    at = next;
  }
  return text.substr(at);
}

std::string_view TrimEnd(std::string_view text) {
  // Walk forward, remembering where the last non-white character ends: UTF-8 is not read backward.
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    // `at` is already past the character here, so `end` includes all its bytes. Text that is all
    // white leaves `end` at 0.
    if (!IsWhiteSpace(NextCodePoint(text, &at))) end = at;
  }
  return text.substr(0, end);
}

std::string_view Trim(std::string_view text) {
  return TrimEnd(TrimStart(text));
}

std::string_view Trim(std::string_view text, std::u32string_view characters) {
  const auto strip = [&](char32_t c) { return characters.find(c) != std::u32string_view::npos; };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!strip(NextCodePoint(text, &next))) break;
    start = next;
  }
  // Starting from `start` keeps the length at 0 when every character is stripped.
  std::size_t end = start;
  for (std::size_t at = start; at < text.size();) {
    if (!strip(NextCodePoint(text, &at))) end = at;
  }
  return text.substr(start, end - start);
}

char32_t ToLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return MapCase(kToLowerRuns, c);
}

char32_t ToUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  return MapCase(kToUpperRuns, c);
}

std::string ToLower(std::string_view text) {
  return MapText(text, [](char32_t c) { return ToLower(c); });
}

std::string ToUpper(std::string_view text) {
  return MapText(text, [](char32_t c) { return ToUpper(c); });
}

int CompareOrdinal(std::string_view a, std::string_view b) {
  return Compare(a, b, Identity);
}

int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  return Compare(a, b, Upper);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // A shortcut for identical bytes only. Different sizes prove nothing, because the two cases of a
  // letter can differ in UTF-8 length: U+023A takes 2 bytes and its lower case U+2C65 takes 3.
  if (a.size() == b.size() && a == b) return true;
  return CompareOrdinalIgnoreCase(a, b) == 0;
}

std::size_t FindIgnoreCase(std::string_view text, std::string_view part, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const std::u32string needle = Utf8ToUtf32(part);
  // `start` may equal the text's size, so that an empty `part` is found at the very end too. An
  // empty `part` matches at `from` at once.
  for (std::size_t start = from; start <= text.size();) {
    std::size_t at = start;
    std::size_t k = 0;
    while (k < needle.size() && at < text.size() &&
           ToUpper(NextCodePoint(text, &at)) == ToUpper(needle[k])) {
      ++k;
    }
    if (k == needle.size()) return start;
    if (start == text.size()) break;
    // The next try begins one whole character later, so after `from` matches are tested at
    // character starts only.
    NextCodePoint(text, &start);
  }
  return std::string_view::npos;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
  return FindIgnoreCase(text, part) != std::string_view::npos;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  const std::u32string needle = Utf8ToUtf32(prefix);
  std::size_t at = 0;
  for (const char32_t c : needle) {
    if (at >= text.size() || ToUpper(NextCodePoint(text, &at)) != ToUpper(c)) return false;
  }
  return true;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  // Both sides are decoded in full because the suffix is lined up by character count, not by byte
  // count.
  const std::u32string whole = Utf8ToUtf32(text);
  const std::u32string tail = Utf8ToUtf32(suffix);
  if (tail.size() > whole.size()) return false;
  return std::equal(tail.begin(), tail.end(),
                    whole.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char32_t x, char32_t y) { return ToUpper(x) == ToUpper(y); });
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  // An empty separator would be found at `at` each time without moving it, and the loop would
  // never end.
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t at = 0;
  while (true) {
    const std::size_t found = text.find(separator, at);
    if (found == std::string_view::npos) {
      parts.emplace_back(text.substr(at));
      return parts;
    }
    parts.emplace_back(text.substr(at, found - at));
    // A separator at the very end leaves `at` at the text's size, and the next round adds an empty
    // part: "a," gives "a" and "".
    at = found + separator.size();
  }
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t found = text.find(from, at);
    if (found == std::string_view::npos) break;
    out.append(text.substr(at, found - at));
    out.append(to);
    // The search goes on behind the match in `text`, so inserted text is not searched again: "aaa"
    // with "aa" replaced by "a" gives "aa".
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace qm::text
