/*
 * Fixes how JSON text turns into the configuration model and what the model then answers about
 * grants, payments, tags and package names. Most tests feed a small document through Parse() and
 * ask the resulting GameConfig for its default keys; the later ones fill an SdkConfigBuild by hand
 * instead. Much of the detail lies in three distinctions: a missing key against an explicit null,
 * matching with or without regard to case, and a value computed once against one computed afresh.
 */
#include <gtest/gtest.h>

#include "platform/engine/device_port.h"
#include "sdk_foundation/config/game_config.h"
#include "sdk_foundation/util/json_util.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Config {
namespace {

using Util::JsonUtil;

class ConfigModelTest : public ::testing::Test {
 protected:
  // EXPECT_TRUE does not stop the test, so a null result is replaced by a default GameConfig to
  // avoid dereferencing it. Parsing exceptions pass through to the caller.
  static GameConfig Parse(const std::string& text) {
    auto config = JsonUtil::ParseJson<GameConfig>(text);
    EXPECT_TRUE(config);
    return config ? *config : GameConfig{};
  }
  // The argument is a whole JSON object, placed as the sole list element so that the default key
  // can come only from it.
  static UniversalSdkType GrantKind(const std::string& grant) {
    return Parse(R"({"distro": {"grantTypes": [)" + grant + "]}}").GetDefaultGrantTypeKey();
  }
  // Takes just the type's text and adds the quotes itself, so even "23" arrives as a JSON string
  // and not as a number.
  static UniversalSdkType PayKind(const std::string& type) {
    return Parse(R"({"distro": {"payTypes": [{"type": ")" + type + R"("}]}})")
        .GetDefaultPayTypeKey();
  }
  qm::testing::TestRuntime runtime_;
};

TEST_F(ConfigModelTest, AnEmptyDocumentGivesTheDefaults) {
  const auto config = Parse("{}");
  EXPECT_EQ(config.Id, "");
  EXPECT_EQ(config.Version, "");
  ASSERT_TRUE(config.Distro);
  EXPECT_EQ(config.Distro->ShowPrivacyPolicy, PrivacyPolicyKind::None);
  // The list is unset, not empty, which is why GetAllGrantTypeKey() below gives nullopt. An
  // explicit empty list gives an empty vector instead.
  EXPECT_FALSE(config.Distro->GrantTypes);
  EXPECT_FALSE(config.Distro->Profiles);
  EXPECT_FALSE(config.Distro->IsBlendDistro());
  const auto& build = *config.Distro->BuildConfig;
  EXPECT_TRUE(build.accountAgentConfigs.empty());
  EXPECT_EQ(build.targetSdkVersion, 29);
  EXPECT_TRUE(build.isArm64);
  EXPECT_EQ(config.GetDefaultGrantTypeKey(), UniversalSdkType::Unknown);
  EXPECT_EQ(config.GetDefaultPayTypeKey(), UniversalSdkType::Unknown);
  EXPECT_EQ(config.GetAllGrantTypeKey(), std::nullopt);

  // An empty object is enough to bring in the nested defaults: LogOut then exists with its own
  // values, whereas Phone stays unset until the document names it.
  const auto profiles = Parse(R"({"distro": {"profiles": {}}})").Distro->Profiles;
  ASSERT_TRUE(profiles);
  EXPECT_EQ(profiles->LogOut->Editable, EditableKind::Always);
  EXPECT_TRUE(profiles->LogOut->ChannelAllowed);
  EXPECT_FALSE(profiles->Phone);
  const auto realName =
      Parse(R"({"distro": {"realNameConfig": {}}})").Distro->RealNameChannelConfig;
  EXPECT_EQ(realName->cacheTtl, 7);
  EXPECT_TRUE(realName->UIOption->isShowExitButton);
}

TEST_F(ConfigModelTest, NullSetsNullAndReadingThroughItThrows) {
  const auto config = Parse(R"({"distro": null})");
  EXPECT_FALSE(config.Distro);
  // A missing "distro" gives a default object, but an explicit null clears it. Reading through the
  // cleared reference raises a catchable error, so callers must allow for it.
  EXPECT_THROW(config.GetDefaultGrantTypeKey(), qm::MissingObjectError);
  const auto build = Parse(R"({"distro": {"buildConfig": null, "grantTypes": []}})");
  EXPECT_THROW(static_cast<void>(build.Distro->BuildConfig->usePDns), qm::MissingObjectError);
  EXPECT_EQ(build.GetAllGrantTypeKey(), std::vector<UniversalSdkType>{});
  // Lists and maps whose default is empty read null as empty.
  const auto lists = Parse(R"({"distro": {"buildConfig": {"tags": null, "appParams": null}}})");
  EXPECT_TRUE(lists.Distro->BuildConfig->tags.empty());
}

TEST_F(ConfigModelTest, GrantTypesMapByTableNotByNumber) {
  // The text is matched with regard to case: "Google" maps, "google" does not. A number in quotes
  // may work too, as "8" gives Google but "7" gives Unknown. Password depends on allowLogin, and
  // leaving that out counts as Email.
  const std::pair<const char*, UniversalSdkType> cases[] = {
      {R"({"type": "Password", "allowLogin": 2})", UniversalSdkType::Email},
      {R"({"type": "Password", "allowLogin": 1})", UniversalSdkType::Phone},
      {R"({"type": "Password"})", UniversalSdkType::Email},
      {R"({"type": "password"})", UniversalSdkType::Unknown},
      {R"({})", UniversalSdkType::Unknown},
      {R"({"type": "Google"})", UniversalSdkType::Google},
      {R"({"type": "8"})", UniversalSdkType::Google},
      {R"({"type": "7"})", UniversalSdkType::Unknown},
      {R"({"type": "google"})", UniversalSdkType::Unknown},
      {R"({"type": "Sms"})", UniversalSdkType::Unknown},
      {R"({"type": "AppleGameCenter"})", UniversalSdkType::Unknown},
      {R"({"type": "MoMoYu"})", UniversalSdkType::Unknown},
      {R"({"type": "Fusion"})", UniversalSdkType::Unknown},
      {R"({"type": "FaceBook"})", UniversalSdkType::FaceBook},
      {R"({"type": "MuMu"})", UniversalSdkType::MuMu},
      {R"({"type": "HuaWei"})", UniversalSdkType::HuaWei},
      {R"({"type": "Guest"})", UniversalSdkType::Guest},
  };
  for (const auto& [grant, kind] : cases)
    EXPECT_EQ(GrantKind(grant), kind) << grant;

  const auto config = Parse(
      R"({"distro": {"grantTypes": [{"type": "Guest"}, {"type": "Password", "allowLogin": 1,
          "allowRegister": {"accountType": 1, "disabled": true}}]}})");
  // The password grant is found although it is second in the list, so the lookup goes by class and
  // not by position.
  const auto password = GrantTypesExtension::GetPasswordAuth(config.Distro->GrantTypes);
  ASSERT_TRUE(password);
  EXPECT_TRUE(password->AllowRegister->Disabled);
  EXPECT_EQ(password->AllowRegister->AccountType, PasswordAuthAccountType::Phone);
  EXPECT_TRUE(std::dynamic_pointer_cast<NativeAuthGrantType>(config.Distro->GrantTypes->front()));
  // Keys follow the order of the document, and the Password entry appears as Phone because its
  // allowLogin is 1.
  EXPECT_EQ(config.GetAllGrantTypeKey(),
            (std::vector{UniversalSdkType::Guest, UniversalSdkType::Phone}));
}

// Payment types have a mapping of their own: "AppleIAP" becomes Apple, and names or numbers
// without a match become Unknown instead of failing.
TEST_F(ConfigModelTest, PayTypesMapByTable) {
  EXPECT_EQ(PayKind("PayerMax"), UniversalSdkType::Unknown);
  EXPECT_EQ(PayKind("AppleIAP"), UniversalSdkType::Apple);
  EXPECT_EQ(PayKind("PingXX"), UniversalSdkType::Pingxx);
  EXPECT_EQ(PayKind("KuaiShou"), UniversalSdkType::KuaiShou);
  EXPECT_EQ(PayKind("MuMu"), UniversalSdkType::MuMu);
  EXPECT_EQ(PayKind("23"), UniversalSdkType::Unknown);
}

TEST_F(ConfigModelTest, BadElementsAndEnumNamesFailTheDocument) {
  // One bad element or enumeration name rejects the whole document; it is neither skipped nor
  // replaced by a default.
  for (const char* bad :
       {R"({"distro": {"grantTypes": ["Google"]}})", R"({"distro": {"payTypes": [1]}})",
        R"({"distro": {"buildConfig": {"channelType": "Nowhere"}}})"}) {
    EXPECT_THROW(JsonUtil::ParseJson<GameConfig>(bad), qm::json::ShapeError) << bad;
  }
  // Enumerations read by name ignoring case, or by number; keys match ignoring case too.
  const auto config = Parse(R"({"Distro": {"buildConfig": {"channelType": "googleplay",
      "payAgentConfigs": [{"universalType": 16, "nuvraAgent": "GooglePlayPayAgent"}]}}})");
  EXPECT_EQ(config.Distro->BuildConfig->channelType, ChannelType::GooglePlay);
  const auto& pay = *config.Distro->BuildConfig->payAgentConfigs.at(0);
  EXPECT_EQ(pay.universalType, UniversalSdkType::GooglePlay);
  EXPECT_EQ(pay.nuvraAgentName(), "GooglePlayPayAgent");
}

TEST_F(ConfigModelTest, TagsAddChannelDefaultsAndFreezeOnFirstUse) {
  SdkConfigBuild build;
  build.channelType = ChannelType::GooglePlay;
  // This first query fixes the set from GooglePlay's defaults and the tags present now. The later
  // channel change and the added "Extra" therefore have no effect until editor mode is on. Tag
  // names compare without regard to case.
  EXPECT_TRUE(build.HasTag("international"));
  EXPECT_FALSE(build.HasTag(BaseChannelTag::Polymerize));
  build.channelType = ChannelType::ShangYou;
  build.tags.push_back("Extra");
  EXPECT_FALSE(build.HasTag("Polymerize")) << "the set was computed once";
  EXPECT_FALSE(build.HasTag("extra"));

  // The static_cast is valid only while the test runtime's current device port really is a
  // DesktopDevicePort.
  auto& device = static_cast<qm::engine::DesktopDevicePort&>(qm::engine::DevicePort::Current());
  device.SetIsEditor(true);
  EXPECT_TRUE(build.HasTag(BaseChannelTag::Polymerize)) << "the editor computes it afresh";
  EXPECT_TRUE(build.HasTag("EXTRA"));
}

TEST_F(ConfigModelTest, PackageNamesBundlesAndEmptyConfigs) {
  SdkConfigBuild build;
  auto pay = Util::Ref<PayAgentConfig>::Make();
  pay->androidAgentInfo = Util::Ref<AndroidAgentInfo>::Make();
  pay->androidAgentInfo->androidAgent = AndroidAgentType::GooglePlayPay;
  pay->androidAgentInfo->version = "1.2";
  build.payAgentConfigs.push_back(pay);
  build.accountAgentConfigs.push_back(Util::Ref<AccountAgentConfig>(AccountAgentConfig::Empty()));
  build.adAgentConfigs.push_back(Util::Ref<AdAgentConfig>::Make());  // no agent info
  // Three agents go in and one bundle comes out: the empty account config and the ad config
  // without agent info add nothing. The name is the agent type in lower case, followed by the
  // version.
  EXPECT_EQ(build.GetSdkWrapperBundles(),
            std::vector<std::string>{"com.quillmarsh.sdk.agent:googleplaypay:1.2"});

  // A version of blanks counts as none, so no "@" is appended.
  NuvraSdkInfo ump{NuvraSdkType::UMP, " "};
  EXPECT_EQ(ump.NuvraPackageNameWithVersion(), "com.quillmarsh.sdk.wrapper.ump");
  ump.version = "1.2";
  EXPECT_EQ(ump.NuvraPackageNameWithVersion(), "com.quillmarsh.sdk.wrapper.ump@1.2");

  const auto empty = AgentConfig::GetEmptyConfig<AdAgentConfig>();
  EXPECT_EQ(empty->nuvraAgentName(), "EmptyAdAgent");
  EXPECT_EQ(empty->androidAgentInfo->androidAgent, AndroidAgentType::None);
  // A type that has no empty form gives null, so generic callers must check the result.
  EXPECT_EQ(AgentConfig::GetEmptyConfig<AdConfig>(), nullptr);
  EXPECT_EQ(AgentConfig{}.nuvraAgentName(), "");
  EXPECT_EQ(SdkChannel("OPPO"), SdkChannel("oppo"));
}

TEST_F(ConfigModelTest, TrimKeepsOrderAndRefusesKeysThatCollide) {
  GameConfig config;
  config.Id = "  game ";
  config.Trim();
  EXPECT_EQ(config.Id, "game");
  SdkConfigBuild build;
  build.teamId = " team ";
  build.appParams.Set(" b ", " 2 ");
  build.appParams.Set("a", "1");
  // The call goes through the base type on purpose: Trim() must still reach fields declared in
  // SdkConfigBuild, such as teamId.
  SdkConfig& plain = build;
  plain.Trim();
  EXPECT_EQ(build.teamId, "team") << "the actual type's text fields";
  EXPECT_EQ(build.appParams.begin()->first, "b");
  EXPECT_EQ(build.appParams.At("b"), "2");
  // " a" would become "a", which is already present. Trim() raises an error rather than let one
  // value silently replace the other.
  build.appParams.Set(" a", "x");
  EXPECT_THROW(build.Trim(), qm::ArgumentError);
}

}  // namespace
}  // namespace ZaraDuz::Config
