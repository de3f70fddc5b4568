/*
 * Pins GUID parsing, printing, byte layout, ordering and generation. The parsing and layout tests
 * share one text whose bytes all differ, so a swapped byte shows up. The generating tests need a
 * live TestRuntime, since NewGuid draws from the random source held there.
 */
#include "platform/text/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "platform/text/random.h"
#include "support/test_runtime.h"

namespace qm {
namespace {

constexpr const char* kText = "00112233-4455-6677-8899-aabbccddeeff";

TEST(Guid, ParsesTheUsualFormsAndNothingElse) {
  const Guid expected = *Guid::Parse(kText);
  for (const char* text :
       {"00112233-4455-6677-8899-AABBCCDDEEFF", "00112233445566778899aabbccddeeff",
        "{00112233-4455-6677-8899-aabbccddeeff}", "(00112233-4455-6677-8899-aabbccddeeff)",
        " 00112233-4455-6677-8899-aabbccddeeff\n"}) {
    EXPECT_EQ(Guid::Parse(text), expected) << text;
  }
  // Near misses: some keep a valid length but misplace a hyphen, or spend two of 32 characters on
  // "0x". Brackets must also match in kind.
  for (const char* text :
       {"", "00112233-4455-6677-8899-aabbccddeef", "00112233-4455-6677-8899_aabbccddeeff",
        "0011223-34455-6677-8899-aabbccddeeff", "{00112233-4455-6677-8899-aabbccddeeff)",
        "00112233-4455-6677-8899-aabbccddeefg", "0x112233445566778899aabbccddeeff"}) {
    EXPECT_EQ(Guid::Parse(text), std::nullopt) << text;
  }
}

TEST(Guid, PrintsAndGivesMixedEndianBytes) {
  const Guid guid = *Guid::Parse(kText);
  EXPECT_EQ(guid.ToString(), kText);
  EXPECT_EQ(guid.ToString('N'), "00112233445566778899aabbccddeeff");
  EXPECT_EQ(guid.ToString('B'), std::string("{") + kText + "}");
  EXPECT_THROW(guid.ToString('X'), ArgumentError);
  // The first three groups are stored low byte first, so 00112233 becomes 33 22 11 00; the last
  // eight bytes keep the order of the text.
  const std::array<std::uint8_t, 16> bytes = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                              0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(guid.ToByteArray(), bytes);
  EXPECT_EQ(Guid::FromByteArray(bytes), guid);
  EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(Guid().IsEmpty());
  // Ordering follows the text. Comparing the stored bytes would reverse this pair, as their first
  // bytes are ff and 00.
  EXPECT_LT(*Guid::Parse("0fffffff-0000-0000-0000-000000000000"),
            *Guid::Parse("10000000-0000-0000-0000-000000000000"));
}

TEST(Guid, NewGuidsAreVersionFourFromTheRuntimeSource) {
  testing::TestRuntime runtime;
  std::unordered_set<Guid> seen;
  for (int i = 0; i < 1000; ++i) {
    const Guid guid = Guid::NewGuid();
    // Index 14 is the first digit of the third group, the version.
    EXPECT_EQ(guid.ToString()[14], '4');
    // Index 19 holds the variant, whose top two bits are 10, leaving only 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(guid.ToString()[19]), std::string::npos);
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Guid, ASeededSourceRepeats) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    testing::TestRuntime runtime;
    // Replaces the source in a new runtime on each pass, so the seed starts over.
    runtime.Get().Set<Random>(std::make_unique<Random>(7));
    const std::string text = Guid::NewGuid().ToString();
    // The first pass only records its text; the second makes the real comparison.
    if (run == 0) first = text;
    EXPECT_EQ(text, first);
  }
}

}  // namespace
}  // namespace qm
