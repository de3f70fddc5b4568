#include "accounts/account_sdk.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "account_sdk_fixture.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_ui.h"
#include "accounts/cache.h"
#include "accounts/event_system.h"
#include "accounts/fusion_auth_bridge.h"
#include "accounts/localization.h"
#include "platform/engine/messages.h"
#include "platform/engine/type_registry.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "service_core/core/data_helper.h"
#include "support/async_pump.h"

namespace Quillmarsh::Services::Accounts::testing {
namespace {

TEST_F(AccountSdkTest, AGuestSignsInSavesItsIdAndSignsInAsTheSameAccountAfterALogout) {
  auto first = Run(sdk->Login(UniversalSdkType::Guest));
  ASSERT_TRUE(first->IsOk()) << first->Error().Description.value_or("");
  const auto id = manager->State->User->Id;
  EXPECT_TRUE(manager->HasLoggedIn());
  const auto logins = gateway->RequestsTo("/UserAuth/Login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].Header("Content-Type"), "application/json");
  const auto body = nlohmann::json::parse(logins[0].body);
  EXPECT_EQ(body["loginType"], "Guest");
  EXPECT_EQ(body["credential"],
            R"({"UniqueId":")" + core->Context()->UniqueId() + R"(","guestId":""})");
  const auto guestId = Utils::Cache::GetGuestId(*core->Cache(), "d1");
  EXPECT_FALSE(guestId.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"login ok"}));
  EXPECT_EQ(ui->shown, (std::vector<std::string>{"loading 15", "toast 登录成功", "loading gone"}));

  sdk->Logout(nullptr, false);
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_EQ(Bearer().value_or(""), "");
  EXPECT_FALSE(Utils::Cache::GetSdkStateCache(*core->Cache()));
  EXPECT_EQ(events.back(), "logout");

  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
  EXPECT_EQ(manager->State->User->Id, id);
  const auto again = nlohmann::json::parse(gateway->RequestsTo("/UserAuth/Login").at(1).body);
  EXPECT_NE(again["credential"].get<std::string>().find(guestId), std::string::npos);
}

TEST_F(AccountSdkTest, AfterARestartTheCachedSessionRenewsWithoutAskingTheAgent) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest))->IsOk());
  Start();  // a second bootstrap reads the cache again
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_TRUE(sdk->HasSession());
  events.clear();
  std::vector<bool> afterRenew;
  auto options = AccountSdk::GetDefaultLoginOptionsByLoginType(UniversalSdkType::Guest);
  options.AfterRenew = [&](bool ok) {
    afterRenew.push_back(ok);
    events.push_back("after renew");
  };
  auto login = sdk->Login(options);
  auto result = Run(login.Do([&](const StateResult&) { events.push_back("result"); }));
  ASSERT_TRUE(result->IsOk());
  EXPECT_EQ(events, (std::vector<std::string>{"renew ok", "login ok", "after renew", "result"}));
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/Login").size(), 1u);
  const auto profile = gateway->RequestsTo("/UserProfile/GetUserProfile");
  ASSERT_EQ(profile.size(), 1u);
  EXPECT_EQ(profile[0].body, R"({"grantTypes":["Guest","TapTap","Email","Phone"]})");
}

TEST_F(AccountSdkTest, AGuestReplyWithoutItsNativeRecordKeepsTheSavedGuestId) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
  const auto saved = Utils::Cache::GetGuestId(*core->Cache(), "d1");
  ASSERT_FALSE(saved.empty());
  Reply("/UserAuth/Login", 200, LoginReplyJson(5, "tok-5"));
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
  EXPECT_EQ(Utils::Cache::GetGuestId(*core->Cache(), "d1"), saved);
}

TEST_F(AccountSdkTest, ADirectRenewOfAChannelSessionAttachesTheLogoutWatch) {
  channel.SignInAs("tap-9");
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap))->IsOk());
  // What a restart finds: the saved session, and no watch (the logout detached it).
  auto& prefs = Core::Libs::DataHelper::Instance();
  const auto entry = prefs.GetString("SdkStateCache#g1");
  AccountSdkController::LogoutAll();
  qm::testing::DrainMainThread();
  prefs.SetString("SdkStateCache#g1", entry);
  Start();
  ASSERT_TRUE(Run(sdk->Renew(UniversalSdkType::TapTap))->IsOk());
  events.clear();
  AccountSdkController::LogoutAll();
  qm::testing::DrainMainThread();
  EXPECT_EQ(events, (std::vector<std::string>{"logout"}));
  EXPECT_FALSE(sdk->HasSession());
}

TEST_F(AccountSdkTest, AChannelLoginGoesThroughTheAgentAndItsLogoutThroughTheWatch) {
  channel.SignInAs("tap-7", "Reed");
  auto result = Run(sdk->Login(UniversalSdkType::TapTap, "from-menu"));
  ASSERT_TRUE(result->IsOk()) << result->Error().Description.value_or("");
  EXPECT_EQ(manager->State->User->NativeUserInfo->Id, "tap-7");
  EXPECT_EQ(ZaraDuz::Agent::AgentHub::Instance().userInfo.UserId, "tap-7");
  // Not renewing, the login first revoked the latest session; the revoke is not waited for.
  EXPECT_TRUE(qm::testing::PumpUntil(
      [&] { return gateway->RequestsTo("/UserProfile/Logout").size() == 1; }));
  ASSERT_EQ(bridge->CallsTo("callLogin").size(), 1u);
  EXPECT_EQ(bridge->CallsTo("callLogin")[0].args.at(0).As<std::string>(), "from-menu");

  // A second login attaches the watch again, yet one agent logout logs out once.
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap))->IsOk());
  events.clear();
  AccountSdkController::LogoutAll();
  qm::testing::DrainMainThread();
  EXPECT_EQ(events, (std::vector<std::string>{"logout"}));
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_EQ(Bearer().value_or(""), "");
}

// The controller's external logout of a channel session ends when the agent reports it, silently:
// the login's logout watch hears the same report and must not log out a second time, raise
// `LogoutAction` or toast again.
TEST_F(AccountSdkTest, AnExternalLogoutOfAChannelSessionStaysSilentAndToastsOnce) {
  channel.SignInAs("tap-7");
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap))->IsOk());
  events.clear();
  ui->shown.clear();
  AccountSdkController::ExternalLogout();
  qm::testing::DrainMainThread();
  EXPECT_EQ(bridge->CallsTo("callLogout").size(), 1u);
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_FALSE(sdk->HasSession());
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_EQ(std::count(ui->shown.begin(), ui->shown.end(), "toast 退出登录成功"), 1);
  // The next login's watch hears the agent again.
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap))->IsOk());
  events.clear();
  AccountSdkController::LogoutAll();
  qm::testing::DrainMainThread();
  EXPECT_EQ(events, (std::vector<std::string>{"logout"}));
}

TEST_F(AccountSdkTest, AnAgentFailureIsANativeClientErrorAndItsEvent) {
  channel.FailLogins("closed");
  auto result = Run(sdk->Login(UniversalSdkType::TapTap));
  ASSERT_FALSE(result->IsOk());
  EXPECT_EQ(result->Error().Error, LoginErrorCode::NativeClientError);
  EXPECT_EQ(events, (std::vector<std::string>{"login 10008"}));
  EXPECT_NE(std::find(ui->shown.begin(), ui->shown.end(), "toast 登录失败: DefaultError"),
            ui->shown.end());
  EXPECT_FALSE(manager->HasLoggedIn());
}

TEST_F(AccountSdkTest, RefusalsBeforeAnyRequest) {
  SetOffline();
  auto offline = Run(sdk->Login(UniversalSdkType::Guest));
  EXPECT_EQ(offline->Error().Error, LoginErrorCode::NetworkUnavailable);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(ui->shown.empty());
  static_cast<qm::engine::DesktopDevicePort&>(qm::engine::DevicePort::Current())
      .SetReachability(qm::engine::NetworkReachability::LocalNetwork);
  EXPECT_THROW(sdk->Login(UniversalSdkType::Unknown, false), qm::ArgumentError);
  auto refused = Run(sdk->Login(UniversalSdkType::Steam, false));
  EXPECT_EQ(refused->Error().Error, LoginErrorCode::InvalidArgument);
  EXPECT_EQ(refused->Error().Description, "暂时不支持此账号类型进行登录");
  EXPECT_TRUE(gateway->Requests().empty());
}

TEST_F(AccountSdkTest, ClosingThePasswordWindowCancelsWithoutAnAgentLogout) {
  auto login = sdk->Login(UniversalSdkType::Phone, false);
  EXPECT_TRUE(ui->window->calls.empty());  // opens on subscription
  auto task = login.ToTask();
  EXPECT_EQ(ui->window->calls, (std::vector<std::string>{"Show", "ShowPasswordLoginUI"}));
  Utils::EventSystem::Broadcast(Sdk::UI::NewUIEventEnum::CloseLoginView);
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(task.Get()->Error().Error, LoginErrorCode::Cancelled);
  EXPECT_TRUE(bridge->CallsTo("callLogout").empty());
  // The wait let go of its listeners.
  EXPECT_THROW(Utils::EventSystem::RemoveListener(Sdk::UI::NewUIEventEnum::CloseLoginView, 1),
               Utils::EventSystem::ListenerException);
}

TEST_F(AccountSdkTest, RetryableRenewRefusalsAreSentThreeTimesOthersOnce) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest))->IsOk());
  Reply("/UserProfile/GetUserProfile", 400, R"({"error":4,"msg":"busy"})");
  events.clear();
  auto task = sdk->Renew(UniversalSdkType::Guest).ToTask();
  // Each failed attempt waits 1 s on the clock before the next is sent.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(qm::testing::PumpUntil(
        [&] { return CountLogged("renew attempt failed") >= attempt; }, std::chrono::seconds(10)));
    runtime.Clock().Advance(std::chrono::seconds(1));
  }
  Await(task);
  EXPECT_EQ(task.Get()->Error().Error, LoginErrorCode::UnExpectError);
  EXPECT_EQ(gateway->RequestsTo("/UserProfile/GetUserProfile").size(), 3u);
  EXPECT_EQ(events, (std::vector<std::string>{"renew 0"}));

  Reply("/UserProfile/GetUserProfile", 400, R"({"error":1,"msg":"bad"})");
  events.clear();
  auto once = Run(sdk->Renew(UniversalSdkType::Guest));
  EXPECT_EQ(once->Error().Error, LoginErrorCode::InvalidArgument);
  EXPECT_EQ(gateway->RequestsTo("/UserProfile/GetUserProfile").size(), 4u);
  EXPECT_EQ(events, (std::vector<std::string>{"renew 10000"}));

  // The shared client's time-out ends the renew as its own 10 s wait does, whichever comes first.
  Reply("/UserProfile/GetUserProfile", 400, R"({"error":31,"msg":"timeout"})");
  events.clear();
  auto timedOut = Run(sdk->Renew(UniversalSdkType::Guest));
  EXPECT_EQ(timedOut->Error().Error, LoginErrorCode::UnExpectError);
  EXPECT_EQ(gateway->RequestsTo("/UserProfile/GetUserProfile").size(), 5u);
  EXPECT_EQ(events, (std::vector<std::string>{"renew 0"}));
}

TEST_F(AccountSdkTest, AUserSwitchSignsInTheNewUserAndTellsTheGame) {
  channel.SignInAs("tap-1");
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap))->IsOk());
  std::vector<bool> changes;
  SdkEvents::All().OnAccountChange.Add(
      [&](const Sdk::StateResult& r) { changes.push_back(r->IsOk()); });
  ASSERT_TRUE(channel.SwitchUser("TapTapAccount", "tap-2"));
  auto done = [&] { return !changes.empty(); };
  ASSERT_TRUE(qm::testing::PumpUntil(done, std::chrono::seconds(10)));
  EXPECT_EQ(changes, (std::vector<bool>{true}));
  EXPECT_EQ(manager->State->User->NativeUserInfo->Id, "tap-2");
}

TEST_F(AccountSdkTest, NoTokenOrCredentialReachesTheLog) {
  channel.SignInAs("tap-secret-uid");
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap))->IsOk());
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
  const auto token = manager->State->Session.Token;
  const auto guestId = Utils::Cache::GetGuestId(*core->Cache(), "d1");
  ASSERT_FALSE(token.empty());
  for (const auto& line : runtime.Lines()) {
    EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(line.find(guestId), std::string::npos) << line;
    EXPECT_EQ(line.find("tap-secret-uid"), std::string::npos) << line;
  }
}

TEST_F(AccountSdkTest, TheTermTableSpeaksEnglishAndVietnamese) {
  auto& texts = Localize::Localization::Instance();
  sdk->SwitchLanguage("English");
  EXPECT_EQ(texts.GetNetLocalization("cloudsave/login_success", "登录成功"), "Signed in");
  EXPECT_EQ(core->Context()->GameLang(), "English");
  EXPECT_EQ(texts.GetErrorCodeLocalization(Sdk::LegacyErrCode::Account_forbidden, ""),
            "Your account is frozen");
  sdk->SwitchLanguage("Vietnamese");
  EXPECT_EQ(texts.GetNetLocalization("cloudsave/logout_success", ""), "Đã đăng xuất");
  sdk->SwitchLanguage(qm::engine::SystemLanguage::ChineseSimplified);
  EXPECT_EQ(texts.CurrentLanguage(), "Chinese");
  EXPECT_EQ(core->Context()->GameLang(), "Chinese");
  // An empty cell keeps the built-in text.
  EXPECT_EQ(texts.GetErrorCodeLocalization(Sdk::LegacyErrCode::Account_forbidden, ""),
            "您的账号已冻结了");
}

TEST_F(AccountSdkTest, LogoutAsksFirstWhenToldAndAPrivacyRefusalLeavesNoSession) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest))->IsOk());
  int loggedOut = 0;
  sdk->Logout([&] { ++loggedOut; }, true);
  EXPECT_EQ(ui->shown.back(), "dialog 警告");
  EXPECT_TRUE(manager->HasLoggedIn());  // nothing until the player confirms
  EXPECT_EQ(loggedOut, 0);

  // A session that was restored but never renewed is cleared too before the app quits.
  Start();
  EXPECT_TRUE(sdk->HasSession());
  std::string refused;
  SdkEvents::All().OnDisAgreePrivacy.Add([&](const std::string& extra) { refused = extra; });
  ZaraDuz::Agent::AgentHub::Instance().Callback().onDisAgreePrivacy.Raise("why");
  EXPECT_EQ(refused, "why");
  EXPECT_FALSE(sdk->HasSession());
  EXPECT_EQ(Bearer().value_or(""), "");
  EXPECT_TRUE(runtime.Engine().QuitRequested());
}

TEST_F(AccountSdkTest, TheProfileRefreshesFromTheServerOrAnswersLocally) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest))->IsOk());
  auto local = sdk->GetUserProfile(AccountSdk::GetUserProfileMode::Local).ToTask();
  EXPECT_EQ(local.Get(), manager->State);
  EXPECT_TRUE(gateway->RequestsTo("/UserProfile/GetUserProfile").empty());
  auto remote = sdk->GetUserProfile(AccountSdk::GetUserProfileMode::Remote).ToTask();
  Await(remote);
  EXPECT_EQ(remote.Get()->User->Id, manager->State->User->Id);
  EXPECT_EQ(gateway->RequestsTo("/UserProfile/GetUserProfile").size(), 1u);
  Reply("/UserProfile/GetUserProfile", 401, R"({"error":10001})");
  auto refused = sdk->GetUserProfile(AccountSdk::GetUserProfileMode::Remote).ToTask();
  Await(refused);
  EXPECT_TRUE(refused.IsFaulted());
}

TEST_F(AccountSdkTest, BindingAGoogleAccountTakesTheServiceAnswer) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest))->IsOk());
  channel.SignInAs("g-77");
  Reply("/UserProfile/BindingWithGooglePlay", 200, R"({"openId":"g-77"})");
  auto bind = sdk->Bind(UniversalSdkType::Google, "").ToTask();
  Await(bind);
  ASSERT_TRUE(bind.Get()->IsOk());
  EXPECT_EQ(manager->State->User->GooglePlay->OpenId, "g-77");
  EXPECT_EQ(
      nlohmann::json::parse(gateway->RequestsTo("/UserProfile/BindingWithGooglePlay").at(0).body)
          .value("uid", ""),
      "g-77");

  Reply("/UserProfile/BindingWithGooglePlay", 400, R"({"error":0,"msg":"taken"})");
  auto taken = sdk->Bind(UniversalSdkType::Google, "").ToTask();
  Await(taken);
  EXPECT_EQ(taken.Get()->Error().Error, AccountSdk::BindErrorKind::AlreadyExists);

  Reply("/UserProfile/InspectWithGooglePlay", 500, "down");
  auto inspect = sdk->Inspect(UniversalSdkType::Google).ToTask();
  Await(inspect);
  ASSERT_TRUE(inspect.Get()->IsOk());
  EXPECT_FALSE(inspect.Get()->Data().Ok);
}

TEST_F(AccountSdkTest, PhoneVerificationAsksThePlayerOnlyWhenTheProfileHasNoPhone) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest))->IsOk());
  auto task = sdk->VerifyPhoneNumber().ToTask();
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return ui->window->verified != nullptr; },
                                     std::chrono::seconds(10)));
  const auto sent = gateway->RequestsTo("/UserProfile/GetUserProfile");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"grantTypes":["Guest","TapTap","Email","Phone"]})");
  EXPECT_FALSE(task.IsDone());
  manager->State->User->Phone = "+86 13800000000";  // what a binding through the view does
  ui->window->verified();
  ASSERT_TRUE(task.IsDone());
  EXPECT_TRUE(task.Get()->IsOk());
  // With a phone there is nothing to ask and nothing to send.
  auto again = sdk->VerifyPhoneNumber().ToTask();
  EXPECT_TRUE(again.IsDone());
  EXPECT_EQ(gateway->RequestsTo("/UserProfile/GetUserProfile").size(), 1u);
}

TEST_F(AccountSdkTest, PhoneVerificationEndsWithExitWhenTheAgentHubGoesAway) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest))->IsOk());
  auto task = sdk->VerifyPhoneNumber().ToTask();
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return ui->window->verified != nullptr; },
                                     std::chrono::seconds(10)));
  ZaraDuz::Agent::AgentHub::Instance().Owner().Destroy();
  runtime.Frame();
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(task.Get()->Error().Error, AccountSdk::VerifyErrorKind::Exit);
}

TEST_F(AccountSdkTest, ADeletionRequestRefusesTheLoginUntilThePlayerReactivates) {
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
  const auto id = manager->State->User->Id;
  auto http = core->Client()->Client->AsHttpClient();
  // What the deletion page does with the page's session.
  ASSERT_EQ(
      http->PostAsync(gateway->BaseUrl() + "/sandbox/Accounts/Deactivate", "{}", "application/json")
          .Get()
          .statusCode,
      200);
  sdk->Logout(nullptr, false);
  events.clear();
  auto refused = Run(sdk->Login(UniversalSdkType::Guest, false));
  EXPECT_EQ(refused->Error().Error, LoginErrorCode::AccountDeactivating);
  EXPECT_EQ(events, (std::vector<std::string>{"login 10018"}));
  ASSERT_NE(std::find(ui->shown.begin(), ui->shown.end(), "dialog 警告"), ui->shown.end());
  ASSERT_TRUE(ui->confirm);
  ui->confirm();
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return ui->shown.back() == "toast 您的账号已激活成功"; },
                                     std::chrono::seconds(10)));
  EXPECT_FALSE(manager->HasLoggedIn());  // reactivating does not sign in
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
  EXPECT_EQ(manager->State->User->Id, id);
}

TEST_F(AccountSdkTest, TheAggregatedLoginBridgeSendsTheConfiguredTokenAndRaisesItsAnswers) {
  RegisterAccountTypes(qm::engine::TypeRegistry::Current());
  std::vector<std::string> sent;
  bridge->DefineClass(FusionAuthBridge::kWrapperClass)
      .Static(
          "init",
          [&](qm::sandbox::FakeJavaCall& call) -> qm::java::JavaValue {
            sent.push_back(call.args[0].As<std::string>() + " " + call.args[1].As<std::string>());
            return {};
          })
      .Static("callLogin", [&](qm::sandbox::FakeJavaCall&) -> qm::java::JavaValue {
        sent.push_back("callLogin");
        return {};
      });
  auto& fusion = FusionAuthBridge::Instance();
  EXPECT_EQ(&fusion, &FusionAuthBridge::Instance());
  fusion.callLogin();  // before Init: only the log line
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(runtime.Logged("调用了FusionAuthBridge的callLogin方法"));
  fusion.Init("ignored");
  fusion.callLogin();
  EXPECT_EQ(sent, (std::vector<std::string>{"FusionAuthBridge fusion-secret", "callLogin"}));
  std::string token;
  auto sub = fusion.onFusionLoginSuccess.Subscribe([&](std::string t) { token = t; });
  qm::engine::SendMessage("FusionAuthBridge", "OnFusionLoginSuccess", std::string("login-1"));
  EXPECT_EQ(token, "login-1");
  for (const auto& line : runtime.Lines())
    EXPECT_EQ(line.find("fusion-secret"), std::string::npos);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::testing
