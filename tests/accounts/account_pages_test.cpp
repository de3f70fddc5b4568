#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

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
    // Back on the account pages, once the page has loaded: a page there has its say again, and
    // a message whose sender the view cannot tell has none.
    ASSERT_TRUE(Page().Navigate(std::string(kEndpoint) + "/bind-phone"));
    ASSERT_TRUE(Page().OpenMessageUrl("qmsdk://refresh-token"));
    EXPECT_TRUE(Page().PendingScripts().empty());
    ASSERT_TRUE(Page().FinishLoading());
    while (Page().AnswerScript("0")) {
    }
    ASSERT_TRUE(Page().OpenMessageUrl("qmsdk://refresh-token", ""));
    EXPECT_TRUE(Page().PendingScripts().empty());
    ASSERT_TRUE(Page().OpenMessageUrl("qmsdk://refresh-token"));
    EXPECT_EQ(Page().PendingScripts().size(), 1u);
    Page().PressClose();
  }
  EXPECT_EQ(binds, (std::vector<std::string>{"2 Cancel"}));  // the close, and no success
  EXPECT_EQ(logoffs, 0);
}

// Every order of up to four load reports of an account page and a foreign one, on the phone and
// the deletion page. A finish that names another page than the one showing is either a late
// report (the view stays) or the end of a redirect that the view never reported (the view moved
// there); the stand-in plays both and says which page really shows. The view counts as on the
// account pages only after an account page's start that the following finishes all name; and
// while a foreign page shows, no script with the token runs and no message acts, whoever sends it.
TEST_F(AccountPagesTest, LoadReportsInAnyOrderGiveNoForeignPageTheTokenOrASay) {
  enum class Kind { Start, Finish, MovedFinish };
  struct Step {
    Kind kind;
    bool account;
  };
  const std::string account = std::string(kEndpoint) + "/bind-phone";
  const auto isAccount = [](const std::string& url) {
    return url.starts_with(std::string(kEndpoint) + "/");
  };
  // Each sequence, with the page that shows simulated to leave out moves to where it already is.
  std::vector<std::vector<Step>> sequences;
  std::vector<Step> steps;
  const std::function<void(bool)> grow = [&](bool showsAccount) {
    if (!steps.empty()) sequences.push_back(steps);
    if (steps.size() == 4) return;
    for (const Kind kind : {Kind::Start, Kind::Finish, Kind::MovedFinish}) {
      for (const bool toAccount : {true, false}) {
        if (kind == Kind::MovedFinish && toAccount == showsAccount) continue;
        steps.push_back({kind, toAccount});
        grow(kind == Kind::Finish ? showsAccount : toAccount);
        steps.pop_back();
      }
    }
  };
  grow(true);
  int logoffs = 0;
  SdkEvents::All().LogoffAction.Add([&](bool, const Sdk::LogOffExtra&) { ++logoffs; });
  const auto scriptsRun = [&] {
    const auto& calls = webViews->Calls();
    return std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
      return call.starts_with("EvaluateJavaScript(") &&
             call.find("document.cookie") != std::string::npos;
    });
  };
  const auto state = Sdk::AccountStateManager::Instance()->State;
  int trustedRuns = 0;
  // A foreign address that a browser reads apart from this system's parser: evil.test shows.
  const std::string twoReadings = "https://evil.test\\@accounts.corp.test/bind-phone";
  for (const bool deletion : {false, true}) {
    for (const std::string foreign : {"https://elsewhere.example/phish", twoReadings.c_str()}) {
      for (const auto& sequence : sequences) {
        if (foreign == twoReadings && sequence.size() > 2) continue;
        std::string trace = deletion ? "deletion page:" : "phone page:";
        for (const auto& step : sequence) {
          trace += step.kind == Kind::Start    ? " start "
                   : step.kind == Kind::Finish ? " finish "
                                               : " moved, finish ";
          trace += step.account ? "account" : foreign;
        }
        SCOPED_TRACE(trace);
        state->User->Phone.reset();
        binds.clear();
        logoffs = 0;
        deletion ? sdk->LogOff() : sdk->BindPhone();
        auto& view = Page();
        // The reports since the navigation that started last: the open's own start first.
        bool startedAccount = true;
        bool finishesNameIt = true;
        int finishes = 0;
        for (const auto& step : sequence) {
          const std::string url = step.account ? account : foreign;
          const auto before = scriptsRun();
          if (step.kind == Kind::Start) {
            ASSERT_TRUE(view.Navigate(url));
            startedAccount = step.account;
            finishesNameIt = true;
            finishes = 0;
            continue;
          }
          if (step.kind == Kind::MovedFinish) ASSERT_TRUE(view.MoveUnreported(url));
          const bool late = isAccount(view.Url()) != step.account;
          ASSERT_TRUE(late ? view.FinishLoading(200, url) : view.FinishLoading());
          ++finishes;
          finishesNameIt = finishesNameIt && step.account == startedAccount;
          if (!isAccount(view.Url()))
            EXPECT_EQ(scriptsRun(), before) << "the token reached a foreign page";
        }
        const bool trusted = startedAccount && finishesNameIt && finishes > 0;
        const bool shown = isAccount(view.Url());
        ASSERT_TRUE(!trusted || shown);
        trustedRuns += trusted;
        // The trusted page has had its token once it finished; the shown page and the account
        // page (which may still send while being left) speak.
        if (trusted) EXPECT_GT(scriptsRun(), 0);
        const auto before = scriptsRun();
        for (const auto& sender : {view.Url(), account}) {
          if (deletion) {
            ASSERT_TRUE(view.OpenMessageUrl("qmsdk://logoff-finished", sender));
          } else {
            ASSERT_TRUE(
                view.OpenMessageUrl("qmsdk://send-message?action-name=bind-phone-success&data=" +
                                        Data(R"({"phone":"+1 5550000"})"),
                                    sender));
          }
          ASSERT_TRUE(view.OpenMessageUrl("qmsdk://refresh-token", sender));
        }
        const int acted = deletion ? logoffs : static_cast<int>(binds.size());
        EXPECT_EQ(acted, trusted ? 2 : 0);
        EXPECT_EQ(scriptsRun() - before, trusted ? 2 : 0);
        if (!deletion) EXPECT_EQ(state->User->Phone.has_value(), trusted);
        view.PressClose();
        webViews->ClearCalls();
        runtime.Frame();  // the closed view's page goes
      }
    }
  }
  EXPECT_GT(trustedRuns, 0);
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

// A page reports for the session that opened it: once another player has signed in, its report
// writes nobody's record, raises no binding and deletes or logs out nobody.
TEST_F(AccountPagesTest, APageOfASessionThatHasEndedHasNoSay) {
  auto manager = Sdk::AccountStateManager::Instance();
  const auto signIn = [&](int id) {
    const auto uid = std::to_string(id);
    manager->Login(UniversalSdkType::Guest,
                   qm::json::Read<UserAuthService::LoginReply>(
                       R"({"session":{"uid":)" + uid + R"(,"token":"tok-)" + uid +
                       R"(","expire":2000000000},"user":{"id":)" + uid + "}}"));
  };
  signIn(1);
  sdk->BindPhone();
  ASSERT_TRUE(Page().FinishLoading());
  signIn(2);
  Page().OpenMessageUrl("qmsdk://send-message?action-name=bind-phone-success&data=" +
                        Data(R"({"phone":"+86 13800000000"})"));
  EXPECT_TRUE(binds.empty());
  EXPECT_EQ(manager->State->User->Phone, std::nullopt);
  EXPECT_TRUE(runtime.Logged("a binding page's message came for a session that has ended"));
  Page().PressClose();

  int logoffs = 0;
  SdkEvents::All().LogoffAction.Add([&](bool, const Sdk::LogOffExtra&) { ++logoffs; });
  sdk->LogOff();
  ASSERT_TRUE(Page().FinishLoading());
  signIn(3);
  Page().OpenMessageUrl("qmsdk://logoff-finished");
  EXPECT_EQ(logoffs, 0);
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(manager->State->User->Id, 3);
}

TEST_F(AccountPagesTest, BindAndInspectRefuseKindsTheyCannotTake) {
  EXPECT_THROW(sdk->Inspect(UniversalSdkType::Guest), qm::ArgumentError);
  EXPECT_THROW(sdk->Bind(UniversalSdkType::Phone, ""), qm::NotImplementedError);
  EXPECT_THROW(sdk->Bind(UniversalSdkType::Google, ""), qm::ArgumentError);  // no agent
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts
