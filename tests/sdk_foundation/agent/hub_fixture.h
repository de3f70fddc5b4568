#pragma once

// A phone for the agent tests: an engine runtime with the agent types registered, the sandbox's
// Java bridge with the Android stand-in, and an enciphered distribution written into the
// streaming assets. `Frame()` delivers what the Java side sent.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/engine_fixture.h"

namespace ZaraDuz::Agent::testing {

inline constexpr const char* kConfigKey = "qmtest";

class HubTest : public ::testing::Test {
 protected:
  explicit HubTest(std::vector<std::string> javaAgents = {})
      : bridge_(static_cast<qm::sandbox::FakeJavaBridge&>(runtime_.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        phone_(bridge_, {.agentTypes = std::move(javaAgents)}) {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    qm::Settings::Install(runtime_.Get(), settings);
    RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    runtime_.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    runtime_.Engine().Start("first");
  }

  static void PutDistro(const std::string& json) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << Util::EncryptHandler::Encrypt(json, kConfigKey);
  }
  // A distribution whose build configuration holds `build` (the members of "buildConfig").
  static void PutBuild(const std::string& build) {
    PutDistro(R"({"distro": {"id": "d1", "buildConfig": )" + build + "}}");
  }

  AgentHub& Hub() { return AgentHub::Instance(); }
  void Frame() { runtime_.Frame(); }
  std::vector<std::string> Names(const std::vector<SdkAgent*>& agents) {
    std::vector<std::string> names;
    for (auto* agent : agents)
      names.push_back(agent->Owner().Name());
    return names;
  }
  int CountLogged(const std::string& fragment) const { return runtime_.CountLogged(fragment); }
  // The string arguments of each call of `member`, in order.
  std::vector<std::vector<std::string>> ArgsOf(const std::string& member) const {
    return bridge_.ArgsOf(member);
  }

  qm::testing::EngineRuntime runtime_;
  qm::sandbox::FakeJavaBridge& bridge_;
  qm::sandbox::AgentStandIn phone_;
};

}  // namespace ZaraDuz::Agent::testing
