// The Android side's channel account agents and aggregated-login wrapper: every answer comes
// later, as a queued engine message, and each agent type follows its own script.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/async/main_thread.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sandbox/android/fusion_login_wrapper_stand_in.h"
#include "support/test_runtime.h"

namespace qm::sandbox {
namespace {

using java::EngineMessage;

class ChannelAgentsTest : public ::testing::Test {
 protected:
  ChannelAgentsTest()
      : bridge(static_cast<FakeJavaBridge&>(
            runtime.Get().Set<java::JavaBridge>(std::make_unique<FakeJavaBridge>()))),
        agents(bridge, {.agentTypes = {"Game4399Account", "GoogleAccount"}}),
        channels(agents) {
    bridge.Messages().SetReceiver(
        [this](const EngineMessage& message) { received.push_back(message); });
  }

  // A Java agent as the app links it: to the engine object at `path`.
  java::JavaObject Linked(const std::string& type, const std::string& path) {
    auto agent = bridge.MakeObject(AgentStandIn::ClassName(type));
    bridge.Call(agent, "callLinkAgent", std::string(path), std::string("{}"));
    return agent;
  }

  // What arrived once the main thread ran; nothing arrives inside a call.
  std::vector<EngineMessage> Arrived() {
    EXPECT_TRUE(received.empty());
    MainThreadQueue::Current().RunPending();
    auto arrived = std::move(received);
    received.clear();
    return arrived;
  }

  testing::TestRuntime runtime;
  FakeJavaBridge& bridge;
  AgentStandIn agents;
  ChannelAccountsStandIn channels;
  std::vector<EngineMessage> received;
};

TEST_F(ChannelAgentsTest, EachChannelAnswersItsLoginLaterByItsOwnScript) {
  const auto china = Linked("Game4399Account", "AgentHub/Game4399_0");
  const auto google = Linked("GoogleAccount", "AgentHub/Google_0");

  bridge.Call(china, "callLogin", std::string("x1"));
  auto arrived = Arrived();
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0].objectPath, "AgentHub/Game4399_0");
  EXPECT_EQ(arrived[0].method, "recvLogin");
  EXPECT_EQ(nlohmann::json::parse(*arrived[0].argument)["uid"], "sandbox-user");

  channels.SignInAs("g-7", "Grebe");
  bridge.Call(google, "callLogin", std::string());
  arrived = Arrived();
  ASSERT_EQ(arrived.size(), 1u);
  const auto credential = nlohmann::json::parse(*arrived[0].argument);
  EXPECT_EQ(credential["uid"], "g-7");  // the Google shape, which binding reads
  EXPECT_FALSE(credential.value("token", "").empty());

  channels.FailLogins("closed by the player", "Game4399Account");
  channels.StaySilent("GoogleAccount");
  bridge.Call(china, "callLogin", std::string());
  bridge.Call(google, "callLogin", std::string());
  arrived = Arrived();
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0].method, "recvLoginFail");
  EXPECT_EQ(arrived[0].argument, "closed by the player");
  EXPECT_EQ(channels.LoginRequests(),
            (std::vector<std::string>{"Game4399Account x1", "GoogleAccount ", "Game4399Account ",
                                      "GoogleAccount "}));

  bridge.Call(china, "callLoginConfirmSuccess", std::string(R"({"userId":"42"})"),
              std::string("ex"));
  ASSERT_EQ(channels.Confirmations().size(), 1u);
  EXPECT_EQ(channels.Confirmations()[0].userInfo, R"({"userId":"42"})");
  EXPECT_EQ(channels.Confirmations()[0].extra, "ex");
  EXPECT_TRUE(Arrived().empty());

  channels.AnswerLogouts(false, "GoogleAccount");
  bridge.Call(china, "callLogout", std::string());
  bridge.Call(google, "callLogout", std::string());
  arrived = Arrived();
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0].objectPath, "AgentHub/Game4399_0");
  EXPECT_EQ(arrived[0].method, "recvLogout");
  EXPECT_EQ(channels.LogoutRequests().size(), 2u);

  EXPECT_TRUE(channels.SwitchUser("Game4399Account", "u-2", "Coot"));
  EXPECT_FALSE(channels.LogOutFromChannel("SteamAccount"));
  arrived = Arrived();
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0].method, "recvSwitchUser");
  EXPECT_EQ(nlohmann::json::parse(*arrived[0].argument)["name"], "Coot");
}

TEST_F(ChannelAgentsTest, TheAggregatedLoginWrapperAnswersItsReceiver) {
  FusionLoginWrapperStandIn wrapper(bridge);
  const auto type = bridge.FindClass(FusionLoginWrapperStandIn::kClassName);

  bridge.CallStatic(type, "callLogin");
  EXPECT_TRUE(Arrived().empty());  // nobody to answer before "init"

  wrapper.RefuseToken("expired");
  bridge.CallStatic(type, "init", std::string("FusionAuthBridge"), std::string("tok"));
  bridge.CallStatic(type, "callLogin");
  auto arrived = Arrived();
  ASSERT_EQ(arrived.size(), 2u);
  EXPECT_EQ(arrived[0].method, "OnAccessTokenFailed");
  EXPECT_EQ(arrived[0].argument, "expired");
  EXPECT_EQ(arrived[1].method, "OnFusionLoginFailed");
  EXPECT_EQ(arrived[1].argument, "not initialised");

  wrapper.RefuseToken("");
  wrapper.SucceedWith("login-1");
  bridge.CallStatic(type, "init", std::string("FusionAuthBridge"), std::string("tok2"));
  bridge.CallStatic(type, "callLogin");
  arrived = Arrived();
  ASSERT_EQ(arrived.size(), 2u);
  EXPECT_EQ(arrived[0].objectPath, "FusionAuthBridge");
  EXPECT_EQ(arrived[0].method, "OnAccessTokenSuccess");
  EXPECT_EQ(arrived[0].argument, std::nullopt);
  EXPECT_EQ(arrived[1].method, "OnFusionLoginSuccess");
  EXPECT_EQ(arrived[1].argument, "login-1");
  EXPECT_EQ(wrapper.AccessToken(), "tok2");
  EXPECT_EQ(wrapper.InitCalls(), 2);
  EXPECT_EQ(wrapper.LoginCalls(), 3);
}

}  // namespace
}  // namespace qm::sandbox
