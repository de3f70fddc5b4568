/*
 * Checks how configuration reaches the game from disk and what is remembered afterwards: the
 * enciphered distribution and project files, the saved states, the SDK bundle file and the product
 * table held in memory. Most tests write a file with the fixture's helpers or FileUtil and then
 * call a static accessor, so the order of writing and reading is what they examine. The fixture
 * installs the cipher settings first, because files written here must be readable with the same
 * key by the manager. Several tests read twice on purpose, to tell a kept result from a fresh
 * load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/files/device_files.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/config/nuvra_sdk_config.h"
#include "sdk_foundation/config/nuvra_states.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "sdk_foundation/config/store_manager_iap.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "sdk_foundation/util/file_util.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Config {
namespace {

namespace fs = std::filesystem;
using Util::EncryptHandler;

constexpr const char* kConfigKey = "qmtest";

class ConfigFilesTest : public ::testing::Test {
 protected:
  // The member runtime_ is constructed before this body runs, so there is already a runtime to
  // install the settings into.
  ConfigFilesTest() {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    qm::Settings::Install(runtime_.Get(), settings);
  }

  static void PutAsset(const std::string& name, const std::string& text) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << text;
  }
  // Passing a key other than kConfigKey produces a file the manager cannot decipher, which is how
  // the failure path is reached.
  static void PutDistro(const std::string& json, const std::string& key = kConfigKey) {
    PutAsset("distroConfig.bytes", EncryptHandler::Encrypt(json, key));
  }
  int CountLogged(const std::string& fragment) const { return runtime_.CountLogged(fragment); }

  qm::testing::TestRuntime runtime_;
};

// The second pass shows that a failed load is not remembered: the missing file raises again
// instead of turning into a null result.
TEST_F(ConfigFilesTest, AMissingDistributionRaisesOnEveryGet) {
  for (int i = 0; i < 2; ++i) {
    try {
      SdkConfigManager::gameConfig();
      ADD_FAILURE() << "no error";
    } catch (const qm::ArgumentError& error) {
      EXPECT_EQ(error.what(), std::string(kMissingGameConfigText));
    }
  }
  // Without a project file, the manager gives defaults and the project's own accessor none.
  const auto project = SdkConfigManager::projectConfig();
  ASSERT_TRUE(project);
  EXPECT_EQ(project->ageCADPA, 0);
  EXPECT_EQ(ProjectConfig::config(), nullptr);
}

TEST_F(ConfigFilesTest, TheFieldsProjectFileLoads) {
  // "{}" as the shipped app enciphers it under the project key's default.
  PutAsset("project.bytes", "XjRSS04xuU4=");
  const auto project = SdkConfigManager::projectConfig();
  ASSERT_TRUE(project);
  EXPECT_TRUE(project->tags.empty());
  EXPECT_EQ(project->gameId, "");
  EXPECT_TRUE(ProjectConfig::config());
  EXPECT_NE(ProjectConfig::config(), project) << "two separate caches";
}

TEST_F(ConfigFilesTest, TheDistributionLoadsOnceAndIsShared) {
  PutDistro(R"({"id": "game", "distro": {"id": "d1", "buildConfig": {"channelType": "PingXX",
      "accountAgentConfigs": [{"nuvraAgent": "EmptyAccountAgent"}]}}})");
  const auto config = SdkConfigManager::gameConfig();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->Distro->Id, "d1");
  EXPECT_EQ(config->Distro->BuildConfig->channelType, ChannelType::PingXX);
  // The edit goes through the shared object, so later callers see "sub". The file is then replaced
  // by one with no id at all; a reload would therefore show up as a different value.
  config->Distro->Id = "sub";
  PutDistro("{}");
  EXPECT_EQ(SdkConfigManager::gameConfig()->Distro->Id, "sub") << "never reloaded";
}

// Unlike a missing file, which throws, an unusable one is logged and gives null. Nothing is kept
// after a failure, so every get here reads the file again until one succeeds.
TEST_F(ConfigFilesTest, ABadFileGivesNullWithAnErrorAndIsRetried) {
  PutDistro("{}", "another");
  EXPECT_EQ(SdkConfigManager::gameConfig(), nullptr);
  EXPECT_EQ(SdkConfigManager::gameConfig(), nullptr);
  EXPECT_EQ(CountLogged("密钥错误,数据包解密失败."), 2) << "one error per get";

  PutAsset("distroConfig.bytes", "");
  EXPECT_EQ(SdkConfigManager::gameConfig(), nullptr);
  EXPECT_TRUE(runtime_.Logged("File content is empty:"));

  // The element 3 is not an object, so the file deciphers but its shape is wrong. The manager
  // still answers null and lets no exception out.
  PutDistro(R"({"distro": {"grantTypes": [3]}})");
  EXPECT_EQ(SdkConfigManager::gameConfig(), nullptr);

  PutDistro("{}");
  ASSERT_TRUE(SdkConfigManager::gameConfig()) << "the next get tries again";
  EXPECT_EQ(SdkConfigManager::gameConfig()->Version, "");
}

TEST_F(ConfigFilesTest, SaveConfigWritesTheDistributionForm) {
  GameConfig config;
  config.Id = "written";
  auto password = std::make_shared<PasswordAuthGrantType>();
  password->Type = "Password";
  password->AllowLogin = PasswordAuthAccountType::Phone;
  config.Distro->GrantTypes = GrantTypeList{password};
  config.Distro->BuildConfig->channelType = ChannelType::ShangYou;
  const auto path = qm::engine::PersistentDataPath() + "/distroConfig.bytes";
  SdkConfigManager::SaveConfig(config, path);
  const auto text = Util::FileUtil::ReadFile(path);
  const auto plain = EncryptHandler::Decrypt(text, kConfigKey);
  // The line break and two spaces pin the indented layout. The two enumerations are written
  // differently, channelType as a name and allowLogin as a number, so changing either alters the
  // file format.
  EXPECT_NE(plain.find("\n  \"id\": \"written\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("\"channelType\": \"ShangYou\""), std::string::npos) << "by name";
  EXPECT_NE(plain.find("\"allowLogin\": 1"), std::string::npos) << "by number";
  const auto back = Util::JsonUtil::LoadJsonWithCrypt<GameConfig>(path, kConfigKey);
  ASSERT_TRUE(back);
  // Reading the file back restores the concrete grant class: a Password grant whose allowLogin is
  // 1 (Phone) makes Phone the default key.
  EXPECT_EQ(back->GetDefaultGrantTypeKey(), UniversalSdkType::Phone);
  SdkConfigManager::SaveConfig(config, SdkConfigManager::GameConfigPath());
  EXPECT_TRUE(runtime_.Logged("向streamingAssetsPath写入数据"));
}

TEST_F(ConfigFilesTest, StatesAreWrittenOnFirstReadAndKeepTheirFlags) {
  const auto path = NuvraStates::StatePath();
  EXPECT_FALSE(Util::FileUtil::Exists(path));
  auto states = NuvraStates::GetStates();
  // Reading has a side effect: the file did not exist before GetStates() and does afterwards.
  EXPECT_TRUE(Util::FileUtil::Exists(path));
  // The changes are made on a local object; SaveStates() is what makes them visible to the next
  // GetStates().
  states.HasAgreePrivatePolicy = true;
  states.States.Set("k", "v");
  states.SaveStates();
  auto again = NuvraStates::GetStates();
  EXPECT_TRUE(again.HasAgreePrivatePolicy);
  EXPECT_EQ(again.States.At("k"), "v");
  // ClearStates() needs no SaveStates() after it. It empties the map for later readers but leaves
  // the policy flag set.
  again.ClearStates();
  EXPECT_TRUE(NuvraStates::GetStates().States.empty());
  EXPECT_TRUE(NuvraStates::GetStates().HasAgreePrivatePolicy);

  Util::FileUtil::WriteFile(path, "garbage");
  EXPECT_FALSE(NuvraStates::GetStates().HasAgreePrivatePolicy)
      << "an unreadable file starts afresh";
}

TEST_F(ConfigFilesTest, SdkBundleCacheIsKeyedByName) {
  EXPECT_EQ(NuvraSdkConfig::GetConfig(NuvraSdkType::UMP), std::nullopt);
  Util::FileUtil::WriteFile(NuvraSdkConfig::CacheFile(),
                            R"({"UMP": {"sdkType": "UMP", "gradleDependencies": ["a:b:1"]}})");
  // The same lookup gave nothing before the file was written; after this call the UMP entry is
  // found under its name.
  NuvraSdkConfig::CacheConfigBeforeBuild();
  const auto ump = NuvraSdkConfig::GetConfig(NuvraSdkType::UMP);
  ASSERT_TRUE(ump);
  EXPECT_EQ(ump->gradleDependencies, std::vector<std::string>{"a:b:1"});
  EXPECT_EQ(NuvraSdkConfig::GetConfig(NuvraSdkType::None), std::nullopt);
  EXPECT_NE(Util::FileUtil::ReadFile(NuvraSdkConfig::CacheFile()).find("\"UMP\": {"),
            std::string::npos);
}

TEST_F(ConfigFilesTest, ProductTableReplacesInPlace) {
  auto& store = StoreManagerIAP::Instance();
  const ProductInfoIAP first[] = {ProductInfoIAP("a", "A", 1999), ProductInfoIAP("b", "B", 5)};
  store.ReplaceProducts(first, false);
  const ProductInfoIAP second[] = {ProductInfoIAP("a", "A2", 100), ProductInfoIAP("a", "A3", 0),
                                   ProductInfoIAP("c", 2)};
  // Entry a is replaced twice in its first position, b is kept although the second batch lacks it,
  // and c is appended. That gives the three products a, b, c.
  store.ReplaceProducts(second, false);
  const auto products = store.products();
  ASSERT_EQ(products.size(), 3u);
  EXPECT_EQ(products[0]->displayName, "A3") << "the later entry of one id wins, in place";
  // Prices are whole hundredths: 5 reads "0.05" and 1999 reads "19.99", while a price of 0 gives
  // an empty text.
  EXPECT_EQ(products[1]->PriceText(), "0.05");
  EXPECT_EQ(ProductInfoIAP("x", "X", 1999).PriceText(), "19.99");
  EXPECT_EQ(products[0]->PriceText(), "");
  EXPECT_EQ(store.GetProduct("zz"), nullptr);
  EXPECT_TRUE(runtime_.Logged("IAP product not fount by id : zz, products list count : 3"));
  // Invalidating keeps the entry in the table, so b is still found but reports itself as not
  // valid.
  store.SetProductsInvalid();
  EXPECT_FALSE(store.GetProduct("b")->IsValid());

  // The not-found error is logged outside the table's lock: a console handler may read it.
  std::size_t seenByHandler = 0;
  auto hook = qm::Slot<qm::Console>().Logged.Subscribe(
      [&](const std::string&, const std::string&, qm::LogKind) {
        seenByHandler = store.products().size();
      });
  EXPECT_EQ(store.GetProductByChannelId("none"), nullptr);
  // The variable starts at zero, so 3 proves both that the miss was logged and that the handler
  // could read the table meanwhile.
  EXPECT_EQ(seenByHandler, 3u);
}

}  // namespace
}  // namespace ZaraDuz::Config
