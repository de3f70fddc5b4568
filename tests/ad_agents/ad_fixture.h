#pragma once

// A phone for the ad tests: an engine runtime with the agent types and both ad agents
// registered, the sandbox's Java bridge with the activity, the company's OAID and privacy
// classes and the consent SDK's Java wrapper, the scriptable ad and consent SDKs, and an
// enciphered distribution. `Frame()` runs what was handed to the main thread.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ad_agents/ad_sdk_port.h"
#include "ad_agents/consent_sdk_port.h"
#include "ad_agents/trad_plus_ad_agent.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"
#include "sandbox/ads/ad_sdk_stand_in.h"
#include "sandbox/ads/consent_sdk_stand_in.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/engine_fixture.h"

namespace ZaraDuz::testing {

inline constexpr const char* kConfigKey = "qmtest";
inline constexpr const char* kConsentWrapper = "com.consent.sdk.UmpWrapper";
inline constexpr const char* kAdSdkClass = "com.ads.sdk.TradPlusSdk";
inline constexpr const char* kActivity = "com.quillmarsh.sample.MainActivity";

class AdTest : public ::testing::Test {
 protected:
  explicit AdTest(qm::sandbox::AdSdkStandIn::Options ads = {},
                  qm::sandbox::ConsentSdkStandIn::Options consentOptions = {})
      : bridge_(static_cast<qm::sandbox::FakeJavaBridge&>(runtime_.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        phone_(bridge_, {}),
        sdk_(static_cast<qm::sandbox::AdSdkStandIn&>(runtime_.Get().Set<Wrapper::AdSdkPort>(
            std::make_unique<qm::sandbox::AdSdkStandIn>(ads)))),
        consent_(static_cast<qm::sandbox::ConsentSdkStandIn&>(
            runtime_.Get().Set<Wrapper::Ump::ConsentSdkPort>(
                std::make_unique<qm::sandbox::ConsentSdkStandIn>(std::move(consentOptions))))) {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    // The same key that `PutBuild` enciphers with; the two have to change together.
    settings.configKey = kConfigKey;
    settings.consentWrapperClass = kConsentWrapper;
    settings.adSdkClass = kAdSdkClass;
    qm::Settings::Install(runtime_.Get(), settings);
    Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    Agent::RegisterAdAgents(qm::engine::TypeRegistry::Current());
    runtime_.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    runtime_.Engine().Start("first");

    // The activity answers with itself, so it doubles as the application context.
    bridge_.DefineClass(kActivity).Method(
        "getApplicationContext", [](qm::sandbox::FakeJavaCall& call) -> qm::java::JavaValue {
          return qm::java::JavaValue(call.self);
        });
    // `GetGDPRState` captures the fixture and reads `gdprState` at each call, so a test can change
    // the answer midway by assigning the member.
    bridge_.DefineClass(kConsentWrapper)
        .Static("GetGDPRState", [this](qm::sandbox::FakeJavaCall&) { return gdprState; })
        .Static("GetMetaLDU", [](qm::sandbox::FakeJavaCall&) { return qm::java::JavaValue(1); });
    bridge_.DefineClass("com.quillmarsh.sdk.wrapper.AndroidOAIDWrapper")
        .SilentStatic("DoInit")
        .Static("getOAID", [](qm::sandbox::FakeJavaCall&) {
          return qm::java::JavaValue(std::string("oaid-123"));
        });
    bridge_.DefineClass(kAdSdkClass).SilentStatic("setDevOAID");
    bridge_.DefineClass("com.quillmarsh.sdk.wrapper.TradplusAndroidWrapper")
        .SilentStatic("HandleChinaMainLandPrivacyBeforeInitlize");
  }

  // `build` is JSON text and goes in as it stands, unquoted: `{"nuvraSdks": []}` becomes
  // `{"distro": {"id": "d1", "buildConfig": {"nuvraSdks": []}}}`. Binary mode keeps the enciphered
  // bytes from newline translation. The stream is a temporary that closes at the end of the
  // statement, so the file is complete on return, and a second call replaces the first build.
  static void PutBuild(const std::string& build) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary) << Util::EncryptHandler::Encrypt(
        R"({"distro": {"id": "d1", "buildConfig": )" + build + "}}", kConfigKey);
  }

  Agent::AgentHub& Hub() { return Agent::AgentHub::Instance(); }
  void Frame() { runtime_.Frame(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      Frame();
  }

  qm::testing::EngineRuntime runtime_;
  qm::sandbox::FakeJavaBridge& bridge_;
  qm::sandbox::AgentStandIn phone_;
  qm::sandbox::AdSdkStandIn& sdk_;
  qm::sandbox::ConsentSdkStandIn& consent_;
  qm::java::JavaValue gdprState{1};
};

}  // namespace ZaraDuz::testing
