// The configuration state's attempts: one at entry, and after a failure another 1000 ms later,
// without limit; the two kinds of failure log before and after their wait.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "launcher/framework/state_machine.h"
#include "launcher/hotfix/global.h"
#include "launcher/hotfix/hotfix_data.h"
#include "launcher/states/fsm_get_config.h"
#include "launcher/states/i_sdk.h"
#include "launcher_fixture.h"

namespace Builtin::testing {
namespace {

using namespace std::chrono_literals;

// An SDK handle whose configuration answers are scripted, one per fetch.
class ScriptedSdk : public Interface::AbstractSdk {
 public:
  void AddAgreementIntegration(std::string) override {}
  qm::Task<bool> AgreementSetup() override { co_return true; }
  qm::Task<std::optional<qm::json::Value>> FetchServerDynamicConfigValue() override {
    ++fetches;
    if (fetches <= failures) co_return std::nullopt;
    co_return qm::json::Parse(answer);
  }
  int failures = 0;
  std::string answer = "{}";
  int fetches = 0;
};

class GetConfigTest : public LauncherTest {
 protected:
  void SetUp() override {
    InstallPhone();
    runtime().Engine().RegisterScene("empty", [](qm::engine::Scene&) {});
    runtime().Engine().Start("empty");
  }

  void Enter() {
    machine.AddNode<Runtime::FsmNode::FsmGetConfig>();
    machine.Run<Runtime::FsmNode::FsmGetConfig>();
  }
  // Moves the clock on and runs what became due on the main thread.
  void Pass(std::chrono::milliseconds time) {
    runtime().Clock().Advance(time);
    qm::testing::DrainMainThread();
    qm::testing::DrainMainThread();
  }
  bool Finished() {
    machine.Update();
    return runtime().Logged("Can not found state node : Builtin.Runtime.FsmNode.FsmLoadHotfix");
  }

  Common::Framework::StateMachine machine;
};

TEST_F(GetConfigTest, AFetchWithoutAnAnswerWaitsASecondThenLogsAndTriesAgain) {
  auto sdk = std::make_shared<ScriptedSdk>();
  sdk->failures = 2;
  sdk->answer = R"({"Hotfix": {"configs": [{"type": "all", "versionCode": 9}]}, "Other": {}})";
  Runtime::Global::Current().sdk = sdk;
  Enter();
  Pass(0ms);
  EXPECT_EQ(sdk->fetches, 1);
  Pass(999ms);
  EXPECT_EQ(CountLogged("Fetch hotfix config failed"), 0) << "the wait comes first";
  Pass(1ms);
  EXPECT_EQ(CountLogged("Log: [FsmGetConfig] Fetch hotfix config failed"), 1);
  EXPECT_EQ(sdk->fetches, 2) << "the next attempt follows the line at once";
  EXPECT_FALSE(Finished());
  Pass(1000ms);
  EXPECT_EQ(sdk->fetches, 3);
  EXPECT_TRUE(Finished());
  EXPECT_TRUE(runtime().Logged("[FsmGetConfig] Fetch hotfix config done, exist hotfix config"));
  ASSERT_TRUE(Runtime::Global::Current().hotfixData);
  EXPECT_EQ(Runtime::Global::Current().hotfixData->configs.at(0).versionCode, 9);
  Pass(5000ms);
  EXPECT_EQ(sdk->fetches, 3) << "no attempt after a success";
}

TEST_F(GetConfigTest, AnAttemptThatThrowsLogsFirstThenWaitsASecond) {
  // No SDK handle yet: each attempt fails at once.
  Enter();
  Pass(0ms);
  EXPECT_EQ(CountLogged("Error: [FsmGetConfig] "), 1);
  Pass(999ms);
  EXPECT_EQ(CountLogged("Error: [FsmGetConfig] "), 1);
  Pass(1ms);
  EXPECT_EQ(CountLogged("Error: [FsmGetConfig] "), 2);

  // A handle arrives: the next attempt finds a configuration without a description.
  auto sdk = std::make_shared<ScriptedSdk>();
  Runtime::Global::Current().sdk = sdk;
  Pass(1000ms);
  EXPECT_TRUE(Finished());
  EXPECT_TRUE(runtime().Logged("[FsmGetConfig] Fetch hotfix config done, no hotfix config"));
  EXPECT_FALSE(Runtime::Global::Current().hotfixData);
}

}  // namespace
}  // namespace Builtin::testing
