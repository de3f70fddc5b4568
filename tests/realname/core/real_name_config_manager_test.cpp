/*
 * Checks the shared RealNameConfigManager: switches and ages read from the distribution's JSON,
 * the rows that map a login type to a policy, and tables built into the code. A test creates the
 * runtime, installs a distribution with PutDistro where it needs one, and then queries the
 * manager. Setters write to the same records that the queries read, so a change shows at once.
 * Where a record or value is absent, a default answers; where a policy row is absent, the strict
 * lookups throw.
 */
#include "realname/core/real_name_config_manager.h"

#include <gtest/gtest.h>

#include "realname_fixture.h"

namespace {

using Quillmarsh::RealName::Config::RealNameConfigManager;
using ZaraDuz::Config::UniversalSdkType;

// The values differ from the defaults on purpose of comparison: cacheTtl 0 against 7 days,
// cadpaAgeLimit 16 against 12, isStrict false against true. AccountName has two real-name rows,
// Phone and Email have none, and uiOption leaves out the logout button.
constexpr const char* kChina = R"({"id": "sample", "distro": {"id": "cn", "name": "china-sample",
  "realNameConfig": {"isEnabled": true, "cacheTtl": 0, "relationConfig": [
    {"loginSdkType": "AccountName", "realNameSourcePolicy": "QuillmarshServer",
     "realNameVerifyPolicy": "QuillmarshServerChina"},
    {"loginSdkType": "AccountName", "realNameSourcePolicy": "QuillmarshServerVietnam",
     "realNameVerifyPolicy": "LocalClientVietnam"}]},
  "antiAddictionConfig": {"isEnabled": true, "isStrict": false, "cadpaAgeLimit": 16,
    "uiOption": {"isShowExitButton": false},
    "relationConfig": [{"loginSdkType": "AccountName",
                        "antiAddictionPolicy": "QuillmarshChinaMainland"}]}}})";

TEST(RealNameConfigManagerTest, QueriesReadTheLiveRecordsAndSettersWriteThem) {
  realname_test::RealNameRuntime runtime;
  realname_test::RealNameRuntime::PutDistro(kChina);
  auto& config = RealNameConfigManager::Instance();
  EXPECT_EQ(&RealNameConfigManager::Instance(), &config);
  EXPECT_TRUE(config.IsRealNameEnabled());
  // Zero is a configured value here and must not be taken for a missing one, which would give 7.
  EXPECT_EQ(config.GetRealNameCacheDays(), 0);
  EXPECT_FALSE(config.IsStrictAntiAddictionEnabled());
  EXPECT_EQ(config.GetAgeOfCadpa(), 16u);
  EXPECT_FALSE(config.IsShowExitGameButtonAntiAddiction());
  // The JSON says nothing about the logout button or UseTiaoXiu, so both answers are defaults.
  EXPECT_TRUE(config.IsShowLogoutButtonAntiAddiction());
  EXPECT_TRUE(config.UseTiaoXiu());

  config.SetRealNameEnabled(false);
  config.SetStrictAntiAddictionEnabled(true);
  EXPECT_FALSE(config.IsRealNameEnabled());
  // Looks past the query into the record itself: the setter must have changed the loaded
  // configuration and not a private copy.
  EXPECT_FALSE(config.GetGameConfig()->Distro->RealNameChannelConfig->isEnabled);
  EXPECT_TRUE(config.IsStrictAntiAddictionEnabled());
  // The log writes booleans as "True" and "False", after a full-width colon.
  EXPECT_TRUE(runtime.Logged("SetRealNameEnabled：False"));
  EXPECT_TRUE(runtime.Logged("[MT]SetStrictAntiAddictionEnabled：True"));
}

TEST(RealNameConfigManagerTest, WithoutRecordsTheDefaultsHoldAndASetterMakesTheRecord) {
  realname_test::RealNameRuntime runtime;
  realname_test::RealNameRuntime::PutDistro(R"({"id": "sample", "distro": {"name": "bare"}})");
  auto& config = RealNameConfigManager::Instance();
  EXPECT_FALSE(config.IsRealNameEnabled());
  EXPECT_EQ(config.GetRealNameCacheDays(), 7);
  EXPECT_TRUE(config.IsStrictAntiAddictionEnabled());
  EXPECT_EQ(config.GetAgeOfCadpa(), 12u);
  // This distribution has no real-name record to write to. The setter has to create one, or the
  // value would be lost and the query would not see it.
  config.SetAllowSkipRealName(true);
  EXPECT_TRUE(config.IsRealNameSkipAllowed());
}

TEST(RealNameConfigManagerTest, TheFirstRowDecidesAndAMissingRowNamesDistributionAndLoginType) {
  realname_test::RealNameRuntime runtime;
  realname_test::RealNameRuntime::PutDistro(kChina);
  auto& config = RealNameConfigManager::Instance();
  // Both AccountName rows match, so the result depends on their order: the first gives
  // QuillmarshServer, the second would give QuillmarshServerVietnam.
  const auto row = config.FindRealNameRelation(UniversalSdkType::AccountName, true);
  EXPECT_EQ(row.RealNameSourcePolicy, ZaraDuz::Config::RealNameSourcePolicy::QuillmarshServer);
  try {
    config.FindAntiAddictionRelation(UniversalSdkType::Phone);
    // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
    FAIL() << "no row, no policy";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(
        std::string(e.what()).find("当前执行的渠道配置名称为：china-sample,当前登录类型为：Phone"),
        std::string::npos)
        << e.what();
  }
  // The permissive lookup answers the same missing row with an empty optional instead of an
  // exception.
  EXPECT_FALSE(config.GetAntiAddictionPolicyPermissive(UniversalSdkType::Phone));
  try {
    // With false as the second argument, the message has to speak of the verify policy and name
    // the login type.
    config.FindRealNameRelation(UniversalSdkType::Email, false);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("实名信息校验策略配置"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("当前登录类型为：Email"), std::string::npos);
  }
}

TEST(RealNameConfigManagerTest, BuiltInTables) {
  realname_test::RealNameRuntime runtime;
  const auto& config = RealNameConfigManager::Instance();
  ASSERT_EQ(config.Holidays.size(), 77u);
  EXPECT_EQ(config.Holidays.front().Offset(), qm::TimeSpan::FromParts(0, 8, 0, 0));
  // Entries carry the China offset of eight hours; this one is midnight there on 6 October 2025.
  EXPECT_EQ(config.Holidays[18], qm::DateTimeOffset(2025, 10, 6, 0, 0, 0, config.chinaOffset()));
  EXPECT_TRUE(config.WorkDays.empty());
  EXPECT_TRUE(config.TiaoXiuDays.empty());
  // 2024-09-30 16:30 UTC is 1 October in China.
  EXPECT_TRUE(RealNameConfigManager::ContainsChinaDate(
      config.Holidays, qm::DateTimeOffset(2024, 9, 30, 16, 30, 0, qm::TimeSpan())));
  // 15:59 UTC is 23:59 on 30 September in China, still the day before the holiday. The date must
  // be taken after the shift to China time.
  EXPECT_FALSE(RealNameConfigManager::ContainsChinaDate(
      config.Holidays, qm::DateTimeOffset(2024, 9, 30, 15, 59, 0, qm::TimeSpan())));
  // Noon matches as well, so the comparison is by date and ignores the time of day.
  EXPECT_TRUE(RealNameConfigManager::ContainsChinaDate(
      config.Holidays, qm::DateTimeOffset(2028, 10, 3, 12, 0, 0, config.chinaOffset())));

  // Age 18 has no row, which callers see as an empty optional and must test before reading a
  // limit.
  EXPECT_FALSE(config.FindPaymentLimit(18));
  EXPECT_EQ(config.FindPaymentLimit(8)->OnceLimit, 50);
  EXPECT_EQ(config.FindPaymentLimit(15)->MonthlyLimit, 200);
  EXPECT_EQ(config.FindPaymentLimit(16)->OnceLimit, 100);
  EXPECT_EQ(config.PaymentLimitChina2024.front().AgeEnd, 8u);

  // Every digit from 0 to 9 needs a row, so a lookup by a single decimal digit finds one.
  for (int digit = 0; digit <= 9; ++digit)
    EXPECT_TRUE(config.FindCenturyRow(digit));
  EXPECT_EQ(config.FindCenturyRow(3)->FromYear, 2000);

  // "095" is known and "093" is not, though they differ in the third digit alone, so the first two
  // digits do not settle the answer.
  EXPECT_TRUE(config.HasKnownAuthPlacePrefix("095123456"));
  EXPECT_FALSE(config.HasKnownAuthPlacePrefix("093123456"));
  EXPECT_FALSE(config.HasKnownAuthPlacePrefix("412345678"));
  EXPECT_TRUE(config.HasKnownAuthPlacePrefix("285000000"));
  EXPECT_EQ(config.CmndAuthPlacePrefix2Id.at("0").size(), 13u);
}

}  // namespace
