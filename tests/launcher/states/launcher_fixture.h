#pragma once

// What the launcher's tests share: a phone on a stepped clock whose settings reach the sandbox
// gateway over real TLS (pinned CA, address map, company domain), the sandbox's Java bridge and
// web views, the UI templates, and a distribution configuration in the streaming assets.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/http/http_environment.h"
#include "platform/java/java_bridge.h"
#include "platform/ports/web_view_port.h"
#include "platform/settings/settings.h"
#include "platform/ui/template_loader.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"

namespace Builtin::testing {

using qm::sandbox::GatewayReply;
using qm::sandbox::GatewayRequest;

inline constexpr const char* kConfigKey = "qmtest";

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    gateway->FillSettings(settings);
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
  }

  // Installs the settings and the ports; call once, after a test has changed `settings`.
  void InstallPhone(const std::string& distroJson = R"({"id": "g1", "distro": {"id": "d1"}})") {
    auto& rt = runtime.Get();
    qm::Settings::Install(rt, settings);
    auto& environment = rt.Get<qm::http::HttpEnvironment>();
    environment.SetAddressMap(settings.addressMap);
    environment.SetCaFile(settings.caFile);
    bridge = &static_cast<qm::sandbox::FakeJavaBridge&>(rt.Set<qm::java::JavaBridge>(
        std::make_unique<qm::sandbox::FakeJavaBridge>(qm::sandbox::FakeJavaBridge::Options{})));
    phone = std::make_unique<qm::sandbox::DeviceStandIn>(*bridge);
    auto port = std::make_unique<qm::sandbox::WebViewStandIn>();
    webViews = port.get();
    rt.Set<qm::ports::WebViewPort>(std::move(port));
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    WriteDistribution(distroJson);
  }

  void WriteDistribution(const std::string& json) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(json, kConfigKey);
  }

  // A test's reply for every method on `path`.
  void Reply(const std::string& path, int status, std::string body) {
    gateway->Override("*", path, [status, body](const GatewayRequest&) {
      return GatewayReply::Json(body, status);
    });
  }

  // Runs the main thread until `task` is done, stepping the clock by `step` each round (or
  // waiting for outside work when `step` is 0).
  template <class T>
  void Await(const qm::Task<T>& task,
             std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
    for (int round = 0; round < 10000 && !task.IsDone(); ++round) {
      qm::testing::DrainMainThread();
      if (task.IsDone()) break;
      if (step.count() > 0) {
        runtime.Clock().Advance(step);
      } else {
        qm::testing::PumpUntil([&] { return task.IsDone(); }, std::chrono::seconds(10));
      }
    }
    ASSERT_TRUE(task.IsDone());
  }

  int CountLogged(const std::string& fragment) const {
    int count = 0;
    for (const auto& line : runtime.Lines())
      count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
  }

  // Made before the runtime and stopped after it, so the runtime's kept connections close first.
  std::shared_ptr<qm::sandbox::Gateway> gateway = qm::sandbox::Gateway::Start();
  qm::testing::EngineRuntime runtime;
  qm::Settings settings;
  qm::sandbox::FakeJavaBridge* bridge = nullptr;
  std::unique_ptr<qm::sandbox::DeviceStandIn> phone;
  qm::sandbox::WebViewStandIn* webViews = nullptr;
};

}  // namespace Builtin::testing
