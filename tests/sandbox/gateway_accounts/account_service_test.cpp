// The sandbox gateway's account service, over real TLS with the platform's HTTP client: logins,
// codes shown as a phone shows them, registration, reset, profile changes, bindings, deletion,
// and what survives a restart of the host.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/http/http_client.h"
#include "sandbox/gateway/gateway.h"
#include "support/test_runtime.h"

namespace qm::sandbox {
namespace {

using Json = nlohmann::ordered_json;

struct Answer {
  int status = 0;
  Json body;
  std::string traceId;

  int Error() const { return body.value("error", -1); }
  std::string Detail(const char* key) const { return body["errordetails"].value(key, ""); }
};

class AccountServiceTest : public ::testing::Test {
 protected:
  AccountServiceTest() { Start(); }
  ~AccountServiceTest() override { StopAll(); }

  // The runtime goes first: its kept connections would hold the server's stop for their
  // keep-alive time.
  void StopAll() {
    http.reset();
    runtime.reset();
    if (gateway) gateway->Stop();
  }

  // A new runtime and a gateway on the same data folder: what a restart of the host gives.
  void Start() {
    StopAll();
    runtime = std::make_unique<testing::TestRuntime>();
    Gateway::Options options;
    options.dataFolder = data.Path();
    options.nowMilliseconds = [now = serverNow] { return now->load(); };
    options.showMessage = [lines = shown](const std::string& line) {
      std::lock_guard lock(lines->mutex);
      lines->lines.push_back(line);
    };
    gateway = Gateway::Start(std::move(options));
    auto client = gateway->ClientOptions();
    this->http = http::HttpClient::Create(std::move(client));
  }

  Answer Call(const std::string& path, const Json& body, const std::string& token = "",
              const std::string& method = "POST") {
    http::HttpRequest request;
    request.method = method;
    request.url = path;
    if (method == "POST") {
      request.body = body.dump();
      request.headers.Set("Content-Type", "application/json");
    }
    if (!token.empty()) request.headers.Set("Authorization", "Bearer " + token);
    const auto response = http->Send(std::move(request));
    Answer answer;
    answer.status = response.statusCode;
    answer.body = Json::parse(response.body.value_or(""), nullptr, false);
    answer.traceId = response.headers.Get("x-trace-id").value_or("");
    return answer;
  }

  Answer Guest(const std::string& guestId = "") {
    return Call("UserAuth/Login",
                {{"loginType", "Guest"},
                 {"credential", Json{{"UniqueId", "dev1"}, {"guestId", guestId}}.dump()}});
  }
  Answer PasswordLogin(const std::string& account, const std::string& password,
                       const std::string& kind = "Phone") {
    return Call("UserAuth/Login",
                {{"loginType", kind}, {"account", account}, {"password", password}});
  }

  // The code of the last message shown for `address`, as the phone shows it.
  std::string LastCode(const std::string& address) {
    std::lock_guard lock(shown->mutex);
    const auto kind = address.find('@') == std::string::npos ? "[phone]" : "[mail]";
    const std::string prefix = std::string(kind) + " code for " + address + ": ";
    for (auto it = shown->lines.rbegin(); it != shown->lines.rend(); ++it) {
      if (it->starts_with(prefix)) return it->substr(prefix.size());
    }
    return {};
  }
  std::string LastLink(const std::string& address) {
    std::lock_guard lock(shown->mutex);
    const std::string prefix = "[mail] link for " + address + ": ";
    for (auto it = shown->lines.rbegin(); it != shown->lines.rend(); ++it) {
      if (it->starts_with(prefix)) return it->substr(it->find(" at https://") + 4);
    }
    return {};
  }

  std::string RegisterPhone(const std::string& phone, const std::string& password) {
    EXPECT_EQ(Call("UserAuth/SendVerificationCode", {{"type", 2}, {"account", phone}}).status, 200);
    const auto registered =
        Call("UserAuth/RegisterByPhone",
             {{"phone", phone}, {"password", password}, {"verification_code", LastCode(phone)}});
    EXPECT_EQ(registered.status, 200) << registered.body.dump();
    return registered.body["session"].value("token", "");
  }
  std::string RegisterEmail(const std::string& email, const std::string& password) {
    EXPECT_EQ(Call("UserAuth/RegisterByEmail", {{"email", email}, {"password", password}}).status,
              200);
    return PasswordLogin(email, password, "Email").body["session"].value("token", "");
  }

  std::string FileText() {
    std::ifstream in(data / "accounts.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing::TempFolder data;
  std::unique_ptr<testing::TestRuntime> runtime;
  std::shared_ptr<std::atomic<std::int64_t>> serverNow =
      std::make_shared<std::atomic<std::int64_t>>(1'800'000'000'000);
  struct Shown {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Shown> shown = std::make_shared<Shown>();
  std::shared_ptr<Gateway> gateway;
  std::shared_ptr<http::HttpClient> http;
};

TEST_F(AccountServiceTest, AGuestKeepsItsAccountByGuestIdAndLogsOut) {
  const auto first = Guest();
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_TRUE(first.body["isNewUser"].get<bool>());
  const auto id = first.body["user"]["id"].get<std::int64_t>();
  EXPECT_EQ(first.body["session"]["uid"], std::to_string(id));  // 64-bit numbers as text
  EXPECT_EQ(first.body["nativeUser"]["type"], "Guest");
  const auto guestId = first.body["nativeUser"]["id"].get<std::string>();
  EXPECT_FALSE(guestId.empty());
  const auto token = first.body["session"]["token"].get<std::string>();
  EXPECT_GE(token.size(), 32u);

  const auto again = Guest(guestId);
  EXPECT_EQ(again.body["user"]["id"], id);
  EXPECT_FALSE(again.body["isNewUser"].get<bool>());
  EXPECT_NE(again.body["session"]["token"], token);
  EXPECT_NE(Guest().body["user"]["id"], id);  // no saved id: a new guest

  const auto profile =
      Call("UserProfile/GetUserProfile", {{"grantTypes", {"Guest", "Email", "Phone"}}}, token);
  EXPECT_EQ(profile.status, 200);
  EXPECT_EQ(profile.body["session"]["token"], token);
  EXPECT_EQ(profile.body["user"]["id"], id);
  EXPECT_EQ(Call("UserProfile/GetUserProfile", {{"grantTypes", {11}}}, token).Error(), 10000);

  const auto logout = Call("UserProfile/Logout", Json::object(), token);
  EXPECT_EQ(logout.status, 200);
  EXPECT_TRUE(logout.body.is_object());
  const auto after = Call("UserProfile/GetUserProfile", Json::object(), token);
  EXPECT_EQ(after.status, 401);
  EXPECT_EQ(after.Error(), 10001);
  EXPECT_FALSE(after.traceId.empty());
  EXPECT_EQ(Call("UserProfile/Logout", Json::object(), token).status, 401);
}

TEST_F(AccountServiceTest, RefusedLoginsCarryTheirCodes) {
  RegisterPhone("+86 13800000000", "pw-1");
  struct Case {
    Json body;
    int status;
    int error;
  };
  const std::vector<Case> cases = {
      {{{"loginType", "Phone"}, {"account", "+86 13900000000"}, {"password", "pw-1"}}, 400, 2},
      {{{"loginType", "Phone"}, {"account", "+86 13800000000"}, {"password", "pw-2"}}, 401, 10001},
      {{{"loginType", "Sms"}, {"credential", "{}"}}, 400, 10000},
      {{{"loginType", 11}, {"credential", "{}"}}, 400, 10000},
      {{{"loginType", "Guest"}, {"credential", "not json"}}, 400, 10000},
      {{{"loginType", "Guest"}, {"credential", R"({"guestId":""})"}}, 400, 10000},
      {{{"loginType", "Game4399"}, {"credential", R"({"name":"nobody"})"}}, 401, 10001},
  };
  for (const auto& c : cases) {
    const auto answer = Call("UserAuth/Login", c.body);
    EXPECT_EQ(answer.status, c.status) << c.body.dump();
    EXPECT_EQ(answer.Error(), c.error) << c.body.dump();
    EXPECT_TRUE(answer.body["msg"].is_string());
  }
  // Blanks and dashes in a number do not make another account; the password is the same.
  EXPECT_EQ(PasswordLogin(" +86 138-0000-0000 ", "pw-1").status, 200);
  EXPECT_EQ(Call("UserAuth/Password",
                 {{"loginType", 2}, {"account", "+86 13800000000"}, {"password", "pw-1"}})
                .status,
            200);
}

TEST_F(AccountServiceTest, ABanAndAPendingDeletionBarTheLogin) {
  const auto token = RegisterPhone("+86 13800000001", "pw");
  const auto id = PasswordLogin("+86 13800000001", "pw").body["user"]["id"].get<std::int64_t>();
  ASSERT_EQ(
      Call("sandbox/Accounts/Ban", {{"id", id}, {"seconds", 3600}, {"reason", "cheat"}}).status,
      200);
  auto banned = PasswordLogin("+86 13800000001", "pw");
  EXPECT_EQ(banned.Error(), 10004);
  EXPECT_EQ(banned.Detail("timeLeft"), "3600");
  EXPECT_EQ(banned.Detail("uid"), std::to_string(id));
  EXPECT_EQ(banned.Detail("reason"), "cheat");
  EXPECT_EQ(Call("UserProfile/GetUserProfile", Json::object(), token).Error(), 10004);
  *serverNow += 3'600'000;  // the ban runs out
  EXPECT_EQ(PasswordLogin("+86 13800000001", "pw").status, 200);

  // The deletion page asks with the page's session; every session ends.
  ASSERT_EQ(Call("sandbox/Accounts/Deactivate", Json::object(), token).status, 200);
  EXPECT_EQ(Call("UserProfile/GetUserProfile", Json::object(), token).Error(), 10001);
  const auto pending = PasswordLogin("+86 13800000001", "pw");
  EXPECT_EQ(pending.Error(), 10018);
  const auto cancel = pending.Detail("cancelDeactivationToken");
  EXPECT_FALSE(cancel.empty());
  EXPECT_EQ(Call("UserAuth/CancelDeactivationRequest", {{"deactivationToken", "nope"}}).Error(),
            10000);
  EXPECT_EQ(Call("UserAuth/CancelDeactivationRequest", {{"deactivationToken", cancel}}).status,
            200);
  EXPECT_EQ(PasswordLogin("+86 13800000001", "pw").status, 200);

  // Fifteen days after the request the account is gone.
  const auto again = PasswordLogin("+86 13800000001", "pw").body["session"]["token"];
  ASSERT_EQ(Call("sandbox/Accounts/Deactivate", Json::object(), again).status, 200);
  *serverNow += 15LL * 24 * 3600 * 1000;
  EXPECT_EQ(PasswordLogin("+86 13800000001", "pw").Error(), 2);
}

TEST_F(AccountServiceTest, CodesAreShownAsAPhoneShowsThemAndExpire) {
  const std::string phone = "+86 13800000002";
  EXPECT_EQ(Call("UserAuth/SendVerificationCode", {{"type", 2}, {"account", "a@b.c"}}).Error(), 1);
  EXPECT_EQ(Call("UserAuth/SendVerificationCode", {{"type", 0}, {"account", phone}}).Error(), 1);
  ASSERT_EQ(Call("UserAuth/SendVerificationCode", {{"type", 2}, {"account", phone}}).status, 200);
  const auto code = LastCode(phone);
  ASSERT_EQ(code.size(), 6u);
  const auto inbox = Call("sandbox/Accounts/Inbox", {{"account", phone}});
  EXPECT_EQ(inbox.body["messages"], Json::array({"[phone] code for " + phone + ": " + code}));
  EXPECT_EQ(Call("sandbox/Accounts/Inbox", {{"account", phone}}).body["messages"].size(), 0u);

  const auto wrong = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(
      Call("UserAuth/ValidateVerificationCode", {{"account", phone}, {"code", wrong}}).Error(), 1);
  // Checking a code does not use it up: the sign-up that follows needs it.
  EXPECT_EQ(Call("UserAuth/ValidateVerificationCode", {{"account", phone}, {"code", code}}).status,
            200);
  EXPECT_EQ(Call("UserAuth/RegisterByPhone",
                 {{"phone", phone}, {"password", "pw"}, {"verification_code", wrong}})
                .Error(),
            2);
  const auto registered = Call("UserAuth/RegisterByPhone",
                               {{"phone", phone}, {"password", "pw"}, {"verification_code", code}});
  EXPECT_EQ(registered.status, 200);
  EXPECT_TRUE(registered.body["isNewUser"].get<bool>());
  EXPECT_EQ(registered.body["user"]["phone"], phone);
  EXPECT_EQ(Call("UserAuth/RegisterByPhone",
                 {{"phone", phone}, {"password", "pw"}, {"verification_code", code}})
                .Error(),
            1);

  // Reset by phone: a code is needed, valid for ten minutes.
  EXPECT_EQ(Call("UserAuth/ResetPasswordByPhone",
                 {{"phone", "+86 13900000009"}, {"password", "new"}, {"code", code}})
                .Error(),
            1);
  Call("UserAuth/SendVerificationCode", {{"type", 2}, {"account", phone}});
  *serverNow += 10 * 60 * 1000;
  EXPECT_EQ(Call("UserAuth/ResetPasswordByPhone",
                 {{"phone", phone}, {"password", "new"}, {"code", LastCode(phone)}})
                .Error(),
            3);
  Call("UserAuth/SendVerificationCode", {{"type", 2}, {"account", phone}});
  EXPECT_EQ(Call("UserAuth/ResetPasswordByPhone",
                 {{"phone", phone}, {"password", "new"}, {"code", LastCode(phone)}})
                .status,
            200);
  EXPECT_EQ(PasswordLogin(phone, "pw").Error(), 10001);
  EXPECT_EQ(PasswordLogin(phone, "new").status, 200);
}

TEST_F(AccountServiceTest, EmailSignUpAndResetAreCompletedByTheirLinks) {
  const std::string email = "reed@marsh.test";
  EXPECT_EQ(Call("UserAuth/RegisterByEmail", {{"email", "reed"}, {"password", "pw"}}).Error(), 2);
  const auto token = RegisterEmail(email, "pw");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(
      Call("UserAuth/RegisterByEmail", {{"email", "Reed@Marsh.test"}, {"password", "x"}}).Error(),
      1);
  auto profile = Call("UserProfile/GetUserProfile", Json::object(), token);
  EXPECT_FALSE(profile.body["user"]["isEmailValidated"].get<bool>());
  const auto link = LastLink(email);
  ASSERT_FALSE(link.empty());
  EXPECT_EQ(http->GetAsync(link).Get().statusCode, 200);
  EXPECT_EQ(http->GetAsync(link).Get().statusCode, 404);  // used once
  profile = Call("UserProfile/GetUserProfile", Json::object(), token);
  EXPECT_TRUE(profile.body["user"]["isEmailValidated"].get<bool>());

  EXPECT_EQ(Call("UserAuth/ResetPasswordByEmail", {{"email", "no@marsh.test"}, {"password", "n"}})
                .Error(),
            1);
  ASSERT_EQ(Call("UserAuth/ResetPasswordByEmail", {{"email", email}, {"password", "new"}}).status,
            200);
  EXPECT_EQ(PasswordLogin(email, "pw", "Email").status, 200);  // not before the link
  EXPECT_EQ(http->GetAsync(LastLink(email)).Get().statusCode, 200);
  EXPECT_EQ(PasswordLogin(email, "pw", "Email").Error(), 10001);
  EXPECT_EQ(PasswordLogin(email, "new", "Email").status, 200);
}

TEST_F(AccountServiceTest, ProfileChangesCheckPasswordCodeAndOwner) {
  const auto token = RegisterEmail("heron@marsh.test", "pw");
  RegisterPhone("+86 13800000004", "other");
  const auto bind = [&](const std::string& phone, const std::string& password,
                        const std::string& code, const std::string& as) {
    return Call("UserProfile/UpdatePasswordAuthInfo",
                {{"updateInput", {{"phone", phone}}},
                 {"doubleCheck",
                  {{"password", password}, {"verificationBy", 0}, {"verificationCode", code}}}},
                as);
  };
  const std::string phone = "+86 13800000003";
  Call("UserAuth/SendVerificationCode", {{"type", 2}, {"account", phone}});
  const auto code = LastCode(phone);
  const auto wrong = code == "000000" ? "111111" : "000000";
  EXPECT_EQ(bind(phone, "pw", code, "").Error(), 10001);
  EXPECT_EQ(bind(phone, "", code, token).Error(), 2);
  EXPECT_EQ(bind(phone, "bad", code, token).Error(), 5);
  EXPECT_EQ(bind(phone, "pw", "", token).Error(), 1);
  EXPECT_EQ(bind(phone, "pw", wrong, token).Error(), 4);
  EXPECT_EQ(bind("+86 13800000004", "pw", code, token).Error(), 8);
  EXPECT_EQ(bind(phone, "pw", code, Guest().body["session"]["token"]).Error(), 3);
  const auto bound = bind(phone, "pw", code, token);
  ASSERT_EQ(bound.status, 200) << bound.body.dump();
  EXPECT_EQ(bound.body["user"]["phone"], phone);
  EXPECT_EQ(bound.body["session"]["token"], token);
  EXPECT_EQ(bind(phone, "pw", code, token).Error(), 7);
  EXPECT_EQ(PasswordLogin(phone, "pw").status, 200);  // the number now signs in too
}

TEST_F(AccountServiceTest, OutsideAccountsAreInspectedAndBoundOnce) {
  const auto first = Guest().body["session"]["token"].get<std::string>();
  const auto second = Guest().body["session"]["token"].get<std::string>();
  const Json google{{"token", "t"}, {"uid", "g-1"}, {"email", "g@gmail.test"}};
  EXPECT_EQ(Call("UserProfile/InspectWithGooglePlay", google, first).body, (Json{{"ok", true}}));
  EXPECT_EQ(Call("UserProfile/BindingWithGooglePlay", google, "").Error(), 2);
  EXPECT_EQ(Call("UserProfile/BindingWithGooglePlay", {{"token", "t"}}, first).Error(), 3);
  EXPECT_EQ(Call("UserProfile/BindingWithGooglePlay", google, first).body,
            (Json{{"openId", "g-1"}}));
  EXPECT_EQ(Call("UserProfile/InspectWithGooglePlay", google, second).body, (Json{{"ok", false}}));
  EXPECT_EQ(Call("UserProfile/BindingWithGooglePlay", google, second).Error(), 0);
  EXPECT_EQ(Call("UserProfile/GetUserProfile", Json::object(), first).body["user"]["googlePlay"],
            (Json{{"openId", "g-1"}}));

  const Json apple{{"identityToken", "sub-7"}};
  EXPECT_EQ(Call("UserProfile/BindingWithAppleId", apple, second).body, (Json{{"sub", "sub-7"}}));
  const auto generic =
      Call("UserProfile/Bind", {{"bindType", "Apple"}, {"credential", apple.dump()}}, first);
  EXPECT_EQ(generic.Error(), 0);
  EXPECT_EQ(
      Call("UserProfile/Inspect", {{"inspectType", "Apple"}, {"credential", apple.dump()}}, second)
          .body,
      (Json{{"ok", true}}));
  // A Google login finds the account that the binding joined.
  const auto signedIn = Call("UserAuth/GooglePlayLogin", google);
  EXPECT_EQ(signedIn.body["user"]["googlePlay"]["openId"], "g-1");
  EXPECT_FALSE(signedIn.body["isNewUser"].get<bool>());
}

TEST_F(AccountServiceTest, AChannelVouchesForItsUser) {
  const auto login = [&](const std::string& kind, const std::string& credential) {
    return Call("UserAuth/Login", {{"loginType", kind}, {"credential", credential}});
  };
  const auto first = login("Game4399", R"({"uid":"u-1","name":"Egret"})");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body["nativeUser"],
            (Json{{"type", "Game4399"}, {"id", "u-1"}, {"name", "Egret"}}));
  EXPECT_EQ(login("Game4399", R"({"UserId":"u-1"})").body["user"]["id"], first.body["user"]["id"]);
  EXPECT_NE(login("TapTap", R"({"uid":"u-1"})").body["user"]["id"], first.body["user"]["id"]);
  EXPECT_EQ(login("XiaoMi", "raw-channel-id").body["nativeUser"]["id"], "raw-channel-id");
  EXPECT_EQ(login("XiaoMi", "4399").body["nativeUser"]["id"], "4399");
  EXPECT_EQ(login("XiaoMi", R"("quoted")").body["nativeUser"]["id"], "quoted");
  EXPECT_EQ(login("XiaoMi", "[1]").Error(), 10000);
  const auto fusion = Call("UserAuth/GetFusionAuthToken", {{"platform", "android"}});
  EXPECT_EQ(fusion.body["body"]["success"], true);
  EXPECT_EQ(Call("UserAuth/GetFusionAuthToken", {{"packageName", "p"}}).Error(), 10000);
}

TEST_F(AccountServiceTest, AccountsAndSessionsSurviveARestartWithNoSecretInTheFile) {
  const auto token = RegisterPhone("+86 13800000005", "secret-pw");
  const auto guest = Guest();
  const auto guestToken = guest.body["session"]["token"].get<std::string>();
  Call("UserAuth/SendVerificationCode", {{"type", 2}, {"account", "+86 13800000006"}});
  const auto pendingCode = LastCode("+86 13800000006");

  Start();
  EXPECT_EQ(Call("UserProfile/GetUserProfile", Json::object(), token).body["user"]["phone"],
            "+86 13800000005");
  EXPECT_EQ(Call("UserProfile/GetUserProfile", Json::object(), guestToken).body["user"]["id"],
            guest.body["user"]["id"]);
  EXPECT_EQ(PasswordLogin("+86 13800000005", "secret-pw").status, 200);
  EXPECT_EQ(Call("UserAuth/ValidateVerificationCode",
                 {{"account", "+86 13800000006"}, {"code", pendingCode}})
                .status,
            200);

  const auto text = FileText();
  ASSERT_FALSE(text.empty());
  for (const auto& secret : {token, guestToken, std::string("secret-pw"), pendingCode}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  const auto perms = std::filesystem::status(data / "accounts.json").permissions();
  EXPECT_EQ(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);

  // Sessions run out after thirty days.
  *serverNow += 30LL * 24 * 3600 * 1000;
  EXPECT_EQ(Call("UserProfile/GetUserProfile", Json::object(), token).Error(), 10001);
}

TEST_F(AccountServiceTest, ADamagedStoreIsSetAsideAndTheServiceStartsEmpty) {
  const auto token = Guest().body["session"]["token"].get<std::string>();
  StopAll();
  std::ofstream(data / "accounts.json", std::ios::trunc) << "{\"accounts\": [";
  Start();
  EXPECT_TRUE(std::filesystem::exists(data / "accounts.json.damaged"));
  EXPECT_EQ(Call("UserProfile/GetUserProfile", Json::object(), token).Error(), 10001);
  EXPECT_EQ(Guest().status, 200);
}

}  // namespace
}  // namespace qm::sandbox
