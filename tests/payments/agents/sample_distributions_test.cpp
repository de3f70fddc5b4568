#include "sandbox/distributions/sample_distributions.h"

#include "agents_fixture.h"
#include "sdk_foundation/agent/sdk_agent.h"

namespace payments_test {
namespace {

// The sample distributions name the payment subsystem's agents, so they are linked here, where
// those agents are registered as the app registers them.
class SampleDistributionHubTest : public AgentsTest,
                                  public ::testing::WithParamInterface<std::string_view> {
 protected:
  SampleDistributionHubTest()
      : AgentsTest({"GoogleAccount", "GooglePlayPay", "GooglePlaySpecial", "PingXXPay"}) {}
};

// Each sample the sandbox ships: enciphered, read, linked against the Android stand-in, inited.
TEST_P(SampleDistributionHubTest, LinksEveryJavaBackedAgentAndReportsInited) {
  qm::sandbox::InstallDistribution(GetParam());
  auto& hub = Hub();
  ASSERT_FALSE(hub.GetAgents<ZaraDuz::Agent::SdkAgent>().empty());
  phone_.AnnounceAgents();
  Frame();
  Frame();
  EXPECT_TRUE(hub.Inited());
  for (auto* agent : hub.GetAgents<ZaraDuz::Agent::SdkAgent>()) {
    EXPECT_EQ(agent->Linked(), !ZaraDuz::Agent::AgentHub::GetAndroidAgentName(agent).empty())
        << agent->Owner().Name();
  }
  EXPECT_NE(hub.Pay()->ShortTypeName(), "EmptyPayAgent");
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u);
  EXPECT_FALSE(runtime_.Logged("Class Not Fount"));
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDistributionHubTest,
                         ::testing::ValuesIn(qm::sandbox::SampleDistributionNames().begin(),
                                             qm::sandbox::SampleDistributionNames().end()));

}  // namespace
}  // namespace payments_test
