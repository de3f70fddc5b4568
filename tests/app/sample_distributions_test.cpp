// Each sample distribution of the sandbox on the app as the composition root sets it up, where
// every subsystem's agents are registered: every agent class it names is found, every Java-backed
// agent is linked, and its ad agent starts the ad SDK as its build does.

#include "sandbox/distributions/sample_distributions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ad_agents/ad_sdk_port.h"
#include "ad_agents/consent_sdk_port.h"
#include "app/app.h"
#include "platform/java/java_bridge.h"
#include "platform/ports/web_view_port.h"
#include "sandbox/ads/ad_java_stand_in.h"
#include "sandbox/ads/ad_sdk_stand_in.h"
#include "sandbox/ads/consent_sdk_stand_in.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/consent_stand_in.h"
#include "sandbox/android/package_manager_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/sdk_agent.h"
#include "support/engine_fixture.h"

namespace qm::app {
namespace {

// Walks the parsed distribution depth-first and appends to the caller's vector, so one list
// gathers hits from every nesting level. A string under "androidAgent" is taken as a class name. A
// value of another type under that key is searched like the rest, and scalars end the recursion.
// Repeated names are kept.
void CollectJavaAgents(const nlohmann::json& node, std::vector<std::string>& agents) {
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      if (key == "androidAgent" && value.is_string()) {
        agents.push_back(value.get<std::string>());
      } else {
        CollectJavaAgents(value, agents);
      }
    }
  } else if (node.is_array()) {
    for (const auto& item : node)
      CollectJavaAgents(item, agents);
  }
}

// The Java agent classes that a sample names: the phone's Java layer has exactly those.
std::vector<std::string> JavaAgentsOf(std::string_view sample) {
  std::vector<std::string> agents;
  // The parser throws on malformed JSON, so a broken sample fails its own test while the fixture
  // is being built.
  CollectJavaAgents(nlohmann::json::parse(*sandbox::SampleDistributionText(sample)), agents);
  return agents;
}

// One instance is built per sample name, so no engine state carries over from one distribution to
// the next.
class SampleDistributionAppTest : public ::testing::TestWithParam<std::string_view> {
 protected:
  SampleDistributionAppTest()
      : bridge_(static_cast<sandbox::FakeJavaBridge&>(
            runtime_.Get().Set<java::JavaBridge>(std::make_unique<sandbox::FakeJavaBridge>()))),
        activity_(bridge_, {.agentTypes = JavaAgentsOf(GetParam())}),
        packages_(bridge_),
        consent_(bridge_),
        adJava_(bridge_, {.consentWrapperClass = "com.desk.Consent", .adSdkClass = "com.desk.Ads"}),
        ads_(static_cast<sandbox::AdSdkStandIn&>(
            runtime_.Get().Set<ZaraDuz::Wrapper::AdSdkPort>(std::make_unique<sandbox::AdSdkStandIn>(
                sandbox::AdSdkStandIn::Options{.playsAds = true})))) {
    runtime_.Get().Set<ports::WebViewPort>(std::make_unique<sandbox::WebViewStandIn>());
    runtime_.Get().Set<ZaraDuz::Wrapper::Ump::ConsentSdkPort>(
        std::make_unique<sandbox::ConsentSdkStandIn>());
    Settings settings;
    settings.configKey = "qmtest";
    settings.cipherIv = "12345678";
    settings.releaseUrl = "https://gw.corp.test";
    settings.addressMap = {{"gw.corp.test:443", "127.0.0.1:9"}};
    // These two class names must equal the ones given to adJava_ above, since settings and the
    // Java side have to agree on them.
    settings.consentWrapperClass = "com.desk.Consent";
    settings.adSdkClass = "com.desk.Ads";
    Install(runtime_.Get(),
            {.settings = settings, .resources = testing::SourceFolder() / "resources"});
    sandbox::InstallDistribution(GetParam());
  }

  testing::EngineRuntime runtime_;
  sandbox::FakeJavaBridge& bridge_;
  sandbox::AgentStandIn activity_;
  sandbox::PackageManagerStandIn packages_;
  sandbox::ConsentStandIn consent_;
  sandbox::AdJavaStandIn adJava_;
  sandbox::AdSdkStandIn& ads_;
};

TEST_P(SampleDistributionAppTest, EveryAgentIsFoundLinkedAndTheAdSdkStartsAsTheBuildAsks) {
  Start(runtime_.Get());
  auto& hub = ZaraDuz::Agent::AgentHub::Instance();
  activity_.AnnounceAgents();
  runtime_.Frames(3);
  EXPECT_TRUE(hub.Inited());
  EXPECT_FALSE(runtime_.Logged("Class Not Fount"));
  EXPECT_EQ(bridge_.CountCalls("callInitSdk"), 1u);
  EXPECT_NE(hub.Pay()->ShortTypeName(), "EmptyPayAgent");
  // Checked in both directions: an agent with an Android name must be linked, and one without a
  // name must not be.
  for (auto* agent : hub.GetAgents<ZaraDuz::Agent::SdkAgent>()) {
    EXPECT_EQ(agent->Linked(), !ZaraDuz::Agent::AgentHub::GetAndroidAgentName(agent).empty())
        << agent->Owner().Name();
  }
  auto* ad = hub.Ad();
  ASSERT_NE(ad, nullptr);
  EXPECT_NE(ad->ShortTypeName(), "EmptyAdAgent");
  const bool custom = GetParam() == "vietnam";  // its app parameters hold "customAdInit"
  if (custom) {
    // With a custom start the frames above must not have started the SDK; only callInit does.
    // Either way the total below is exactly one start.
    EXPECT_TRUE(ads_.CallsStartingWith("Start").empty());
    ad->callInit();
    runtime_.Frames(2);
  }
  EXPECT_EQ(ads_.CallsStartingWith("Start").size(), 1u);
  EXPECT_FALSE(ads_.CallsStartingWith("LoadRewardVideo").empty());
  EXPECT_TRUE(ad->callIsAdReady("reward"));
}

// The begin and end iterators come from two separate calls, so the function must return the same
// container each time.
INSTANTIATE_TEST_SUITE_P(Samples, SampleDistributionAppTest,
                         ::testing::ValuesIn(sandbox::SampleDistributionNames().begin(),
                                             sandbox::SampleDistributionNames().end()));

}  // namespace
}  // namespace qm::app
