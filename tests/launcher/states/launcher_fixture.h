#pragma once

// What the launcher's tests share: a phone of app version 1.2.3 on a stepped clock whose settings
// reach the sandbox gateway over real TLS (pinned CA, address map, company domain; the gateway
// also answers as the content host "cdn.corp.test"), the sandbox's Java side (device, package
// manager, consent activity) and web views, the app's resources with a build identity of the
// test's own, and a distribution configuration in the streaming assets. `Restart` ends the app and
// starts it again on the same device folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/files/resources.h"
#include "platform/http/http_environment.h"
#include "platform/java/java_bridge.h"
#include "platform/ports/web_view_port.h"
#include "platform/settings/settings.h"
#include "platform/ui/template_loader.h"
#include "sandbox/android/consent_stand_in.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/android/package_manager_stand_in.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"
#include "support/outside_work.h"

namespace Builtin::testing {

namespace fs = std::filesystem;
using qm::sandbox::GatewayReply;
using qm::sandbox::GatewayRequest;

inline constexpr const char* kConfigKey = "qmtest";
// With the privacy switch off the consent step succeeds without asking the activity.
inline constexpr const char* kPlainDistribution =
    R"({"id": "g1", "distro": {"id": "d1", "additionalRules": {"showPrivacyPolicy": false}}})";
inline constexpr const char* kBuildInfo =
    R"({"buildTimestamp": 1700000000, "bundleVersion": "1.2.3", "bundleVersionCode": 7})";

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    gateway->FillSettings(settings);
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    settings.releaseUrl = gateway->BaseUrl();
    settings.consoleUrl = "https://console.corp.test";
    fs::copy(qm::testing::SourceFolder() / "resources", resources.Path(),
             fs::copy_options::recursive);
    SetBuildInfo(kBuildInfo);
    phoneRuntime_ = std::make_unique<qm::testing::EngineRuntime>(device.Path());
  }

  ~LauncherTest() override {
    consent.reset();
    packages.reset();
    phone.reset();
    phoneRuntime_.reset();
  }

  static std::shared_ptr<qm::sandbox::Gateway> StartGateway() {
    qm::sandbox::Gateway::Options options;
    options.extraNames = {"cdn.corp.test"};
    return qm::sandbox::Gateway::Start(options);
  }

  qm::testing::EngineRuntime& runtime() { return *phoneRuntime_; }
  const qm::testing::EngineRuntime& runtime() const { return *phoneRuntime_; }

  // Installs the settings, the ports and the Java side in the current runtime; once per start,
  // after a test has changed `settings`.
  void InstallPhone(const std::string& distroJson = kPlainDistribution) {
    auto& rt = runtime().Get();
    qm::Settings::Install(rt, settings);
    auto& environment = rt.Get<qm::http::HttpEnvironment>();
    environment.SetAddressMap(settings.addressMap);
    environment.SetCaFile(settings.caFile);
    bridge = &static_cast<qm::sandbox::FakeJavaBridge&>(rt.Set<qm::java::JavaBridge>(
        std::make_unique<qm::sandbox::FakeJavaBridge>(qm::sandbox::FakeJavaBridge::Options{})));
    phone = std::make_unique<qm::sandbox::DeviceStandIn>(*bridge);
    packages = std::make_unique<qm::sandbox::PackageManagerStandIn>(
        *bridge, qm::sandbox::PackageManagerStandIn::Options{.versionName = "1.2.3"});
    consent = std::make_unique<qm::sandbox::ConsentStandIn>(*bridge);
    auto port = std::make_unique<qm::sandbox::WebViewStandIn>();
    webViews = port.get();
    rt.Set<qm::ports::WebViewPort>(std::move(port));
    qm::files::Resources::Current().SetRoot(resources.Path());
    qm::ui::InstallUi(resources.Path());
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    WriteDistribution(distroJson);
  }

  // Ends the app and makes a new runtime on the same device folder; call `InstallPhone` next.
  void Restart() {
    consent.reset();
    packages.reset();
    phone.reset();
    bridge = nullptr;
    webViews = nullptr;
    phoneRuntime_.reset();
    phoneRuntime_ = std::make_unique<qm::testing::EngineRuntime>(device.Path());
  }

  void WriteDistribution(const std::string& json) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    fs::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(json, kConfigKey);
  }

  // The engine text resource "buildInfo" that the build would make.
  void SetBuildInfo(const std::string& json) {
    std::ofstream(resources / "buildInfo.json", std::ios::binary) << json;
  }

  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // A test's reply for every method on `path`.
  void Reply(const std::string& path, int status, std::string body) {
    gateway->Override("*", path, [status, body](const GatewayRequest&) {
      return GatewayReply::Json(body, status);
    });
  }

  // Runs the main thread until `task` is done (`qm::testing::AwaitTask`).
  template <class T>
  void Await(const qm::Task<T>& task,
             std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
    qm::testing::AwaitTask(runtime(), task, step);
  }

  int CountLogged(const std::string& fragment) const { return runtime().CountLogged(fragment); }

  // Made before the runtime and stopped after it, so the runtime's kept connections close first.
  std::shared_ptr<qm::sandbox::Gateway> gateway = StartGateway();
  qm::Settings settings;
  qm::testing::TempFolder device;
  qm::testing::TempFolder resources;
  qm::sandbox::FakeJavaBridge* bridge = nullptr;
  std::unique_ptr<qm::sandbox::DeviceStandIn> phone;
  std::unique_ptr<qm::sandbox::PackageManagerStandIn> packages;
  std::unique_ptr<qm::sandbox::ConsentStandIn> consent;
  qm::sandbox::WebViewStandIn* webViews = nullptr;

 private:
  std::unique_ptr<qm::testing::EngineRuntime> phoneRuntime_;
};

}  // namespace Builtin::testing
