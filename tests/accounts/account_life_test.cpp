// One player's whole life with the accounts, against the sandbox gateway's account service over
// real TLS: guest, channel and password sign-in, sign-up and reset with the codes the gateway
// sends, binding, renewal after a restart, deletion through its page, and logout. The events
// must come in the order the game relies on, and the whole run's log must hold none of the
// tokens, passwords or codes that went by.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "accounts/account_sdk.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/cache.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/http/http_environment.h"
#include "platform/json/binder.h"
#include "platform/ports/web_view_port.h"
#include "platform/settings/settings.h"
#include "platform/text/culture.h"
#include "platform/ui/template_loader.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sandbox/web_view/web_view_stand_in.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "service_core/core_facade/quillmarsh_service_core.h"
#include "support/async_pump.h"
#include "support/engine_fixture.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using C = AccountSdkController;
using Sdk::AccountStateManager;
using Sdk::SdkEvents;
using ZaraDuz::Config::UniversalSdkType;

constexpr const char* kPages = "https://accounts.corp.test";
constexpr const char* kPhone = "+86 13800000000";
constexpr const char* kOtherPhone = "+86 13900000000";
constexpr const char* kPassword = "reedBed42";
constexpr const char* kNewPassword = "newReed77";
constexpr const char* kDistro = R"({"id": "g1", "version": "2.0", "distro": {"id": "d1",
  "grantTypes": [{"type": "Guest"}, {"type": "TapTap"},
                 {"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 2}}],
  "buildConfig": {"accountAgentConfigs": [{"nuvraAgent": "AndroidAccountAgent",
    "universalType": "TapTap", "androidAgentInfo": {"androidAgent": "TapTapAccount"}}]}}})";

// A phone on the sandbox gateway, with the account pages' endpoint in its settings.
class AccountLifeTest : public ::testing::Test {
 protected:
  AccountLifeTest() {
    qm::Settings settings;
    gateway->FillSettings(settings);
    settings.cipherIv = "12345678";
    settings.configKey = "qmtest";
    settings.accountsUrl = kPages;
    qm::Settings::Install(runtime.Get(), settings);
    auto& environment = runtime.Get().Get<qm::http::HttpEnvironment>();
    environment.SetAddressMap(settings.addressMap);
    environment.SetCaFile(settings.caFile);
    bridge = &static_cast<qm::sandbox::FakeJavaBridge&>(runtime.Get().Set<qm::java::JavaBridge>(
        std::make_unique<qm::sandbox::FakeJavaBridge>(qm::sandbox::FakeJavaBridge::Options{})));
    device = std::make_unique<qm::sandbox::DeviceStandIn>(*bridge);
    device->Get().androidId = "a1";
    qm::text::DeviceCulture::Current().Set("zh-CN");
    auto port = std::make_unique<qm::sandbox::WebViewStandIn>();
    webViews = port.get();
    runtime.Get().Set<qm::ports::WebViewPort>(std::move(port));
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(kDistro, "qmtest");
    runtime.Engine().RegisterScene("game", [](qm::engine::Scene&) {});
    runtime.Engine().Start("game");
    agents = std::make_unique<qm::sandbox::AgentStandIn>(
        *bridge, qm::sandbox::AgentStandIn::Options{.agentTypes = {"TapTapAccount"}});
    channel = std::make_unique<qm::sandbox::ChannelAccountsStandIn>(*agents);
    ZaraDuz::Agent::AgentHub::Instance();
    agents->AnnounceAgents();
    qm::testing::DrainMainThread();

    // The code dialog is confirmed, as a player does.
    auto& actions = Utils::CommonUiUtil::Actions();
    actions.ShowNewDialogAction.Add(
        [this](const auto&, const std::string&, const std::string&,
               const Utils::CommonUiUtil::LabelledAction& ok,
               const Utils::CommonUiUtil::LabelledAction&) { confirm = ok.second; });
    actions.ShowDialogAction.Add([this](const auto&, const std::string&, const std::string&,
                                        const Utils::UiAction& ok, const Utils::UiAction&,
                                        auto) { confirm = ok; });
    auto& events = SdkEvents::All();
    auto kind = [](const Sdk::AccountResult& r) {
      return qm::EnumName(r->IsOk() ? r->Data().SdkType : r->Error().Error.SdkType);
    };
    events.LoginResultAction.Add([this, kind](const Sdk::AccountResult& r) {
      seen.push_back((r->IsOk() ? "login " : "login failed ") + kind(r) +
                     (r->IsOk() && r->Data().IsRenew ? " renew" : ""));
    });
    events.RenewResultAction.Add([this, kind](const Sdk::AccountResult& r) {
      seen.push_back((r->IsOk() ? "renew " : "renew failed ") + kind(r));
    });
    events.SignUpResultAction.Add([this](const Sdk::AccountResult& r) {
      seen.push_back(r->IsOk() ? "sign-up" : "sign-up failed");
    });
    events.LogoutAction.Add([this](bool) { seen.push_back("logout"); });
    events.LogoffAction.Add([this](bool, const Sdk::LogOffExtra&) { seen.push_back("deleted"); });
    Boot();
  }
  ~AccountLifeTest() override {
    AccountStateManager::SetInstance(nullptr);
    sdk.reset();
    core.reset();
  }

  // What the app does at start: the core on the gateway, then the accounts facade.
  void Boot() {
    sdk.reset();
    core = std::make_shared<Core::QuillmarshServiceCore>(
        gateway->BaseUrl() + "/api", "Chinese",
        std::make_shared<ZaraDuz::Config::GameConfig>(
            qm::json::Read<ZaraDuz::Config::GameConfig>(kDistro)));
    auto http = core->Client()->Client->AsHttpClient();
    core->Context()->PrepareHttpClient(http);
    http->SetTimeout(std::chrono::seconds(10));
    sdk = AccountSdk::Bootstrap({core, core->GameConfig()});
  }

  template <class T>
  T Await(qm::Task<T> task) {
    EXPECT_TRUE(qm::testing::PumpUntilDone(task, std::chrono::seconds(20)));
    return task.Get();
  }
  StateResult Run(const qm::Observable<StateResult>& login) { return Await(login.ToTask()); }
  AccountStateManager& Manager() { return *sdk->StateManager; }
  // Kept for the log search: each session token that the gateway handed out.
  void KeepToken() { secrets.push_back(Manager().State->Session.Token); }

  // Asks for a code (the dialog confirmed) and reads it from the inbox, as the phone shows it.
  std::string CodeFor(const std::string& phone) {
    confirm = nullptr;
    auto sent = C::SendSmsCode(phone);
    EXPECT_TRUE(confirm);
    if (confirm) confirm();
    EXPECT_TRUE(Await(std::move(sent)).first);
    auto http = core->Client()->Client->AsHttpClient();
    auto reply = http->PostAsync(gateway->BaseUrl() + "/sandbox/Accounts/Inbox",
                                 nlohmann::json{{"account", phone}}.dump(), "application/json")
                     .Get();
    const auto messages =
        nlohmann::json::parse(reply.body.value_or("{}")).value("messages", nlohmann::json::array());
    std::string digits;
    if (!messages.empty()) {
      const auto& last = messages.back();
      for (char c : last.is_string() ? last.get<std::string>() : last.dump())
        digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + c : "";
    }
    const auto code = digits.size() >= 6 ? digits.substr(digits.size() - 6) : digits;
    EXPECT_EQ(code.size(), 6u);
    secrets.push_back(code);
    // The next code for this number may be asked once its minute is over.
    runtime.Clock().Advance(std::chrono::seconds(61));
    return code;
  }

  qm::testing::EngineRuntime runtime;
  std::shared_ptr<qm::sandbox::Gateway> gateway = qm::sandbox::Gateway::Start();
  qm::sandbox::FakeJavaBridge* bridge = nullptr;
  std::unique_ptr<qm::sandbox::DeviceStandIn> device;
  qm::sandbox::WebViewStandIn* webViews = nullptr;
  std::unique_ptr<qm::sandbox::AgentStandIn> agents;
  std::unique_ptr<qm::sandbox::ChannelAccountsStandIn> channel;
  std::shared_ptr<Core::QuillmarshServiceCore> core;
  std::shared_ptr<AccountSdk> sdk;
  Utils::UiAction confirm;
  std::vector<std::string> seen;
  std::vector<std::string> secrets{kPassword, kNewPassword};
};

TEST_F(AccountLifeTest, APlayersWholeLifeRunsInOrderAndLeavesNoSecretInTheLog) {
  // A guest, then the same guest after a logout.
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
  const auto guest = Manager().State->User->Id;
  KeepToken();
  secrets.push_back(Utils::Cache::GetGuestId(*core->Cache(), "d1"));
  sdk->Logout(nullptr, false);
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
  EXPECT_EQ(Manager().State->User->Id, guest);
  sdk->Logout(nullptr, false);

  // A channel: its agent vouches for the player, its logout ends the session.
  channel->SignInAs("tap-life", "Reed");
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap))->IsOk());
  EXPECT_NE(Manager().State->User->Id, guest);
  KeepToken();
  C::LogoutAll();
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return !Manager().HasLoggedIn(); }));

  // A phone signs up with the code it was sent, stays signed out, then signs in with a password.
  const auto signUpCode = CodeFor(kPhone);
  ASSERT_TRUE(Await(C::PhoneRegiste(kPhone, signUpCode, kPassword, kPassword)).first);
  EXPECT_FALSE(Manager().HasLoggedIn());
  ASSERT_TRUE(Await(C::EmailOrPhoneLogin(kPhone, kPassword)).first);
  ASSERT_EQ(Manager().State->Session.LoginBy, UniversalSdkType::Phone);
  const auto player = Manager().State->User->Id;
  KeepToken();

  // A restart renews the kept session with one profile request and no login.
  const auto loginsBefore = gateway->RequestsTo("/UserAuth/Login").size();
  Boot();
  EXPECT_FALSE(Manager().HasLoggedIn());
  ASSERT_TRUE(sdk->HasSession());
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Phone))->IsOk());
  EXPECT_EQ(Manager().State->User->Id, player);
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/Login").size(), loginsBefore);

  // Binding another number, then a reset of the password through it.
  const auto bindCode = CodeFor(kOtherPhone);
  ASSERT_TRUE(Await(C::AccountBindPhone(kOtherPhone, kPassword, bindCode)).first);
  EXPECT_EQ(Manager().State->User->Phone, kOtherPhone);
  C::LogoutAll();
  const auto resetCode = CodeFor(kOtherPhone);
  ASSERT_TRUE(
      Await(C::PhoneChangePassword(kOtherPhone, kNewPassword, kNewPassword, resetCode)).first);
  runtime.Clock().Advance(std::chrono::seconds(6));  // past the login clicks' window
  EXPECT_FALSE(Await(C::EmailOrPhoneLogin(kOtherPhone, kPassword)).first);
  ASSERT_TRUE(Await(C::EmailOrPhoneLogin(kOtherPhone, kNewPassword)).first);
  EXPECT_EQ(Manager().State->User->Id, player);
  KeepToken();

  // The deletion page, signed in with the session: the service marks the account, the page
  // reports, and the game is signed out; signing in again meets the deletion.
  sdk->LogOff();
  auto* page = webViews->Live();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->FinishLoading());
  ASSERT_EQ(page->PendingScripts().size(), 1u);
  page->AnswerScript("0", "");
  auto http = core->Client()->Client->AsHttpClient();
  ASSERT_EQ(
      http->PostAsync(gateway->BaseUrl() + "/sandbox/Accounts/Deactivate", "{}", "application/json")
          .Get()
          .statusCode,
      200);
  page->OpenMessageUrl("qmsdk://logoff-finished?type=success");
  EXPECT_FALSE(Manager().HasLoggedIn());
  EXPECT_FALSE(sdk->HasSession());
  runtime.Clock().Advance(std::chrono::seconds(6));
  EXPECT_FALSE(Await(C::EmailOrPhoneLogin(kOtherPhone, kNewPassword)).first);

  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "login Guest", "logout", "login Guest", "logout", "login TapTap", "logout",
                "sign-up", "login Phone", "renew Phone", "login Phone renew", "logout",
                "login failed Phone", "login Phone", "deleted", "logout", "login failed Phone"}));
  // The log was kept all along: the search below would otherwise prove nothing.
  ASSERT_TRUE(runtime.Logged("login success, type: TapTap"));
  ASSERT_TRUE(runtime.Logged("received logoff-finished message"));
  for (const auto& line : runtime.Lines()) {
    for (const auto& secret : secrets) {
      ASSERT_FALSE(secret.empty());
      EXPECT_EQ(line.find(secret), std::string::npos) << "\"" << secret << "\" in: " << line;
    }
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts
