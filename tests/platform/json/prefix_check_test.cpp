#include "platform/json/prefix_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/json/errors.h"
#include "platform/json/parser.h"

namespace qm::json {
namespace {

// The offset of the byte that the check refuses when `text` comes in pieces of `piece` bytes;
// -1 when it refuses none.
long long RefusedAt(std::string_view text, std::size_t piece = 1) {
  PrefixCheck check;
  try {
    for (std::size_t at = 0; at < text.size(); at += piece)
      check.Feed(text.substr(at, piece));
  } catch (const SyntaxError& e) {
    return static_cast<long long>(e.Offset());
  }
  return -1;
}

const std::vector<std::string> kValid = {
    R"({"time":"1000"})",
    "  [1, -0, 0.5, -12.25e+3, 1E9, 2e-7, true, false, null, \"a\\\"b\\\\c\\/\\u00e9\\n\"]\r\n",
    R"({"a":{"b":[[],{}],"c":""},"d":[{"e":null}]})",
    "\xEF\xBB\xBF{\"mark\":1}",
    "\"\xC3\xA9\xFF\x01 any bytes\"",  // what a string holds is the parser's to judge
    "42",
    "",
    "   \n",
    R"({"lone":"\ud83d"})",
};

TEST(PrefixCheckTest, PassesJsonInAnyPieces) {
  for (const auto& text : kValid) {
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 4096u}) {
      EXPECT_EQ(RefusedAt(text, piece), -1) << text << " in pieces of " << piece;
    }
  }
}

TEST(PrefixCheckTest, RefusesAtTheFirstByteAfterWhichNoJsonCanFollow) {
  struct Case {
    std::string text;
    long long at;
  };
  const Case cases[] = {
      {"<html><body>", 0},
      {"\x1f\x8b\x08\x00", 0},        // gzip bytes
      {std::string("\0\0\0", 3), 2},  // not the UTF-32 mark "\0\0\xFE\xFF"
      {"Internal Server Error", 0},
      {"{\"a\" 1}", 5},
      {"{\"a\":1,}", 7},
      {"[1,]", 3},
      {"[01]", 2},
      {"[-]", 2},
      {"[1.]", 3},
      {"[1e]", 3},
      {"[tru]", 4},
      {"{\"a\":nul,", 8},
      {"\"\\x\"", 2},
      {"\"\\u12g4\"", 5},
      {"{} {}", 3},
      {"[1]]", 3},
      {"{1:2}", 1},
      {"\xEF\xBB{}", 2},
      {std::string(kMaxDepth + 1, '['), kMaxDepth},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {1u, 5u, 4096u}) {
      EXPECT_EQ(RefusedAt(c.text, piece), c.at) << c.text << " in pieces of " << piece;
    }
  }
}

// A UTF-16 or UTF-32 text is the parser's to read, as a file of it would be.
TEST(PrefixCheckTest, LooksAtNothingAfterAUtf16OrUtf32ByteOrderMark) {
  for (const std::string& text :
       {std::string("\xFF\xFE{\0}\0", 6), std::string("\xFE\xFF\0{\0}", 6),
        std::string("\xFF\xFE\0\0{\0\0\0}\0\0\0", 12),
        std::string("\0\0\xFE\xFF\0\0\0{\0\0\0}", 12)}) {
    for (const std::size_t piece : {1u, 3u, 4096u}) {
      EXPECT_EQ(RefusedAt(text, piece), -1) << "in pieces of " << piece;
    }
    EXPECT_TRUE(Parse(text).IsObject());
  }
  // A mark cut short is no mark.
  EXPECT_EQ(RefusedAt(std::string("\0\0\xFE{", 4)), 3);
  EXPECT_EQ(RefusedAt(std::string("\0{", 2)), 1);
}

// What the check refuses, the parser refuses too: mutated documents, byte by byte.
TEST(PrefixCheckTest, RefusesNothingThatTheParserTakes) {
  std::mt19937 random(20261230);
  const std::string alphabet = "{}[]\",:-+.0123456789eEtrufalsn \\/u\n";
  int refused = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = kValid[random() % kValid.size()];
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < edits && !text.empty(); ++i) {
      const auto at = random() % (text.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          text.insert(at, 1, c);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = c;
      }
    }
    if (RefusedAt(text, 1 + random() % 4) < 0) continue;
    ++refused;
    EXPECT_THROW(Parse(text), SyntaxError) << text;
  }
  EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace qm::json
