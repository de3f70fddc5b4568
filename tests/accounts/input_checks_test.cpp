/*
 * Checks what the accounts code does with player input before a request goes out: text formats,
 * the webmail page lookup, the configuration builder's effect on the rules, and the click limiter.
 * Tests that need no account build a bare runtime, while those on the accounts fixture call Boot
 * first. The limiter keeps its limits and freezes in the maps behind Data() and its clicks also as
 * stored text, so the tests wipe one and keep the other to imitate a restart. Time moves by
 * advancing the runtime's clock, not by sleeping.
 */
#include <gtest/gtest.h>

#include "accounts/account_sdk_config_builder.h"
#include "accounts/email_util.h"
#include "accounts/frequent_check_util.h"
#include "accounts/regex_util.h"
#include "accounts_fixture.h"
#include "platform/settings/settings.h"
#include "service_core/core/data_helper.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts::testing {
namespace {

using Utils::EmailUtil;
using Utils::FrequentCheckUtil;
using Utils::RegexUtil;

TEST(RegexUtilTest, PhoneNumbersAddressesAndCodes) {
  qm::testing::TestRuntime runtime;
  struct Case {
    std::string text;
    bool valid;
  };
  // The prefix chooses the rule: 13800000000 passes behind "+86 " but not alone, and 23800000000
  // fails for +86 although it also has eleven digits. For +1, seven digits pass, while twelve or
  // none fail.
  for (const auto& c : std::vector<Case>{{"+86 13800000000", true},
                                         {"13800000000", false},
                                         {"+86 23800000000", false},
                                         {"+84 912345678", true},
                                         {"+1 1234567", true},
                                         {"+1 123456789012", false},
                                         {"+1 ", false},
                                         {"", false}}) {
    EXPECT_EQ(RegexUtil::IsValidNationalPhoneNumber(c.text), c.valid) << c.text;
  }
  EXPECT_EQ(RegexUtil::GetPhoneNumberAndPhoneCode("+86 13800000000"),
            std::make_pair(std::string("86"), std::string("13800000000")));
  // Without the plus sign nothing is split off; both halves come back empty instead of a partial
  // result.
  EXPECT_EQ(RegexUtil::GetPhoneNumberAndPhoneCode("86 13800000000"),
            std::make_pair(std::string(), std::string()));
  EXPECT_TRUE(RegexUtil::IsEmail("first.last-x@mail.example.com"));
  EXPECT_TRUE(RegexUtil::IsEmail("a@b.cn\n"));  // "$" also before a final line feed
  EXPECT_FALSE(RegexUtil::IsEmail("a@b"));
  EXPECT_FALSE(RegexUtil::IsEmail(""));
  EXPECT_TRUE(RegexUtil::IsSixNumber("123456"));
  EXPECT_FALSE(RegexUtil::IsSixNumber("12345a"));
  // Only the part after the @ is lowered, so "Ab" keeps its capital.
  EXPECT_EQ(RegexUtil::EmailToLowerCase("Ab@MAIL.Com"), "Ab@mail.com");
}

TEST(RegexUtilTest, PasswordRulesGiveTheLastFailingRulesText) {
  qm::testing::TestRuntime runtime;
  std::string message;
  EXPECT_TRUE(RegexUtil::ValidatePassword("abcdefg1", message));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(RegexUtil::ValidatePassword("abcdefg", message));
  EXPECT_EQ(message, "密码不少于八个字符，必须包含字母和数字");
  // 36 letters and 4 digits make 40 characters, which meets the minimum and the letter-and-digit
  // rule and breaks just the limit of 32.
  EXPECT_FALSE(RegexUtil::ValidatePassword(std::string(36, 'a') + "1234", message));
  EXPECT_EQ(message, "密码长度过长，不能超过32位");
  // Nine characters with letters and a digit, so the space is the only fault left to report.
  EXPECT_FALSE(RegexUtil::ValidatePassword("abcd efg1", message));
  EXPECT_EQ(message, "密码格式错误，请确保密码中不含空格");
}

TEST(EmailUtilTest, AKnownProviderGivesItsPageOthersAnEncodedSearch) {
  qm::testing::TestRuntime runtime;
  qm::Settings settings;
  settings.webmailUrls = {{"qq", "https://mail.qq.example"}, {"gmail", "https://gmail.example"}};
  settings.searchUrl = "https://search.example";
  // GetEmailMainUrl takes nothing but the address, so the settings must be installed before it is
  // called.
  qm::Settings::Install(runtime.Get(), settings);
  EXPECT_EQ(EmailUtil::GetEmailMainUrl("me@gmail.com"), "https://gmail.example");
  // No provider matches, so the domain without its last label becomes the search word:
  // corp.example.org gives corp.example.
  EXPECT_EQ(EmailUtil::GetEmailMainUrl("me@corp.example.org"),
            "https://search.example/s?wd=corp.example");
  // Left unencoded, the "&" and "=" would start another query parameter and cut the search word
  // short.
  EXPECT_EQ(EmailUtil::GetEmailMainUrl("me@a&b=c d.org"),
            "https://search.example/s?wd=a%26b%3Dc%20d");
}

TEST_F(AccountsTest, TheConfigurationBuilderChangesOnlyWhatTheDistributionHas) {
  // The distribution has a phone profile with editable 0 and no e-mail profile, so the builder has
  // one profile to change and one it must not create.
  Boot(R"({"id": "g1", "distro": {"id": "d1", "grantTypes": [{"type": "Password"}],
           "profiles": {"phone": {"editable": 0}}}})");
  AccountSdkConfigBuilder::Build(manager->Config, [](AccountSdkConfigBuilder& b) {
    b.UsePasswordAuthAccountType(ZaraDuz::Config::PasswordAuthAccountType::Phone)
        .UseComplexPasswordCheck(true);
  });
  const auto& distro = *manager->Config->Distro;
  EXPECT_TRUE(manager->AcceptLoginType(UniversalSdkType::Phone));
  EXPECT_TRUE(manager->AcceptRegisterType(UniversalSdkType::Phone));
  EXPECT_EQ(distro.Profiles->Phone->Editable, ZaraDuz::Config::EditableKind::Always);
  EXPECT_FALSE(distro.Profiles->Email);  // absent stays absent
  // "abcdefg1" passes the plain rules in the password test above; once the builder has turned the
  // complex check on, it takes the capital in "Abcdefg1" to pass.
  std::string text;
  EXPECT_FALSE(RegexUtil::ValidatePassword("abcdefg1", text));  // the complex rules now
  EXPECT_TRUE(RegexUtil::ValidatePassword("Abcdefg1", text));
}

// Registers two limits after Boot. LoginTag allows two clicks in 5000 ms, then freezes for 5 s and
// 0.1 s longer with each further freeze; SendSmsCodeTag allows one click in 60000 ms and freezes
// for a flat 60 s. The last argument is how many clicks are kept.
class FrequentCheckTest : public AccountsTest {
 protected:
  void SetUp() override {
    Boot();
    FrequentCheckUtil::FreshFreezeTime("LoginTag", 5, 0.1f, 5000, 2, 6);
    FrequentCheckUtil::FreshFreezeTime("SendSmsCodeTag", 60, 0, 60000, 1, 6);
  }
  void Step(double seconds) {
    runtime.Clock().Advance(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
  }
};

TEST_F(FrequentCheckTest, ASecondSmsWithinAMinuteFreezesItAndKeepsOneClick) {
  // The first click passes with a wait of 0, yet it already uses up the window's single click, so
  // the unfreeze time is set 60 s ahead.
  EXPECT_EQ(FrequentCheckUtil::CheckFrequent("SendSmsCodeTag"), std::make_pair(false, 0.0f));
  const auto [found, unfreeze] = FrequentCheckUtil::GetUnFreezeTime("SendSmsCodeTag");
  EXPECT_TRUE(found);
  EXPECT_NEAR((unfreeze - qm::DateTime::Now()).TotalSeconds(), 60, 0.01);
  Step(30);
  // Half of the minute is over, but the refusal reports the full 60 s and not the 30 that remain.
  EXPECT_EQ(FrequentCheckUtil::CheckFrequent("SendSmsCodeTag"), std::make_pair(true, 60.0f));
  const auto stored =
      Core::Libs::DataHelper::Instance().GetString("FrequentCheckCache_SendSmsCodeTag");
  // The refused click is not stored: the list still holds one date after two calls.
  qm::json::Options options;
  EXPECT_EQ(qm::json::Read<std::vector<qm::DateTime>>(stored, options).size(), 1u);
}

TEST_F(FrequentCheckTest, ADamagedStoredClickListStartsEmptyInsteadOfBlocking) {
  // Three kinds of damage: text that is not JSON, a list whose entry is no date, and an object in
  // place of a list.
  for (const char* stored : {"not a list", "[\"no date\"]", "{\"a\":1}"}) {
    // The clock stands still in this loop, so the freeze set by the previous pass would refuse the
    // next click. Wiping the maps drops it together with the limits, which is why the limit is
    // registered again.
    FrequentCheckUtil::Data() = {};
    FrequentCheckUtil::FreshFreezeTime("SendSmsCodeTag", 60, 0, 60000, 1, 6);
    Core::Libs::DataHelper::Instance().SetString("FrequentCheckCache_SendSmsCodeTag", stored);
    EXPECT_EQ(FrequentCheckUtil::CheckFrequent("SendSmsCodeTag"), std::make_pair(false, 0.0f))
        << stored;
  }
}

TEST_F(FrequentCheckTest, ClicksOutliveARestartButFreezesDoNot) {
  EXPECT_FALSE(FrequentCheckUtil::CheckFrequent("SendSmsCodeTag").first);
  // A new process: the maps start empty and the limits are registered again.
  FrequentCheckUtil::Data() = {};
  FrequentCheckUtil::FreshFreezeTime("SendSmsCodeTag", 60, 0, 60000, 1, 6);
  EXPECT_FALSE(FrequentCheckUtil::GetUnFreezeTime("SendSmsCodeTag").first);
  // The freeze is gone, so the refusal that follows can only come from the stored click, which at
  // 30 s is still inside its minute.
  Step(30);
  EXPECT_EQ(FrequentCheckUtil::CheckFrequent("SendSmsCodeTag"), std::make_pair(true, 60.0f));
}

TEST_F(FrequentCheckTest, ThirdLoginClickFreezesAndEachFreezeGrows) {
  EXPECT_FALSE(FrequentCheckUtil::CheckFrequent("LoginTag").first);
  Step(1);
  EXPECT_FALSE(FrequentCheckUtil::CheckFrequent("LoginTag").first);
  Step(1);
  // The clicks at 0 s and 1 s fill the allowance of two; the one at 2 s lies in the same 5 s
  // window and is refused.
  EXPECT_EQ(FrequentCheckUtil::CheckFrequent("LoginTag"), std::make_pair(true, 5.0f));
  Step(1);
  // The second freeze is one step longer: 5 + 0.1 = 5.1.
  EXPECT_EQ(FrequentCheckUtil::CheckFrequent("LoginTag"), std::make_pair(true, 5.1f));
  // A click list that does not read starts empty instead of blocking the action.
  Core::Libs::DataHelper::Instance().SetString("FrequentCheckCache_RegisteTag", "[not json");
  FrequentCheckUtil::FreshFreezeTime("RegisteTag", 5, 0.1f, 5000, 2, 6);
  EXPECT_FALSE(FrequentCheckUtil::CheckFrequent("RegisteTag").first);
  // A tag without a registered limit throws instead of letting the click through.
  EXPECT_THROW(FrequentCheckUtil::CheckFrequent("Unconfigured"), qm::MissingObjectError);
}

TEST_F(FrequentCheckTest, WindowsAreAnchoredAtTheirFirstClick) {
  const auto t0 = qm::DateTime::Now();
  const auto at = [&](double s) { return t0 + qm::TimeSpan::FromMilliseconds(s * 1000); };
  // The first window opens at 0 s and takes the click at 4 s. The click at 6 s is only 2 s after
  // its neighbour but 6 s after the window's first click, so it opens a second group.
  const auto groups = FrequentCheckUtil::Throttle({at(0), at(4), at(6)}, 5000);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].size(), 2u);
  EXPECT_EQ(groups[1].size(), 1u);
  // An empty list gives one group, not none.
  EXPECT_EQ(FrequentCheckUtil::Throttle(std::vector<qm::DateTime>{}, 5000).size(), 1u);
  // Thirteen stored clicks are trimmed to the last six.
  FrequentCheckUtil::FreshFreezeTime("Wide", 1, 0, 1, 100, 6);
  // The limit of 100 clicks refuses none of the thirteen, so each is recorded and only the kept
  // count of 6 shortens the list.
  for (int i = 0; i < 13; ++i) {
    Step(1);
    FrequentCheckUtil::CheckFrequent("Wide");
  }
  EXPECT_EQ(FrequentCheckUtil::Data().clickData["Wide"].size(), 6u);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::testing
