#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "accounts/account_sdk.h"
#include "accounts/account_state_manager.h"
#include "platform/crypto/encoding.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/json/binder.h"
#include "platform/ports/web_view_port.h"
#include "platform/settings/settings.h"
#include "platform/ui/template_loader.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "service_core/core_facade/quillmarsh_service_core.h"
#include "service_core/core_facade/sdk_context.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Sdk::SdkEvents;

constexpr const char* kEndpoint = "https://accounts.corp.test";

// A phone whose settings name the accounts web endpoint; the pages run in the web-view stand-in.
class AccountPagesTest : public ::testing::Test {
 protected:
  AccountPagesTest() {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = "qmtest";
    settings.accountsUrl = kEndpoint;
    settings.accountsTestUrl = "http://accounts.test.internal";
    settings.internalTestDomain = "test.internal";
    qm::Settings::Install(runtime.Get(), settings);
    bridge = &static_cast<qm::sandbox::FakeJavaBridge&>(runtime.Get().Set<qm::java::JavaBridge>(
        std::make_unique<qm::sandbox::FakeJavaBridge>(qm::sandbox::FakeJavaBridge::Options{})));
    phone = std::make_unique<qm::sandbox::DeviceStandIn>(*bridge);
    auto port = std::make_unique<qm::sandbox::WebViewStandIn>();
    webViews = port.get();
    runtime.Get().Set<qm::ports::WebViewPort>(std::move(port));
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(R"({"distro": {"id": "d1"}})", "qmtest");
    runtime.Engine().RegisterScene("game", [](qm::engine::Scene&) {});
    runtime.Engine().Start("game");
    core = std::make_shared<Core::QuillmarshServiceCore>(
        "https://gw.corp.test/api", "Chinese",
        std::make_shared<ZaraDuz::Config::GameConfig>(qm::json::Read<ZaraDuz::Config::GameConfig>(
            R"({"id": "g1", "distro": {"id": "d1", "grantTypes": [{"type": "Guest"}]}})")));
    sdk = AccountSdk::Bootstrap({core, core->GameConfig()});
    core->Context()->SetToken(std::string("tok'1"));
    SdkEvents::All().OnBindPhone.Add([this](const std::string& state, const std::string& data) {
      binds.push_back(state + " " + data);
    });
  }
  ~AccountPagesTest() override {
    Sdk::AccountStateManager::SetInstance(nullptr);
    sdk.reset();
    core.reset();
  }

  qm::sandbox::StandInWebView& Page() { return *webViews->Live(); }
  static std::string Data(const std::string& json) {
    auto text = qm::crypto::ToBase64(qm::crypto::Bytes(json.begin(), json.end()),
                                     qm::crypto::Base64Alphabet::Url);
    return text;
  }

  qm::testing::EngineRuntime runtime;
  qm::sandbox::FakeJavaBridge* bridge = nullptr;
  std::unique_ptr<qm::sandbox::DeviceStandIn> phone;
  qm::sandbox::WebViewStandIn* webViews = nullptr;
  std::shared_ptr<Core::QuillmarshServiceCore> core;
  std::shared_ptr<AccountSdk> sdk;
  std::vector<std::string> binds;
};

TEST_F(AccountPagesTest, APhonePageSignsInReportsSuccessOnceAndTakesTheNewNumber) {
  sdk->BindPhone();
  EXPECT_EQ(Page().Url(), std::string(kEndpoint) + "/loading?redirectTo=/bind-phone?distroId=d1");
  ASSERT_TRUE(Page().FinishLoading());
  const auto scripts = Page().PendingScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0],
            "!document ? window.onload = function() { document.cookie = "
            "'session=tok\\'1; path=/'; } : document.cookie = 'session=tok\\'1; path=/';");
  Page().AnswerScript("0", "session=tok'1");
  ASSERT_TRUE(Page().FinishLoading());  // a second load runs nothing
  EXPECT_EQ(Page().PendingScripts().size(), 0u);
  Page().OpenMessageUrl("qmsdk://send-message?action-name=bind-phone-success&data=" +
                        Data(R"({"phone":"+86 13800000000"})"));
  EXPECT_EQ(binds, (std::vector<std::string>{"0 {\"phone\":\"+86 13800000000\"}"}));
  EXPECT_EQ(Sdk::AccountStateManager::Instance()->State->User->Phone, "+86 13800000000");
  const auto lines = runtime.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
    return line.find("received bind-phone-succes message, Invoke OnBindPhone Detatils:{") !=
           std::string::npos;
  }));
  Page().PressClose();
  EXPECT_EQ(binds.size(), 1u);
  for (const auto& line : runtime.Lines())
    EXPECT_EQ(line.find("tok'1"), std::string::npos) << line;
}

TEST_F(AccountPagesTest, APageClosedAfterAFailureOrWithoutAReportSaysSoAtTheClose) {
  sdk->BindPhone();
  Page().FinishLoading();
  Page().OpenMessageUrl("qmsdk://send-message?action-name=bind-phone-failure&data=" +
                        Data(R"({"reason":"x"})"));
  EXPECT_TRUE(binds.empty());
  Page().PressClose();
  EXPECT_EQ(binds, (std::vector<std::string>{"1 {\"reason\":\"x\"}"}));
  sdk->BindPhone();
  Page().PressClose();
  EXPECT_EQ(binds.back(), "2 Cancel");
}

TEST_F(AccountPagesTest, AnotherOriginGetsNoTokenAndNoSay) {
  sdk->BindPhone();
  Page().Load("https://elsewhere.example/phish", false, "");
  Page().FinishLoading();
  EXPECT_TRUE(Page().PendingScripts().empty());
  Page().OpenMessageUrl("qmsdk://send-message?action-name=bind-phone-success&data=" +
                        Data(R"({"phone":"+1 5550000"})"));
  Page().OpenMessageUrl("qmsdk://refresh-token");
  EXPECT_TRUE(binds.empty());
  EXPECT_TRUE(Page().PendingScripts().empty());
}

// A link or a redirect away: the trust ends when the navigation starts. Neither the page being
// loaded nor the one being left gets the token or a say; a message that no page claims is
// nobody's.
TEST_F(AccountPagesTest, APageBeingLeftOrLoadedInItsPlaceHasNoSay) {
  int logoffs = 0;
  SdkEvents::All().LogoffAction.Add([&](bool, const Sdk::LogOffExtra&) { ++logoffs; });
  const std::string foreign = "https://elsewhere.example/phish";
  const std::string success = "qmsdk://send-message?action-name=bind-phone-success&data=" +
                              Data(R"({"phone":"+1 5550000"})");
  struct Case {
    const char* name;
    std::string message;
    std::optional<std::string> from;  // the sender; the loading page when unset
  };
  const Case cases[] = {
      {"the loading page asks for the token", "qmsdk://refresh-token", std::nullopt},
      {"the page being left asks for it", "qmsdk://refresh-token", std::string(kEndpoint)},
      {"the loading page reports a binding", success, std::nullopt},
      {"the loading page reports a deletion", "qmsdk://logoff-finished", std::nullopt},
      {"the page being left reports a deletion", "qmsdk://logoff-finished",
       std::string(kEndpoint) + "/new-logoff-account"},
  };
  for (const bool deletion : {false, true}) {
    deletion ? sdk->LogOff() : sdk->BindPhone();
    ASSERT_TRUE(Page().FinishLoading());
    ASSERT_TRUE(Page().AnswerScript("0"));
    const std::string left = Page().Url();
    ASSERT_TRUE(Page().Navigate(foreign));
    // A late report of the left page's own load gives it no trust back: the token script would
    // run in the page now loading.
    ASSERT_TRUE(Page().FinishLoading(200, left));
    EXPECT_TRUE(Page().PendingScripts().empty());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (deletion ? " (deletion page)" : " (phone page)"));
      ASSERT_TRUE(Page().OpenMessageUrl(c.message, c.from));
      EXPECT_TRUE(Page().PendingScripts().empty());
    }
    // Back on the account pages: a page there has its say again, and a message whose sender the
    // view cannot tell has none.
    ASSERT_TRUE(Page().Navigate(std::string(kEndpoint) + "/bind-phone"));
    ASSERT_TRUE(Page().OpenMessageUrl("qmsdk://refresh-token", ""));
    EXPECT_TRUE(Page().PendingScripts().empty());
    ASSERT_TRUE(Page().OpenMessageUrl("qmsdk://refresh-token"));
    EXPECT_EQ(Page().PendingScripts().size(), 1u);
    Page().PressClose();
  }
  EXPECT_EQ(binds, (std::vector<std::string>{"2 Cancel"}));  // the close, and no success
  EXPECT_EQ(logoffs, 0);
}

TEST_F(AccountPagesTest, TheDeletionPageLogsOutOnceAndLetsGoWhenReleased) {
  int logoffs = 0;
  std::string state;
  SdkEvents::All().LogoffAction.Add([&](bool, const Sdk::LogOffExtra& extra) {
    ++logoffs;
    state = extra.State;
  });
  sdk->LogOff();
  auto* first = &Page();
  first->PressClose();
  sdk->LogOff();
  Page().FinishLoading();
  EXPECT_EQ(Page().PendingScripts().size(), 1u);
  Page().OpenMessageUrl("qmsdk://logoff-finished");
  EXPECT_EQ(logoffs, 1);
  EXPECT_EQ(state, "unknown");
  EXPECT_EQ(AccountSdk::GetLogOffURL(), std::string(kEndpoint) + "/logoff-account");
}

TEST_F(AccountPagesTest, BindAndInspectRefuseKindsTheyCannotTake) {
  EXPECT_THROW(sdk->Inspect(UniversalSdkType::Guest), qm::ArgumentError);
  EXPECT_THROW(sdk->Bind(UniversalSdkType::Phone, ""), qm::NotImplementedError);
  EXPECT_THROW(sdk->Bind(UniversalSdkType::Google, ""), qm::ArgumentError);  // no agent
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts
