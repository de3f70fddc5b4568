#pragma once

// A runtime with the engine, the UI templates, the web-view stand-in and a phone that records
// how it was turned, for the tests of the web-view wrapper.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/device_port.h"
#include "platform/ports/web_view_port.h"
#include "platform/settings/settings.h"
#include "platform/ui/template_loader.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "support/engine_fixture.h"
#include "web_view/web_view_client.h"

namespace Quillmarsh::Webview::testing {

inline constexpr const char* kMessageKey = "k7Qm2xWv9pLr4sTb";

class RecordingDevice final : public qm::engine::DesktopDevicePort {
 public:
  using DesktopDevicePort::DesktopDevicePort;
  void SetOrientation(qm::engine::ScreenOrientation orientation) override {
    turns.push_back(orientation);
    DesktopDevicePort::SetOrientation(orientation);
  }
  std::vector<qm::engine::ScreenOrientation> turns;
};

class WebViewTest : public ::testing::Test {
 protected:
  WebViewTest() {
    auto& runtime = runtime_.Get();
    auto device = std::make_unique<RecordingDevice>(runtime);
    device_ = device.get();
    runtime.Set<qm::engine::DevicePort>(std::move(device));
    qm::Settings settings;
    settings.messageKey = kMessageKey;
    qm::Settings::Install(runtime, settings);
    auto port = std::make_unique<qm::sandbox::WebViewStandIn>();
    port_ = port.get();
    runtime.Set<qm::ports::WebViewPort>(std::move(port));
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    runtime_.Engine().RegisterScene("game", [](qm::engine::Scene&) {});
    runtime_.Engine().Start("game");
  }

  // The phone and the wrapper as the service core sets them up: an 800 x 480 landscape game.
  std::unique_ptr<WebViewClient> MakeLandscapeClient(WebviewSetting setting = {}) {
    device_->SetScreen({800, 480});
    device_->SetOrientation(qm::engine::ScreenOrientation::LandscapeLeft);
    device_->turns.clear();
    WebViewClient::SetGameOrientationAndSize(GameOrientation::LandscapeAuto, 800, 480);
    return std::make_unique<WebViewClient>(std::move(setting));
  }

  qm::sandbox::StandInWebView& Live() {
    auto* view = port_->Live();
    if (!view) throw std::runtime_error("no live web view");
    return *view;
  }

  qm::testing::EngineRuntime runtime_;
  RecordingDevice* device_ = nullptr;
  qm::sandbox::WebViewStandIn* port_ = nullptr;
};

}  // namespace Quillmarsh::Webview::testing
