#pragma once

// What the hot-fix tests share: a phone of app version 1.2.3 (so packages live below
// "/data/data/com.quillmarsh.sample/files/hotfix/123"), an engine on a stepped clock, the
// sandbox's Java bridge and package manager, and helpers to write files and descriptions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "launcher/framework/constants.h"
#include "launcher/hotfix/global.h"
#include "launcher/hotfix/hotfix_data.h"
#include "platform/files/device_files.h"
#include "platform/http/http_environment.h"
#include "platform/java/java_bridge.h"
#include "platform/json/binder.h"
#include "platform/settings/settings.h"
#include "sandbox/android/package_manager_stand_in.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/java/fake_java_bridge.h"
#include "support/engine_fixture.h"
#include "support/outside_work.h"
#include "support/tls_server.h"

namespace Builtin::testing {

namespace fs = std::filesystem;

class HotfixTest : public ::testing::Test {
 protected:
  // After construction, so that a derived fixture may fill `settings` first.
  void SetUp() override {
    auto& rt = runtime.Get();
    qm::Settings::Install(rt, settings);
    auto& environment = rt.Get<qm::http::HttpEnvironment>();
    environment.SetAddressMap(settings.addressMap);
    if (!settings.caFile.empty()) environment.SetCaFile(settings.caFile);
    bridge = &static_cast<qm::sandbox::FakeJavaBridge&>(rt.Set<qm::java::JavaBridge>(
        std::make_unique<qm::sandbox::FakeJavaBridge>(qm::sandbox::FakeJavaBridge::Options{})));
    packages = std::make_unique<qm::sandbox::PackageManagerStandIn>(
        *bridge, qm::sandbox::PackageManagerStandIn::Options{.versionName = "1.2.3"});
  }

  // "/data/data/com.quillmarsh.sample/files/hotfix/123" and below.
  static std::string Root() { return Common::Constants::RootVersioningPath(); }
  static std::string Package(int versionCode) { return Root() + "/" + std::to_string(versionCode); }
  static fs::path Host(const std::string& devicePath) {
    return qm::files::DeviceFiles::Current().ToHost(devicePath);
  }
  static void Write(const std::string& devicePath, const std::string& text) {
    const auto path = Host(devicePath);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static void Describe(const std::string& json) {
    Runtime::Global::Current().hotfixData =
        std::make_shared<Common::HotfixData>(qm::json::Read<Common::HotfixData>(json));
  }

  // Engine frames until `done`, the work of pool and network threads held during each frame and
  // ended after it. False when `maxFrames` pass first.
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      if (!qm::testing::SettledFrame(runtime)) return false;
    }
    return done();
  }

  int CountLogged(const std::string& fragment) const { return runtime.CountLogged(fragment); }

  // A plain loopback server, made by the tests that need one. It is declared before the
  // runtime so that it stops after the runtime has closed its kept connections.
  qm::testing::TestServer& Server() {
    if (!server_) {
      qm::testing::TestServer::Options options;
      options.tls = false;
      server_ = std::make_unique<qm::testing::TestServer>(options);
    }
    return *server_;
  }

  std::unique_ptr<qm::testing::TestServer> server_;
  // Likewise for a gateway that a test starts.
  std::shared_ptr<qm::sandbox::Gateway> gateway;
  qm::testing::EngineRuntime runtime;
  qm::Settings settings;
  qm::sandbox::FakeJavaBridge* bridge = nullptr;
  std::unique_ptr<qm::sandbox::PackageManagerStandIn> packages;
};

}  // namespace Builtin::testing
