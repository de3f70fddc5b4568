#include "sandbox/distributions/sample_distributions.h"

#include <gtest/gtest.h>

#include "hub_fixture.h"

namespace ZaraDuz::Agent::testing {
namespace {

class SampleDistributionHubTest : public HubTest,
                                  public ::testing::WithParamInterface<std::string_view> {
 protected:
  SampleDistributionHubTest()
      : HubTest({"GoogleAccount", "GooglePlayPay", "GooglePlaySpecial", "PingXXPay"}) {}
};

// Each sample the sandbox ships: enciphered, read, linked against the Android stand-in, inited.
TEST_P(SampleDistributionHubTest, LinksEveryJavaBackedAgentAndReportsInited) {
  qm::sandbox::InstallDistribution(GetParam());
  auto& hub = Hub();
  ASSERT_FALSE(hub.GetAgents<SdkAgent>().empty());
  phone_.AnnounceAgents();
  Frame();
  Frame();
  EXPECT_TRUE(hub.Inited());
  for (auto* agent : hub.GetAgents<SdkAgent>()) {
    // An agent with an empty Android name must stay unlinked, so the equality checks both
    // directions: named agents link, unnamed ones do not.
    EXPECT_EQ(agent->Linked(), !AgentHub::GetAndroidAgentName(agent).empty())
        << agent->Owner().Name();
  }
  // The count is for the whole hub: however many agents were linked, the bridge sees a single
  // initialisation call.
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u);
  EXPECT_FALSE(runtime_.Logged("Class Not Fount"));
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDistributionHubTest,
                         ::testing::ValuesIn(qm::sandbox::SampleDistributionNames().begin(),
                                             qm::sandbox::SampleDistributionNames().end()));

}  // namespace
}  // namespace ZaraDuz::Agent::testing
