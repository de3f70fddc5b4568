#include "platform/text/utf.h"

#include <gtest/gtest.h>

#include "platform/text/strings.h"

namespace qm::text {
namespace {

// "a", "é" (2 bytes), "中" (3 bytes), "😀" (4 bytes, a surrogate pair in UTF-16).
const std::string kMixed = "a\u00E9\u4E2D\U0001F600z";

TEST(Utf8, InvalidSequencesBecomeOneReplacementEach) {
  struct Case {
    std::string bytes;
    std::string decoded;
  };
  const Case cases[] = {
      {kMixed, kMixed},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xC3", "\uFFFD"},                      // cut two-byte sequence
      {"\xE4\xB8", "\uFFFD"},                  // cut three-byte sequence: one maximal subpart
      {"\xF0\x9F\x98", "\uFFFD"},              // cut four-byte sequence
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong: each byte alone
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80x", "\uFFFDx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.bytes == c.decoded) << c.bytes;
    EXPECT_EQ(DecodeUtf8Lossy(c.bytes), c.decoded) << c.bytes;
    EXPECT_TRUE(IsValidUtf8(DecodeUtf8Lossy(c.bytes)));
  }
}

// Files and replies read as text: a byte-order mark chooses the encoding, bad units become
// U+FFFD. The result does not depend on where a stream cuts the bytes into pieces.
TEST(TextDecoding, AByteOrderMarkChoosesTheEncodingAndBadUnitsReadAsReplacements) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {kMixed, kMixed},
      {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},
      {"\xFF\xFE{\0\x2D\x4E\x3D\xD8\x00\xDE}\0"s, "{\u4E2D\U0001F600}"},  // UTF-16 LE
      {"\xFE\xFF\0{\x4E\x2D\xD8\x3D\xDE\x00\0}"s, "{\u4E2D\U0001F600}"},  // UTF-16 BE
      {"\xFF\xFE"
       "a\0\x3D\xD8"
       "b\0"s,
       "a\uFFFDb"},  // a lone high half
      {"\xFE\xFF\xDE\x00\0"
       "a"s,
       "\uFFFDa"},  // a lone low half
      {"\xFF\xFE"
       "a\0\x3D\xD8"s,
       "a\uFFFD"},  // a pair cut at the end
      {"\xFF\xFE"
       "a\0"
       "b"s,
       "a\uFFFD"},  // an odd byte at the end
      {"\xFF\xFE"s, ""},
      {"\xFF\xFE\0\0"
       "a\0\0\0\0\xF6\x01\0"s,
       "a\U0001F600"},                                                // UTF-32 LE
      {"\0\0\xFE\xFF\0\0\0a\0\x11\0\0\0\0\xD8\0"s, "a\uFFFD\uFFFD"},  // UTF-32 BE, bad values
      {"a\xFF\xE4\xB8"s, "a\uFFFD\uFFFD"},                            // bad UTF-8, a cut end
      {"\xEF\xBB"s, "\uFFFD"},                                        // a cut mark
      {"\0a"s, "\0a"s},
      {"\xED\xA0\xBD"s, "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes), c.text) << c.bytes;
    for (std::size_t size = 1; size <= 3; ++size) {
      TextDecoder decoder;
      std::string text;
      for (std::size_t at = 0; at < c.bytes.size(); at += size)
        text += decoder.Decode(std::string_view(c.bytes).substr(at, size));
      text += decoder.Finish();
      EXPECT_EQ(text, c.text) << c.bytes << " in pieces of " << size;
    }
  }
}

TEST(Utf16, LengthsAndCutsNeverSplitACharacter) {
  EXPECT_EQ(Utf16Length(kMixed), 6u);
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("\xFF\xFF"), 2u);  // each bad byte counts as one U+FFFD
  struct Case {
    std::size_t units;
    std::string prefix;
  };
  const Case cases[] = {
      {0, ""},
      {1, "a"},
      {3, "a\u00E9\u4E2D"},
      {4, "a\u00E9\u4E2D"},  // 4 would halve the pair
      {5, "a\u00E9\u4E2D\U0001F600"},
      {6, kMixed},
      {100, kMixed},
  };
  for (const auto& c : cases) {
    const std::string_view prefix = Utf16Prefix(kMixed, c.units);
    EXPECT_EQ(prefix, c.prefix) << c.units;
    EXPECT_TRUE(IsValidUtf8(prefix));
    EXPECT_LE(Utf16Length(prefix), c.units);
  }
  // A start inside the pair moves past it; an end inside it moves before it.
  EXPECT_EQ(Utf16Substring(kMixed, 4), "z");
  EXPECT_EQ(Utf16Substring(kMixed, 3, 2), "\U0001F600");
  EXPECT_EQ(Utf16Substring(kMixed, 2, 2), "\u4E2D");
  EXPECT_EQ(Utf16Substring(kMixed, 9), "");
  EXPECT_EQ(Utf16ToByteOffset(kMixed, 5), 10u);
  EXPECT_EQ(ByteToUtf16Offset(kMixed, 10), 5u);
  EXPECT_EQ(ByteToUtf16Offset(kMixed, 6), 3u);
}

TEST(Utf16, ConvertsBothWaysAndReplacesLoneSurrogates) {
  const std::u16string units = Utf8ToUtf16(kMixed);
  ASSERT_EQ(units.size(), 6u);
  EXPECT_EQ(units[3], 0xD83D);
  EXPECT_EQ(units[4], 0xDE00);
  EXPECT_EQ(Utf16ToUtf8(units), kMixed);
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD83D)}), "a\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDE00), u'b'}),
            "\uFFFD"
            "b");
  EXPECT_EQ(Utf32ToUtf8(Utf8ToUtf32(kMixed)), kMixed);
}

TEST(Strings, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(Trim("\u3000\t x y \u00A0\n\u2028"), "x y");
  EXPECT_EQ(TrimStart("\u3000a "), "a ");
  EXPECT_EQ(TrimEnd(" a\u3000"), " a");
  EXPECT_EQ(Trim("\u200B a"), "\u200B a");  // a zero-width space is not white space
  EXPECT_TRUE(IsBlank(" \u3000\u205F"));
  EXPECT_TRUE(IsBlank(""));
  EXPECT_FALSE(IsBlank(" ."));
  EXPECT_EQ(Trim("--a-b--", U"-"), "a-b");
  EXPECT_EQ(Trim("\xFF a \xFF"), "\xFF a \xFF");  // invalid bytes are not white space
}

TEST(Strings, MapsCaseBeyondAscii) {
  EXPECT_EQ(ToLower("ÀÉÎ ΣΑΣ Ђ ABC"), "àéî σασ ђ abc");
  EXPECT_EQ(ToUpper("straße ǆ ﬀ ábc"), "STRAßE Ǆ ﬀ ÁBC");  // one-to-one mappings only
  EXPECT_EQ(ToLower(U'Ā'), U'ā');
  EXPECT_EQ(ToUpper(U'ā'), U'Ā');
  EXPECT_EQ(ToUpper(U'𐐨'), U'𐐀');
  EXPECT_EQ(ToLowerAscii("ÀB"), "Àb");
}

TEST(Strings, ComparesOrdinallyAsUtf16) {
  EXPECT_LT(CompareOrdinal("a", "b"), 0);
  EXPECT_GT(CompareOrdinal("ab", "a"), 0);
  EXPECT_EQ(CompareOrdinal("x", "x"), 0);
  EXPECT_LT(CompareOrdinal("B", "a"), 0);
  // By UTF-16 unit a character beyond U+FFFF (a surrogate, D8xx) sorts before U+FF01.
  EXPECT_LT(CompareOrdinal("\U0001F600", "\uFF01"), 0);
  EXPECT_EQ(CompareOrdinalIgnoreCase("Straße", "STRASSE") == 0, false);
  EXPECT_TRUE(EqualsIgnoreCase("ÉCOLE", "école"));
  EXPECT_FALSE(EqualsIgnoreCase("a", "ab"));
  EXPECT_TRUE(ContainsIgnoreCase("Hello Wörld", "WÖR"));
  EXPECT_EQ(FindIgnoreCase("xxÄbc", "äB"), 2u);
  EXPECT_EQ(FindIgnoreCase("abc", ""), 0u);
  EXPECT_EQ(FindIgnoreCase("abc", "d"), std::string_view::npos);
  EXPECT_TRUE(StartsWithIgnoreCase("Bearer tok", "bearer "));
  EXPECT_TRUE(EndsWithIgnoreCase("photo.PNG", ".png"));
  EXPECT_FALSE(EndsWithIgnoreCase("g", ".png"));
}

TEST(Strings, SplitsJoinsAndReplaces) {
  EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split("", ","), (std::vector<std::string>{""}));
  EXPECT_EQ(Join({"a", "b", "c"}, ";"), "a;b;c");
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(ReplaceAll("aaa", "", "x"), "aaa");
}

}  // namespace
}  // namespace qm::text
