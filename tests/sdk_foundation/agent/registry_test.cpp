#include <gtest/gtest.h>

#include "hub_fixture.h"
#include "sdk_foundation/agent/empty_agents.h"

namespace ZaraDuz::Agent::testing {
namespace {

// A pay agent of another subsystem, reached by name alone.
class StorePayAgent : public EmptyPayAgent {
 public:
  bool SdkInited() const override { return BasePayAgent::SdkInited(); }
  void Init() override { initedWithConfig = agentConfig() != nullptr; }
  bool initedWithConfig = false;
};

// An agent whose set-up reads the hub that is still being made.
class EagerAdAgent : public EmptyAdAgent {
 public:
  void Init() override { Hub(); }
};

class RegistryTest : public HubTest {
 protected:
  RegistryTest() {
    auto& registry = qm::engine::TypeRegistry::Current();
    RegisterAgent<StorePayAgent, BasePayAgent>(registry, "NuvraIAPAgent");
    RegisterAgent<EagerAdAgent, BaseAdAgent>(registry, "TradPlusAndroidAdAgent");
  }
};

TEST_F(RegistryTest, AgentsOfLaterSubsystemsAreCreatedByNameAndCounted) {
  PutBuild(R"({
    "payAgentConfigs": [{"universalType": "GooglePlay", "nuvraAgent": "NuvraIAPAgent"}],
    "adAgentConfigs": [{"nuvraAgent": "TradPlusAndroidAdAgent"}, {"nuvraAgent": "EmptyAdAgent"}],
    "accountAgentConfigs": [null]
  })");
  auto& hub = Hub();
  auto* store = dynamic_cast<StorePayAgent*>(hub.Pay());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Owner().Name(), "NuvraIAPAgent_0") << "named by its registered name";
  EXPECT_TRUE(store->initedWithConfig);
  EXPECT_EQ(hub.GetPayAgent(Config::UniversalSdkType::GooglePlay), store);
  EXPECT_EQ(hub.GetPayAgent(Config::UniversalSdkType::Unknown), nullptr);
  EXPECT_FALSE(hub.Inited()) << "a real pay agent waits for its SDK";

  // The eager agent is skipped with its error; the next one is still made.
  EXPECT_TRUE(runtime_.Logged("AgentHub.Instance read while the hub is being created"));
  EXPECT_EQ(hub.GetAgents<BaseAdAgent>().size(), 1u);
  EXPECT_EQ(hub.Ad()->Owner().Name(), "EmptyAdAgent_0");

  // A null entry is skipped with its error, and no empty agent stands in.
  EXPECT_EQ(hub.Account(), nullptr);
  EXPECT_TRUE(runtime_.Logged("Try Create BaseAccountAgent with null config"));

  store->recvSdkInitSuccess("");
  EXPECT_TRUE(hub.Inited());
  EXPECT_EQ(hub.GetInterfaces<ISdkAgent>().size(), hub.GetAgents<SdkAgent>().size());
}

TEST_F(HubTest, AConfigurationThatDoesNotDecipherGivesNoAgents) {
  const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
      << Util::EncryptHandler::Encrypt("{}", "wrong!");
  auto& hub = Hub();
  EXPECT_TRUE(hub.GetAgents<SdkAgent>().empty());
  EXPECT_FALSE(hub.nuvraAgentsCreated);
  EXPECT_TRUE(runtime_.Logged("no agent is created"));
  EXPECT_THROW(hub.Pay(), qm::InvalidOperationError);
  EXPECT_EQ(hub.Account(), nullptr);
}

}  // namespace
}  // namespace ZaraDuz::Agent::testing
