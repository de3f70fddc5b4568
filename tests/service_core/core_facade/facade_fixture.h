#pragma once

// What the service core's tests share: a runtime whose settings reach the sandbox gateway over
// real TLS (pinned CA, address map, company domain), the sandbox's Java bridge, a device in
// China speaking Chinese, and reading task outcomes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/http/http_environment.h"
#include "platform/java/java_bridge.h"
#include "platform/settings/settings.h"
#include "platform/text/culture.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/java/fake_java_bridge.h"
#include "support/engine_fixture.h"
#include "support/service_fixture.h"

namespace Quillmarsh::Services::Core::testing {

using qm::sandbox::GatewayReply;
using qm::sandbox::GatewayRequest;

class FacadeTest : public ::testing::Test {
 protected:
  FacadeTest() {
    qm::Settings settings;
    gateway->FillSettings(settings);
    settings.cipherIv = "12345678";
    settings.configKey = "qmtest";
    qm::Settings::Install(runtime.Get(), settings);
    // What the composition root does with the settings.
    auto& environment = runtime.Get().Get<qm::http::HttpEnvironment>();
    environment.SetAddressMap(settings.addressMap);
    environment.SetCaFile(settings.caFile);
    bridge = &static_cast<qm::sandbox::FakeJavaBridge&>(runtime.Get().Set<qm::java::JavaBridge>(
        std::make_unique<qm::sandbox::FakeJavaBridge>(qm::sandbox::FakeJavaBridge::Options{})));
    phone = std::make_unique<qm::sandbox::DeviceStandIn>(*bridge);
    phone->Get().androidId = "a1";
    qm::text::DeviceCulture::Current().Set("zh-CN");
  }

  void SetOffline() { qm::testing::SetOffline(); }

  // A test's reply for every method on `path`.
  void Reply(const std::string& path, int status, std::string body) {
    qm::testing::ReplyJson(*gateway, path, status, std::move(body));
  }

  qm::testing::EngineRuntime runtime;
  std::shared_ptr<qm::sandbox::Gateway> gateway = qm::sandbox::Gateway::Start();
  qm::sandbox::FakeJavaBridge* bridge = nullptr;
  std::unique_ptr<qm::sandbox::DeviceStandIn> phone;
};

}  // namespace Quillmarsh::Services::Core::testing
