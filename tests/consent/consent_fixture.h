#pragma once

// A phone for the consent tests: an engine runtime with the UI, the SDK UI, the agent and the
// consent types, the project's templates, the sandbox's Java bridge with the Android activity and
// its consent side, the web-view stand-in with the service core's wrapper on an 800 x 480
// landscape screen, and a distribution written into the streaming assets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "consent/agreement_consent.h"
#include "consent/consent_types.h"
#include "consent/privacy_view_manager.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/java/java_bridge.h"
#include "platform/ports/web_view_port.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/input_event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/consent_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"
#include "web_view/web_view_client.h"

namespace Quillmarsh::Privacy::testing {

inline constexpr const char* kConfigKey = "qmtest";

class ConsentTest : public ::testing::Test {
 protected:
  // `prepare` supplies ports before anything uses them (a text shaper, say).
  explicit ConsentTest(const std::function<void(qm::Runtime&)>& prepare = {})
      : bridge_(static_cast<qm::sandbox::FakeJavaBridge&>(runtime_.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        phone_(bridge_, {}),
        consent_(bridge_) {
    auto& runtime = runtime_.Get();
    if (prepare) prepare(runtime);
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    settings.messageKey = "k7Qm2xWv9pLr4sTb";
    settings.captivePortalUrl = "https://127.0.0.1:9/";  // refused at once
    qm::Settings::Install(runtime, settings);
    auto port = std::make_unique<qm::sandbox::WebViewStandIn>();
    port_ = port.get();
    runtime.Set<qm::ports::WebViewPort>(std::move(port));
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    auto& registry = qm::engine::TypeRegistry::Current();
    ZaraDuz::RegisterSdkUiTypes(registry);
    ZaraDuz::Agent::RegisterAgentTypes(registry);
    RegisterConsentTypes(registry);
    runtime_.Engine().RegisterScene("game", [](qm::engine::Scene&) {});
    runtime_.Engine().Start("game");
    runtime_.Device().SetScreen({800, 480});
    runtime_.Device().SetOrientation(qm::engine::ScreenOrientation::LandscapeLeft);
    qm::ui::UiSystem::Current().SetScreenSize(800, 480);
    Webview::WebViewClient::SetGameOrientationAndSize(Webview::GameOrientation::LandscapeAuto, 800,
                                                      480);
    webView_ = std::make_shared<Webview::WebViewClient>(Webview::WebviewSetting{});
  }

  // A distribution with the privacy switch and the HTTP-DNS flag as given.
  static void PutDistro(bool showPrivacyPolicy, bool usePDns = false) {
    PutDistroText(std::string(R"({"id": "g1", "distro": {"id": "d1", "additionalRules": )") +
                  R"({"showPrivacyPolicy": )" + (showPrivacyPolicy ? "true" : "false") +
                  R"(}, "buildConfig": {"usePDns": )" + (usePDns ? "true" : "false") + "}}}");
  }
  static void PutDistroText(const std::string& json) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(json, kConfigKey);
  }

  PrivacyViewManager& Manager() {
    auto& manager = PrivacyViewManager::Instance();
    manager.SetWebViewClient(webView_);
    return manager;
  }

  // The consent step as start-up runs it, waited for.
  PrivacyResult RunSetup() {
    Manager();
    auto task = Agreement::V1::Setup();
    EXPECT_TRUE(qm::testing::PumpUntilDone(task));
    return task.IsSucceeded() ? task.Get() : PrivacyResult{false, "not done"};
  }

  // The consent step with the switch on and the activity answering `document`.
  void Ready(const std::string& document) {
    PutDistro(true);
    consent_.SetDocument(document);
    const auto result = RunSetup();
    ASSERT_TRUE(result.isOK) << result.extra;
    ASSERT_TRUE(Manager().HasReady());
  }

  // The grant state file on the host.
  static std::filesystem::path GrantFile() {
    return qm::files::DeviceFiles::Current().ToHost(qm::engine::PersistentDataPath() +
                                                    "/Privacy/grant_state.txt");
  }
  static std::string GrantFileText() {
    std::ifstream in(GrantFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void PutGrantFile(const std::string& text) {
    std::filesystem::create_directories(GrantFile().parent_path());
    std::ofstream(GrantFile(), std::ios::binary) << text;
  }

  static void Click(qm::ui::Button* button) {
    ASSERT_NE(button, nullptr);
    button->OnClick().Invoke(&button->Owner());
  }

  // The screen point at the middle of each drawn glyph of `part` (found in the drawn text).
  static std::vector<qm::ui::Point> GlyphCentres(qm::ui::Text& widget, const std::string& part) {
    const auto& run = widget.DrawnRun();
    const auto at = run.text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    const auto rect = widget.Rect().Rect();
    const auto screen = widget.Rect().ScreenRect();
    std::vector<qm::ui::Point> centres;
    for (const auto& glyph : widget.DrawnLayout().glyphs) {
      if (glyph.byteOffset < at || glyph.byteOffset >= at + part.size()) continue;
      const float x = glyph.box.x + glyph.box.width / 2;
      const float y = glyph.box.y + glyph.box.height / 2;
      centres.push_back(
          {screen.x + x * screen.width / rect.width, screen.y + y * screen.height / rect.height});
    }
    return centres;
  }

  // A press and release at `point`, as the player's finger makes them.
  static void Tap(qm::ui::Point point) {
    auto& ui = qm::ui::UiSystem::Current();
    qm::ui::PointerInput input;
    input.position = point;
    input.phase = qm::ui::PointerPhase::Down;
    ui.Dispatch(input);
    input.phase = qm::ui::PointerPhase::Up;
    ui.Dispatch(input);
  }

  int CountLogged(const std::string& fragment) const { return runtime_.CountLogged(fragment); }

  qm::testing::EngineRuntime runtime_;
  qm::sandbox::FakeJavaBridge& bridge_;
  qm::sandbox::AgentStandIn phone_;
  qm::sandbox::ConsentStandIn consent_;
  qm::sandbox::WebViewStandIn* port_ = nullptr;
  std::shared_ptr<Webview::WebViewClient> webView_;
};

}  // namespace Quillmarsh::Privacy::testing
