/*
 * Takes the hub through one full round against Java classes running in a JVM: an encrypted
 * configuration, linking through JNI, the init answers and a payment. Time and message delivery
 * move only when the test calls `Frame()`, so each step in Java is followed by the frame that
 * carries its messages back. The runtime, the settings and the registered agent types have to be
 * in place before the hub is created.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "jvm_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"

namespace ZaraDuz::Agent {
namespace {

// The settings and `PutDistro` share this key; with two different keys the hub could not decipher
// the file.
constexpr const char* kConfigKey = "qmtest";

class AgentHubJvmTest : public qm::testing::JvmTest {
 protected:
  AgentHubJvmTest() {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    qm::Settings::Install(runtime_.Get(), settings);
    RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    Engine().Start("first");
  }

  qm::engine::Engine& Engine() { return runtime_.Get().Get<qm::engine::Engine>(); }
  // Moves the test clock by 17 ms before each frame, so engine time does not depend on how long
  // the test really takes.
  void Frame() {
    runtime_.Clock().Advance(std::chrono::milliseconds(17));
    Engine().Frame();
  }
  static void PutDistro(const std::string& json) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << Util::EncryptHandler::Encrypt(json, kConfigKey);
  }
};

TEST_F(AgentHubJvmTest, ReadsTheEncipheredConfigurationLinksThroughJniAndReportsInited) {
  PutDistro(R"({"distro": {"buildConfig": {"payAgentConfigs": [
    {"universalType": "GooglePlay", "nuvraAgent": "AndroidPayAgent",
     "androidAgentInfo": {"androidAgent": "GooglePlayPay"}, "sdkParams": {"appId": "a1"}},
    {"universalType": "GooglePlay", "nuvraAgent": "AndroidPayAgent",
     "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}]}}})");
  AgentHub::CreateHubOnStart();
  auto& hub = AgentHub::Instance();
  // Two pay agents are waiting for Java, so the hub cannot be inited yet.
  EXPECT_FALSE(hub.Inited());

  auto activity = Bridge().FindClass("com.quillmarsh.agentfixtures.AgentActivity");
  Bridge().CallStatic(activity, "start");
  Frame();  // the Java side's announcement: link, then "callInitSdk"
  Frame();  // the agents' "recvSdkInitSuccess"
  // One start serves both agents.
  EXPECT_EQ(Bridge().CallStatic<int>(activity, "initCalls"), 1);
  auto agentClass = Bridge().FindClass("com.quillmarsh.sdk.agent.GooglePlayPayAgent");
  // The fixture lists the links in order, separated by `|`. The second agent has no `sdkParams`
  // and receives an empty object.
  EXPECT_EQ(Bridge().CallStatic<std::string>(agentClass, "describeLinks"),
            R"(AgentHub/AndroidPayAgent_0 {"appId":"a1"}|AgentHub/AndroidPayAgent_1 {})");
  EXPECT_TRUE(hub.Inited());

  std::string paid;
  auto subscription = hub.Callback().onPay.Subscribe(
      [&](const std::optional<ParamPay>& pay, PayState state, SdkAgent* agent) {
        // The optional fields are read unchecked, which holds here because the payment carries an
        // order, a product and an extra.
        paid = *pay->orderId + " " + *pay->productId + " " + *pay->extra + " " +
               std::string(qm::FindEnumName(state).value_or("")) + " " + agent->Owner().Name();
      });
  // Paying through the second agent shows that the answer returns to the agent that asked and not
  // simply to the first one.
  hub.GetAgents<BasePayAgent>()[1]->callPay("A1", "P9", "Gem", 600, "x");
  Frame();
  EXPECT_EQ(paid, "A1 P9 x Success AndroidPayAgent_1") << "the price went as the text \"600\"";
}

}  // namespace
}  // namespace ZaraDuz::Agent
