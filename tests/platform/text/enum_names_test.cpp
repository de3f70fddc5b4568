/*
 * Pins the ways an enum can be given names, and the printing and parsing built on them. The enums
 * at the top register through a namespace-level macro, a friend macro inside a class, a
 * specialised EnumNames or a handwritten EnumNamesOf. The tests then send values from these
 * through the same EnumName and ParseEnum calls.
 */
#include "platform/text/enum_names.h"

#include <gtest/gtest.h>

namespace qm::demo {

enum class Channel : std::uint8_t { Google = 1, Apple = 2, Huawei = 7 };
QM_ENUM_NAMES(Channel, Google, Apple, Huawei)

enum Legacy : int { Legacy_ok = 0, Legacy_banned = -3 };
// Covers an unscoped enum with a signed type and a negative value, which must print and parse with
// its minus sign.
QM_ENUM_NAMES(Legacy, Legacy_ok, Legacy_banned)

struct Holder {
  enum class Mode { Off, On };
  // A nested enum is registered inside its class, so it takes the friend form of the macro.
  QM_FRIEND_ENUM_NAMES(Mode, Off, On)
};

enum class Spelled { Plain, Dashed };
}  // namespace qm::demo

// Specialising by hand allows texts that are not identifiers, such as "da-shed". It must stand
// outside the demo namespace, because a template is specialised in a namespace that encloses it.
template <>
struct qm::EnumNames<qm::demo::Spelled> {
  static constexpr EnumEntry<demo::Spelled> kEntries[] = {{demo::Spelled::Plain, "plain"},
                                                          {demo::Spelled::Dashed, "da-shed"}};
};

namespace qm::demo {
enum class Handwritten { One };
// Sits in the enum's own namespace, where argument-dependent lookup can find it.
constexpr auto EnumNamesOf(Handwritten) {
  return std::to_array<EnumEntry<Handwritten>>({{Handwritten::One, "one-1"}});
}

}  // namespace qm::demo

namespace qm {
namespace {

using demo::Channel;

TEST(EnumNames, PrintsNamesAndNumbersForUnnamedValues) {
  EXPECT_EQ(EnumName(Channel::Apple), "Apple");
  EXPECT_EQ(EnumName(static_cast<Channel>(9)), "9");  // an unsigned char prints as a number
  EXPECT_EQ(EnumName(demo::Legacy_banned), "Legacy_banned");
  EXPECT_EQ(EnumName(static_cast<demo::Legacy>(-5)), "-5");
  EXPECT_EQ(EnumName(demo::Holder::Mode::On), "On");
  EXPECT_EQ(EnumName(demo::Spelled::Dashed), "da-shed");
  EXPECT_EQ(EnumName(demo::Handwritten::One), "one-1");
  // These checks run at compile time, so the lookups must stay constexpr. Entries keep the listed
  // order: index 2 is Huawei although its value is 7.
  static_assert(EnumEntries<Channel>().size() == 3);
  static_assert(EnumEntries<Channel>()[2].value == Channel::Huawei);
  static_assert(!IsDefinedEnum(static_cast<Channel>(3)));
  // An enum without a name list does not satisfy the concept.
  static_assert(!NamedEnum<std::byte>);
}

TEST(EnumNames, ParsesByNameThenCaseBlindThenNumber) {
  struct Case {
    const char* text;
    bool ignoreCase;
    std::optional<Channel> expected;
  };
  // Numbers are checked against the underlying type, not the list: 200 fits an unsigned byte and
  // is accepted, while 256 and -1 do not fit.
  const Case cases[] = {
      {"Apple", false, Channel::Apple},
      {"apple", false, std::nullopt},
      {"apple", true, Channel::Apple},
      {"  HUAWEI ", true, Channel::Huawei},
      {"7", false, Channel::Huawei},
      {"+2", false, Channel::Apple},
      {"200", false, static_cast<Channel>(200)},  // numbers need no name
      {"256", false, std::nullopt},               // beyond the underlying type
      {"-1", false, std::nullopt},
      {"+-1", false, std::nullopt},
      {"", true, std::nullopt},
      {"1.0", false, std::nullopt},
      {"Apple,Google", false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseEnum<Channel>(c.text, c.ignoreCase), c.expected) << c.text;
  }
  // The same minus sign is valid here because the underlying type is int.
  EXPECT_EQ(ParseEnum<demo::Legacy>("-3"), demo::Legacy_banned);
  EXPECT_EQ(ParseEnum<demo::Spelled>("DA-SHED", true), demo::Spelled::Dashed);
}

}  // namespace
}  // namespace qm
