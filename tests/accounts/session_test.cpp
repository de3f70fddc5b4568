// Replies act only for the session that asked: each request is held at the gateway while the
// player who asked logs out, or while another player signs in, and its late reply must then
// change nothing, raise nothing and end its caller's stream.

#include <gtest/gtest.h>

#include <algorithm>

#include "account_sdk_fixture.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/cache.h"
#include "platform/async/owner_scope.h"
#include "support/service_fixture.h"

namespace Quillmarsh::Services::Accounts::testing {
namespace {

using C = AccountSdkController;

// What comes between the request and its reply.
enum class Between { Logout, OtherLogin };

class SessionTest : public AccountSdkTest {
 protected:
  // Holds every answer on `path` until the gate opens; the answer is `status` with `body`.
  std::unique_ptr<qm::testing::ReplyGate> Hold(const std::string& path, int status,
                                               std::string body) {
    auto gate = std::make_unique<qm::testing::ReplyGate>();
    gateway->Override("*", path,
                      [opened = gate->opened, status, body](const qm::sandbox::GatewayRequest&) {
                        opened.wait();
                        return qm::sandbox::GatewayReply::Json(body, status);
                      });
    return gate;
  }

  void SignInA() { ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk()); }

  // Player B (id 456, "tok-b") signs in, or the player signs out.
  void Intervene(Between between) {
    if (between == Between::Logout) {
      C::LogoutAll();
    } else {
      manager->Login(UniversalSdkType::Email, ParsedReply(LoginReplyJson(456, "tok-b")));
    }
    events.clear();
  }

  // The state is what the intervention left: nobody, or B with B's token.
  void ExpectLeftAsIntervened(Between between) {
    if (between == Between::Logout) {
      EXPECT_FALSE(manager->HasLoggedIn());
      EXPECT_EQ(manager->State->User->Id, 0);
      EXPECT_EQ(Bearer().value_or(""), "");
    } else {
      EXPECT_TRUE(manager->HasLoggedIn());
      EXPECT_EQ(manager->State->User->Id, 456);
      EXPECT_EQ(manager->State->Session.Token, "tok-b");
      EXPECT_EQ(Bearer(), "tok-b");
    }
    EXPECT_TRUE(events.empty()) << events.front();
  }

  // The stream ended, with `OwnerEndedError` (a cancellation).
  template <class T>
  void ExpectDropped(const qm::Task<T>& task) {
    Await(task);
    ASSERT_TRUE(task.IsCanceled());
    EXPECT_THROW(task.Get(), qm::OwnerEndedError);
    EXPECT_TRUE(runtime.Logged("came for a session that has ended and is dropped"));
  }

  static std::string Name(Between between) {
    return between == Between::Logout ? "logout" : "other login";
  }
};

// Both renews, started signed in or from the restored session: a late profile reply neither signs
// the departed player back in nor sets A's user beside B's token, and raises no "renew ok" or
// "login ok"; a late refusal (a ban naming the next player, a retryable one) marks nobody, raises
// no "renew" error and is not tried again.
TEST_F(SessionTest, ALateRenewReplyIsDroppedByEitherRenew) {
  struct Case {
    bool facade;
    bool signedIn;  // else restored from the cache, not renewed yet
    Between between;
  };
  const Case cases[] = {
      {false, true, Between::Logout},  {false, true, Between::OtherLogin},
      {false, false, Between::Logout}, {false, false, Between::OtherLogin},
      {true, true, Between::Logout},   {true, true, Between::OtherLogin},
      {true, false, Between::Logout},  {true, false, Between::OtherLogin},
  };
  struct Answer {
    int status;
    std::string body;
  };
  const Answer answers[] = {
      {200, LoginReplyJson(123, "ignored")},
      {400, R"({"error":10004,"msg":"banned","errordetails":{"timeLeft":"60","uid":"456"}})"},
      {400, R"({"error":10005,"msg":"busy"})"},
  };
  std::size_t profileRequests = 0;
  for (const auto& answer : answers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.facade ? "facade" : "manager") +
                   (c.signedIn ? " signed in " : " restored ") + Name(c.between) + " " +
                   std::to_string(answer.status));
      SignInA();
      if (!c.signedIn) Start();  // a restart: the session is cached, nobody is signed in
      auto gate = Hold("/UserProfile/GetUserProfile", answer.status, answer.body);
      qm::Task<bool> renewed;
      qm::Task<StateResult> renewedByFacade;
      if (c.facade) {
        renewedByFacade = sdk->Renew(UniversalSdkType::Guest).ToTask();
      } else {
        renewed = manager->Renew(UniversalSdkType::Guest).ToTask();
      }
      // A restored session is ended by the privacy refusal's silent logout, as nobody is signed in.
      if (!c.signedIn && c.between == Between::Logout) {
        manager->ExternalLogout();
        events.clear();
      } else {
        Intervene(c.between);
      }
      gate->Release();
      c.facade ? ExpectDropped(renewedByFacade) : ExpectDropped(renewed);
      runtime.Clock().Advance(std::chrono::seconds(5));  // no retry is sent
      qm::testing::DrainMainThread();
      ExpectLeftAsIntervened(c.between);
      EXPECT_FALSE(manager->State->User->Banned);
      EXPECT_EQ(gateway->RequestsTo("/UserProfile/GetUserProfile").size(), ++profileRequests);
      C::LogoutAll();
      qm::testing::DrainMainThread();
    }
  }
}

// A renew that the session outlives still signs in, and begins a session only when none is under
// way: a reply of the restored session's renew after it is the one that counts.
TEST_F(SessionTest, ARenewThatSignsInBeginsTheSessionItsRepliesActFor) {
  SignInA();
  Start();
  const auto restored = manager->CurrentSession();
  EXPECT_TRUE(Run(sdk->Renew(UniversalSdkType::Guest))->IsOk());
  EXPECT_FALSE(restored.IsCurrent());
  const auto renewed = manager->CurrentSession();
  EXPECT_TRUE(AwaitFirst(manager->Renew(UniversalSdkType::Guest)));
  EXPECT_TRUE(renewed.IsCurrent());  // a renew of the session under way keeps it
  // A new bootstrap ends the session of the manager that it replaces.
  Start();
  EXPECT_FALSE(renewed.IsCurrent());
}

// A login whose reply comes after another login or a logout does not sign its player in.
TEST_F(SessionTest, ALateLoginReplyIsDropped) {
  for (const auto between : {Between::Logout, Between::OtherLogin}) {
    SCOPED_TRACE(Name(between));
    SignInA();
    auto gate = Hold("/UserAuth/Login", 200, LoginReplyJson(789, "tok-late"));
    auto login = sdk->Login(UniversalSdkType::Guest, false).ToTask();
    Intervene(between);
    gate->Release();
    ExpectDropped(login);
    ExpectLeftAsIntervened(between);
    EXPECT_FALSE(Utils::Cache::GetSdkStateCache(*core->Cache()) &&
                 Utils::Cache::GetSdkStateCache(*core->Cache())->Session.Token == "tok-late");
    gateway->ClearOverrides();
    C::LogoutAll();
    qm::testing::DrainMainThread();
  }
}

// A 200 reply whose session has no token signs nobody in: it fails as a reply that does not read.
TEST_F(SessionTest, ALoginReplyWithoutATokenFailsAsAnUnreadableOne) {
  const auto failed = [&](const std::string& body) {
    Reply("/UserAuth/Login", 200, body);
    events.clear();
    auto result = Run(sdk->Login(UniversalSdkType::Guest, false));
    EXPECT_FALSE(manager->HasLoggedIn());
    EXPECT_EQ(Bearer().value_or(""), "");
    EXPECT_FALSE(Utils::Cache::GetSdkStateCache(*core->Cache()));
    return std::make_pair(result, events);
  };
  const auto [unreadable, unreadableEvents] = failed("not json");
  ASSERT_FALSE(unreadable->IsOk());
  EXPECT_EQ(unreadable->Error().Error, LoginErrorCode::InternalError);
  const std::string user = R"("user":{"id":5},"player":{"id":7})";
  for (const std::string& body :
       {"{" + user + "}", R"({"session":{"uid":5,"expire":2000000000},)" + user + "}",
        R"({"session":{"uid":5,"token":"","expire":2000000000},)" + user + "}",
        R"({"session":{"uid":5,"token":null,"expire":2000000000},)" + user + "}"}) {
    SCOPED_TRACE(body);
    const auto [result, raised] = failed(body);
    ASSERT_FALSE(result->IsOk());
    EXPECT_EQ(result->Error().Error, unreadable->Error().Error);
    EXPECT_EQ(result->Error().Description, unreadable->Error().Description);
    EXPECT_EQ(raised, unreadableEvents);
  }
}

// Every other await of the facade and the password-account service that acts on the account:
// held while the player logs out or another signs in, its late reply writes nothing into anyone's
// record, shows nothing and ends its stream.
TEST_F(SessionTest, EveryAccountReplyActsOnlyForTheSessionThatAsked) {
  const auto ended = [](auto observable) {
    return observable.Select([](const auto&) { return 0; }).ToTask();
  };
  const auto endedTask = [](qm::Task<ResultPair> task) -> qm::Task<int> {
    co_await task;
    co_return 0;
  };
  const std::string profileWithPhone =
      R"({"session":{"uid":123,"token":"x","expire":2000000000},"user":{"id":123,)"
      R"("email":"late@b.c","phone":"+86 13800000000","googlePlay":{"openId":"g-1"}},)"
      R"("player":{"id":7}})";
  const std::string changed = R"({"user":{"id":123,"phone":"+86 13900000000"}})";
  struct Case {
    std::string name;
    std::string path;
    std::string body;
    std::function<qm::Task<int>()> start;
  };
  const std::vector<Case> cases = {
      {"profile refresh", "/UserProfile/GetUserProfile", profileWithPhone,
       [&] { return ended(sdk->GetUserProfile(AccountSdk::GetUserProfileMode::Remote)); }},
      {"Google binding", "/UserProfile/BindingWithGooglePlay", R"({"openId":"g-77"})",
       [&] {
         channel.SignInAs("g-77");
         return ended(sdk->Bind(UniversalSdkType::Google, ""));
       }},
      {"phone verification", "/UserProfile/GetUserProfile", profileWithPhone,
       [&] { return ended(sdk->VerifyPhoneNumber()); }},
      {"phone binding", "/UserProfile/UpdatePasswordAuthInfo", changed,
       [&] { return endedTask(C::AccountBindPhone("+86 13900000000", "secret1", "123456")); }},
      {"account change", "/UserProfile/UpdatePasswordAuthInfo", changed,
       [&] { return endedTask(C::Service().BaseChangeAccount("+86 13900000000", "s", "1")); }},
      {"phone sign-up", "/UserAuth/RegisterByPhone", LoginReplyJson(123, "tok-new"),
       [&] { return endedTask(C::Service().RegisterByPhone("+86 13900000000", "1", "s")); }},
  };
  for (const auto& c : cases) {
    for (const auto between : {Between::Logout, Between::OtherLogin}) {
      SCOPED_TRACE(c.name + ", " + Name(between));
      SignInA();
      auto gate = Hold(c.path, 200, c.body);
      const auto sent = gateway->RequestsTo(c.path).size();
      auto task = c.start();
      ASSERT_TRUE(qm::testing::PumpUntil([&] { return gateway->RequestsTo(c.path).size() > sent; },
                                         std::chrono::seconds(10)));
      Intervene(between);
      ui->shown.clear();
      ui->window->calls.clear();
      const auto status = manager->State->Status;
      gate->Release();
      ExpectDropped(task);
      ExpectLeftAsIntervened(between);
      const auto& user = *manager->State->User;
      EXPECT_EQ(user.Phone, std::nullopt);
      EXPECT_EQ(user.GooglePlay, std::nullopt);
      EXPECT_NE(user.Email, "late@b.c");
      EXPECT_EQ(manager->State->Status, status);
      EXPECT_TRUE(ui->shown.empty()) << ui->shown.front();  // no dialog, no toast
      EXPECT_TRUE(ui->window->calls.empty()) << ui->window->calls.front();
      gateway->ClearOverrides();
      C::LogoutAll();
      qm::testing::DrainMainThread();
    }
  }
}

// A password login, or the renew of a login that renews first, dropped for its session takes its
// overlay away.
TEST_F(SessionTest, ADroppedLoginOrRenewTakesItsOverlayAway) {
  struct Case {
    std::string name;
    std::string path;
    std::function<qm::Task<int>()> start;
  };
  const std::vector<Case> cases = {
      {"password login", "/UserAuth/Login",
       [&]() -> qm::Task<int> {
         co_await C::EmailOrPhoneLogin("late@b.cn", "secret12");
         co_return 0;
       }},
      {"renew before a login", "/UserProfile/GetUserProfile",
       [&] {
         return sdk->Login(UniversalSdkType::Guest).Select([](const auto&) { return 0; }).ToTask();
       }},
  };
  for (const auto& c : cases) {
    for (const auto between : {Between::Logout, Between::OtherLogin}) {
      SCOPED_TRACE(c.name + ", " + Name(between));
      SignInA();
      auto gate = Hold(c.path, 200, LoginReplyJson(789, "tok-late"));
      const auto sent = gateway->RequestsTo(c.path).size();
      ui->shown.clear();
      auto task = c.start();
      ASSERT_TRUE(qm::testing::PumpUntil([&] { return gateway->RequestsTo(c.path).size() > sent; },
                                         std::chrono::seconds(10)));
      EXPECT_EQ(ui->shown, (std::vector<std::string>{"loading 15"}));
      Intervene(between);
      ui->shown.clear();
      gate->Release();
      ExpectDropped(task);
      ExpectLeftAsIntervened(between);
      EXPECT_EQ(ui->shown, (std::vector<std::string>{"loading gone"}));
      gateway->ClearOverrides();
      C::LogoutAll();
      qm::testing::DrainMainThread();
      runtime.Clock().Advance(std::chrono::seconds(10));  // past the login's click limit
    }
  }
}

// The player's answer to the phone verification, given after the session has ended, does not
// hand the next player's state to the caller; a verification ended by `Exit` shows nothing when
// its profile reply comes.
TEST_F(SessionTest, APhoneVerificationEndsWithItsSessionAndShowsNothingAfterExit) {
  const std::string noPhone = LoginReplyJson(123, "x");
  for (const auto between : {Between::Logout, Between::OtherLogin}) {
    SCOPED_TRACE(Name(between));
    SignInA();
    Reply("/UserProfile/GetUserProfile", 200, noPhone);
    auto task = sdk->VerifyPhoneNumber().ToTask();
    ASSERT_TRUE(qm::testing::PumpUntil([&] { return ui->window->verified != nullptr; },
                                       std::chrono::seconds(10)));
    Intervene(between);
    std::exchange(ui->window->verified, nullptr)();
    ExpectDropped(task);
    C::LogoutAll();
    qm::testing::DrainMainThread();
  }

  SignInA();
  auto gate = Hold("/UserProfile/GetUserProfile", 200, noPhone);
  auto exited = sdk->VerifyPhoneNumber().ToTask();
  ZaraDuz::Agent::AgentHub::Instance().Owner().Destroy();
  runtime.Frame();
  ASSERT_TRUE(exited.IsDone());
  EXPECT_EQ(exited.Get()->Error().Error, AccountSdk::VerifyErrorKind::Exit);
  ui->window->calls.clear();
  gate->Release();
  EXPECT_TRUE(qm::testing::PumpUntil([&] { return runtime.Logged("the verification has ended"); },
                                     std::chrono::seconds(10)));
  EXPECT_TRUE(ui->window->calls.empty()) << ui->window->calls.front();
}

// A channel login whose agent answers after another login, and an external logout whose agent
// reports after another player has signed in, act for nobody.
TEST_F(SessionTest, LateAgentAnswersActForNobody) {
  channel.StaySilent("TapTapAccount");
  auto login = sdk->Login(UniversalSdkType::TapTap, false).ToTask();
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return !channel.LoginRequests().empty(); }));
  Intervene(Between::OtherLogin);
  auto* agent = ZaraDuz::Agent::AgentHub::Instance().GetAccountAgent(UniversalSdkType::TapTap);
  ASSERT_NE(agent, nullptr);
  const auto logins = gateway->RequestsTo("/UserAuth/Login").size();
  ZaraDuz::Agent::AgentHub::Instance().Callback().onLogin.Raise(R"({"uid":"tap-1"})", agent);
  ExpectDropped(login);
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/Login").size(), logins);
  ExpectLeftAsIntervened(Between::OtherLogin);
  C::LogoutAll();
  qm::testing::DrainMainThread();

  channel.SignInAs("tap-2", "", "TapTapAccount");
  ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap, false))->IsOk());
  channel.AnswerLogouts(false, "TapTapAccount");
  C::ExternalLogout();
  Intervene(Between::OtherLogin);
  ASSERT_TRUE(channel.LogOutFromChannel("TapTapAccount"));
  qm::testing::DrainMainThread();
  ExpectLeftAsIntervened(Between::OtherLogin);
}

// A channel logout, silent or not, whose agent reports after another player has signed in through
// the facade (which attaches that player's logout watch): the report logs the new player out
// neither through the asker nor through the watch, raises no `LogoutAction` and says nothing.
// The new player's own logout still works afterwards.
TEST_F(SessionTest, ALateAgentLogoutReportLeavesTheNextPlayerSignedIn) {
  for (const bool silent : {true, false}) {
    SCOPED_TRACE(silent ? "ExternalLogout" : "LogoutAll");
    channel.SignInAs("tap-2", "", "TapTapAccount");
    ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::TapTap, false))->IsOk());
    channel.AnswerLogouts(false, "TapTapAccount");
    silent ? C::ExternalLogout() : C::LogoutAll();
    qm::testing::DrainMainThread();
    ASSERT_TRUE(Run(sdk->Login(UniversalSdkType::Guest, false))->IsOk());
    const auto guest = *manager->State->User;
    const auto token = manager->State->Session.Token;
    events.clear();
    ui->shown.clear();
    ASSERT_TRUE(channel.LogOutFromChannel("TapTapAccount"));
    qm::testing::DrainMainThread();
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_TRUE(manager->HasLoggedIn());
    EXPECT_EQ(manager->State->User->Id, guest.Id);
    EXPECT_EQ(Bearer(), token);
    EXPECT_EQ(std::count(ui->shown.begin(), ui->shown.end(), "toast 退出登录成功"), 0);
    C::LogoutAll();
    qm::testing::DrainMainThread();
    EXPECT_EQ(events, (std::vector<std::string>{"logout"}));
    EXPECT_FALSE(manager->HasLoggedIn());
    channel.AnswerLogouts(true, "TapTapAccount");
    events.clear();
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::testing
