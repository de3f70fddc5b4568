#include "accounts/account_state_manager.h"

#include <gtest/gtest.h>

#include "accounts/cache.h"
#include "accounts_fixture.h"
#include "platform/files/preferences.h"
#include "service_core/core/data_helper.h"

namespace Quillmarsh::Services::Accounts::testing {
namespace {

using Sdk::LoginPlaneType;
using Sdk::LoginStatus;
using Sdk::RegisterPlaneType;
using Sdk::SdkEvents;
using ApiError = Core::Errors::ApiException<Core::Errors::ErrorResponse>;

TEST_F(AccountsTest, AGuestOnlyDistributionAcceptsOnlyGuestsAndKeepsTheViewDefaults) {
  Boot();
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_TRUE(manager->State->Session.Token.empty());
  EXPECT_FALSE(Bearer().has_value() && !Bearer()->empty());
  EXPECT_TRUE(manager->OnlyLoginByOAuth());
  EXPECT_TRUE(manager->AcceptLoginType(UniversalSdkType::Guest));
  EXPECT_FALSE(manager->AcceptLoginType(UniversalSdkType::Phone));
  EXPECT_FALSE(manager->AcceptLoginType(UniversalSdkType::AccountName));
  EXPECT_EQ(manager->State->View.LoginPlaneType, LoginPlaneType::PhoneOrEmail);
  EXPECT_EQ(manager->State->View.RegisterPlaneType, RegisterPlaneType::Phone);
  EXPECT_TRUE(manager->State->View.Closable);
  EXPECT_TRUE(runtime.Logged("AccountStateManager initialized"));
}

TEST_F(AccountsTest, ThePasswordGrantDecidesTheViewAndTheAcceptedKinds) {
  Boot(WithGrants(R"([{"type": "Guest"}, {"type": "Password", "allowLogin": 2, "forceLogin": true,
                      "allowRegister": {"accountType": 2}}])"));
  EXPECT_FALSE(manager->OnlyLoginByOAuth());
  EXPECT_EQ(manager->State->View.LoginPlaneType, LoginPlaneType::PhoneOrEmail);
  EXPECT_EQ(manager->State->View.RegisterPlaneType, RegisterPlaneType::Email);
  EXPECT_FALSE(manager->State->View.Closable);
  for (auto kind : {UniversalSdkType::Phone, UniversalSdkType::Email}) {
    EXPECT_TRUE(manager->AcceptLoginType(kind));
    EXPECT_TRUE(manager->AcceptRegisterType(kind));
  }

  // Without a registration record, e-mail is the default; login by e-mail only.
  Boot(WithGrants(R"([{"type": "Password", "allowLogin": 0}])"));
  EXPECT_EQ(manager->State->View.LoginPlaneType, LoginPlaneType::EmailOnly);
  EXPECT_EQ(manager->State->View.RegisterPlaneType, RegisterPlaneType::Email);
  EXPECT_TRUE(manager->AcceptRegisterType(UniversalSdkType::Email));
  EXPECT_FALSE(manager->AcceptRegisterType(UniversalSdkType::Phone));
  EXPECT_FALSE(manager->AcceptLoginType(UniversalSdkType::Phone));
}

TEST_F(AccountsTest, ALoginIsSavedAndComesBackAfterARestartWithoutSigningIn) {
  Boot();
  manager->Login(UniversalSdkType::Guest, ParsedReply());
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(manager->State->User->Id, 123);
  EXPECT_EQ(manager->State->User->PlayerId, 7);
  EXPECT_EQ(manager->State->CurrentLoginType, UniversalSdkType::Guest);
  EXPECT_EQ(Bearer(), "tok-1");

  core->Context()->SetToken(std::string());
  Restart();
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_EQ(manager->State->Session.Token, "tok-1");
  EXPECT_EQ(manager->State->Session.LoginBy, UniversalSdkType::Guest);
  EXPECT_EQ(manager->State->User->Id, 0);  // the cached user is not restored
  EXPECT_EQ(Bearer(), "tok-1");

  // The entry is indented JSON keyed by member names, the kind by name.
  const auto stored = Core::Libs::DataHelper::Instance().GetString("SdkStateCache#g1");
  EXPECT_NE(stored.find("\"LoginBy\": \"Guest\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"Id\": 123"), std::string::npos) << stored;
}

TEST_F(AccountsTest, TheSavedSessionLiesInAFileOnlyItsOwnerReads) {
  Boot();
  manager->Login(UniversalSdkType::Guest, ParsedReply());
  const auto file = qm::files::Preferences::Current().File();
  ASSERT_TRUE(std::filesystem::exists(file));
  const auto perms = std::filesystem::status(file).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  // A logout reaches the file at once, so an app killed next does not come back signed in.
  EXPECT_TRUE(qm::files::Preferences(file).HasKey("SdkStateCache#g1"));
  manager->Logout();
  EXPECT_FALSE(qm::files::Preferences(file).HasKey("SdkStateCache#g1"));
}

TEST_F(AccountsTest, LogoutRaisesOnceAndExternalLogoutStaysSilent) {
  Boot();
  int logouts = 0;
  SdkEvents::All().LogoutAction.Add([&](bool e) { logouts += e ? 1 : 100; });
  for (bool external : {false, true}) {
    manager->Login(UniversalSdkType::Guest, ParsedReply());
    external ? manager->ExternalLogout() : manager->Logout();
    EXPECT_FALSE(manager->HasLoggedIn());
    EXPECT_EQ(manager->State->CurrentLoginType, UniversalSdkType::Guest);
    EXPECT_EQ(Bearer().value_or(""), "");
    EXPECT_FALSE(Utils::Cache::GetSdkStateCache(*core->Cache()));
  }
  EXPECT_EQ(logouts, 1);
}

TEST_F(AccountsTest, AReplyWithAPartMissingFailsWithoutTouchingTheState) {
  Boot();
  const auto session = manager->CurrentSession();
  // Without a user, a missing object; without a session token, what an unreadable reply throws.
  EXPECT_THROW(manager->Login(UniversalSdkType::Guest,
                              ParsedReply(R"({"session":{"uid":1,"token":"t","expire":1}})")),
               qm::MissingObjectError);
  for (const char* json : {R"({"user":{"id":5}})", R"({"session":{"uid":1},"user":{"id":5}})",
                           R"({"session":{"uid":1,"token":""},"user":{"id":5}})"}) {
    SCOPED_TRACE(json);
    try {
      manager->Login(UniversalSdkType::Guest, ParsedReply(json));
      ADD_FAILURE() << "signed in";
    } catch (const ApiError& e) {
      EXPECT_EQ(e.StatusCode(), 200);
      EXPECT_EQ(e.Result().Error, 100);
    }
  }
  EXPECT_TRUE(session.IsCurrent());  // no session began
  EXPECT_FALSE(manager->HasLoggedIn());
  EXPECT_EQ(manager->State->User->Id, 0);
  EXPECT_EQ(Bearer().value_or(""), "");
  // No player: zero and false, signed in all the same.
  manager->Login(UniversalSdkType::Guest,
                 ParsedReply(R"({"session":{"uid":1,"token":"t","expire":1},"user":{"id":5}})"));
  EXPECT_EQ(manager->State->User->PlayerId, 0);
  EXPECT_FALSE(manager->State->User->BetaAccess);
}

TEST_F(AccountsTest, ADamagedCacheEntryIsNoSessionAndItsContentIsNotLogged) {
  Boot();
  Core::Libs::DataHelper::Instance().SetString("SdkStateCache#g1",
                                               R"({"Session": {"Token": "secret-tok", )");
  runtime.ClearLines();
  Restart();
  EXPECT_TRUE(manager->State->Session.Token.empty());
  EXPECT_FALSE(AwaitFirst(manager->Renew()));
  for (const auto& line : runtime.Lines())
    EXPECT_EQ(line.find("secret-tok"), std::string::npos) << line;
  EXPECT_TRUE(runtime.Logged("the cached session does not read"));
}

TEST_F(AccountsTest, RenewFetchesTheProfileForAMatchingSessionAndRaisesRenewThenLogin) {
  Boot(WithGrants(R"([{"type": "Password", "allowLogin": 2}, {"type": "Guest"}])"));
  manager->Login(UniversalSdkType::Email, ParsedReply());
  manager->ExternalLogout();
  manager->Login(UniversalSdkType::Email, ParsedReply());
  Restart();
  Reply("/UserProfile/GetUserProfile", 200, LoginReplyJson(123, "ignored"));
  std::vector<std::string> events;
  SdkEvents::All().RenewResultAction.Add([&](const Sdk::AccountResult& r) {
    events.push_back(std::string("renew ") + (r->IsOk() && r->Data().IsRenew ? "ok" : "bad"));
  });
  SdkEvents::All().LoginResultAction.Add([&](const Sdk::AccountResult& r) {
    events.push_back(std::string("login ") + (r->IsOk() && r->Data().IsRenew ? "ok" : "bad"));
  });
  EXPECT_TRUE(AwaitFirst(manager->Renew(UniversalSdkType::Phone)));
  EXPECT_EQ(events, (std::vector<std::string>{"renew ok", "login ok"}));
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(manager->State->CurrentLoginType, UniversalSdkType::Phone);
  EXPECT_EQ(manager->State->Session.Token, "tok-1");  // the session is kept as it was
  const auto requests = gateway->RequestsTo("/UserProfile/GetUserProfile");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, R"({"grantTypes":["Email","Guest"]})");
  EXPECT_EQ(requests[0].BearerToken(), "tok-1");

  // A guest session does not renew as a password account, and sends nothing.
  EXPECT_FALSE(AwaitFirst(manager->Renew(UniversalSdkType::Guest)));
  EXPECT_EQ(gateway->RequestsTo("/UserProfile/GetUserProfile").size(), 1u);
}

TEST_F(AccountsTest, ABannedRenewMarksTheUserAndNonNumbersCountAsMissing) {
  Boot();
  manager->Login(UniversalSdkType::Guest, ParsedReply());
  Restart();  // the cached session, nobody signed in yet
  struct Case {
    std::string details;
    std::int64_t remaining;
    std::int64_t id;
  };
  for (const auto& c : {Case{R"({"timeLeft":"3600","uid":"42"})", 3600, 42},
                        Case{R"({"timeLeft":"soon","uid":"x"})", -1, 42}, Case{"null", -1, 42}}) {
    Reply("/UserProfile/GetUserProfile", 400,
          R"({"error":10004,"msg":"banned","errordetails":)" + c.details + "}");
    Sdk::AccountResult renewed;
    auto token = SdkEvents::All().RenewResultAction.Add([&](auto r) { renewed = r; });
    EXPECT_FALSE(AwaitFirst(manager->Renew(UniversalSdkType::Guest)));
    SdkEvents::All().RenewResultAction.Remove(token);
    EXPECT_TRUE(manager->State->User->Banned);
    EXPECT_EQ(manager->State->User->RemainingBanTime, c.remaining);
    EXPECT_EQ(manager->State->User->Id, c.id);
    ASSERT_TRUE(renewed && !renewed->IsOk());
    EXPECT_EQ(renewed->Error().Error.ErrCode, 10004);
    EXPECT_EQ(renewed->Error().Error.ErrMsg, "banned");
    EXPECT_TRUE(renewed->Error().Error.IsRenew);
  }

  // Signed in as 123, a ban naming 42 leaves the signed-in user as it is.
  manager->Login(UniversalSdkType::Guest, ParsedReply());
  Reply("/UserProfile/GetUserProfile", 400,
        R"({"error":10004,"msg":"banned","errordetails":{"timeLeft":"60","uid":"42"}})");
  EXPECT_FALSE(AwaitFirst(manager->Renew(UniversalSdkType::Guest)));
  EXPECT_FALSE(manager->State->User->Banned);
  EXPECT_EQ(manager->State->User->Id, 123);
}

TEST_F(AccountsTest, AThrowingSubscriberIsLoggedAndTheFunctionEventsAnswerTheLastValue) {
  Boot();
  SdkEvents::All().LoginResultAction.Add(
      [](const Sdk::AccountResult&) { throw std::runtime_error("subscriber broke"); });
  EXPECT_NO_THROW(manager->Events->OnLoginResultAction(nullptr));
  EXPECT_TRUE(runtime.Logged("CloudSavaLoginResultAction Get Err:subscriber broke"));
  EXPECT_EQ(manager->Events->GetLocalDeviceId(), std::nullopt);
  EXPECT_FALSE(manager->Events->GetLegencyAvailable());
  SdkEvents::All().OnGetLocalDeviceId.Add([] { return std::optional<std::string>("first"); });
  SdkEvents::All().OnGetLocalDeviceId.Add([] { return std::optional<std::string>("last"); });
  EXPECT_EQ(manager->Events->GetLocalDeviceId(), "last");
}

TEST_F(AccountsTest, AccountTextsAreToldApartByTheirPatterns) {
  EXPECT_EQ(AccountStateManager::MatchAccountTypeByAccount(""), UniversalSdkType::Unknown);
  EXPECT_EQ(AccountStateManager::MatchAccountTypeByAccount("a.b@mail.example.com"),
            UniversalSdkType::Email);
  EXPECT_EQ(AccountStateManager::MatchAccountTypeByAccount("+86 13800000000"),
            UniversalSdkType::Phone);
  EXPECT_EQ(AccountStateManager::MatchAccountTypeByAccount("13800000000"),
            UniversalSdkType::Unknown);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::testing
