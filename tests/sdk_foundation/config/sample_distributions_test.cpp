/*
 * Built only when QM_WITH_SANDBOX is on, these tests install distributions through the sandbox and
 * read them back with SdkConfigManager, as the game does. One walks through the shipped samples by
 * name; the other passes file paths and checks the refusals.
 */
#if QM_WITH_SANDBOX

#include "sandbox/distributions/sample_distributions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/device_files.h"
#include "platform/json/errors.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Config {
namespace {

// The grant and pay values are the default keys the loaded config should report; realName says
// whether the real-name section is present at all.
struct Expected {
  std::string_view name;
  ChannelType channel;
  UniversalSdkType grant;
  UniversalSdkType pay;
  bool realName;
};

qm::Settings TestSettings() {
  qm::Settings settings;
  settings.configKey = "sample";
  settings.cipherIv = "sampleiv";
  return settings;
}

TEST(SampleDistributionsTest, EachSampleInstallsAndLoadsAsTheGameReadsIt) {
  const Expected cases[] = {
      {"global", ChannelType::GooglePlay, UniversalSdkType::Google, UniversalSdkType::GooglePlay,
       false},
      {"china", ChannelType::PingXX, UniversalSdkType::Phone, UniversalSdkType::Pingxx, true},
      {"vietnam", ChannelType::GooglePlay, UniversalSdkType::Google,
       UniversalSdkType::GlobalAggregation, true},
  };
  // A sample added without a row in the table fails here instead of going unchecked.
  ASSERT_EQ(qm::sandbox::SampleDistributionNames().size(), std::size(cases));
  for (const auto& expected : cases) {
    // The manager keeps a distribution once loaded, so each sample gets a fresh runtime and cannot
    // be answered from the previous one.
    qm::testing::TestRuntime runtime;
    qm::Settings::Install(runtime.Get(), TestSettings());
    qm::sandbox::InstallDistribution(expected.name);
    const auto config = SdkConfigManager::gameConfig();
    ASSERT_TRUE(config) << expected.name;
    EXPECT_EQ(config->Distro->BuildConfig->channelType, expected.channel) << expected.name;
    EXPECT_EQ(config->GetDefaultGrantTypeKey(), expected.grant) << expected.name;
    EXPECT_EQ(config->GetDefaultPayTypeKey(), expected.pay) << expected.name;
    EXPECT_EQ(static_cast<bool>(config->Distro->RealNameChannelConfig), expected.realName);
    EXPECT_FALSE(config->Distro->BuildConfig->payAgentConfigs.empty());
    EXPECT_EQ(SdkConfigManager::projectConfig()->gameName, "Quillmarsh Sample");
    EXPECT_FALSE(runtime.Logged("Error")) << expected.name;
  }
}

TEST(SampleDistributionsTest, AFileIsCheckedAndNamedAndSettingsAreNeeded) {
  qm::testing::TempFolder folder;
  {
    // No settings are installed in this runtime, so even a known sample is refused. The scope ends
    // it before the next runtime starts.
    qm::testing::TestRuntime runtime;
    EXPECT_THROW(qm::sandbox::InstallDistribution("global"), qm::InvalidOperationError);
  }
  qm::testing::TestRuntime runtime;
  qm::Settings::Install(runtime.Get(), TestSettings());
  const auto bad = folder / "bad.json";
  std::ofstream(bad) << R"({"distro": {"buildConfig": {"channelType": "Nowhere"}}})";
  try {
    qm::sandbox::InstallDistribution(bad.string());
    ADD_FAILURE() << "accepted";
  } catch (const qm::json::ShapeError& error) {
    // The error must name the file, so that a mistake in a hand-written distribution can be
    // traced.
    EXPECT_NE(std::string(error.what()).find("bad.json"), std::string::npos) << error.what();
  }
  const auto good = folder / "mine.json";
  // A partial document is enough, since fields left out take the model's defaults.
  std::ofstream(good) << R"({"distro": {"id": "mine"}})";
  qm::sandbox::InstallDistribution(good.string());
  EXPECT_EQ(SdkConfigManager::gameConfig()->Distro->Id, "mine");
}

}  // namespace
}  // namespace ZaraDuz::Config

#endif
