#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "accounts/clients/user_auth_client.h"
#include "accounts/clients/user_profile_client.h"
#include "platform/engine/device_port.h"
#include "platform/http/http_client.h"
#include "platform/json/binder.h"
#include "support/task_failures.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace Quillmarsh::Services::UserAuthService {
namespace {

using Exception = Clients::ApiException<Clients::ErrorResponse>;

class AccountClientsTest : public ::testing::Test {
 protected:
  std::shared_ptr<qm::http::HttpClient> SharedClient() {
    qm::http::HttpClientOptions options;
    options.caFile = server.CaFile();
    options.baseAddress = server.Url() + "/";
    options.timeout = std::chrono::seconds(10);
    return qm::http::HttpClient::Create(std::move(options));
  }
  void SetOffline() {
    static_cast<qm::engine::DesktopDevicePort&>(qm::engine::DevicePort::Current())
        .SetReachability(qm::engine::NetworkReachability::NotReachable);
  }
  void Reply(const std::string& path, int status, std::string body,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    server.Reply("*", path, status, std::move(body), "application/json", std::move(headers));
  }
  bool WaitForLog(const std::string& fragment) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!runtime.Logged(fragment)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  qm::testing::TestRuntime runtime;
  qm::testing::TestServer server;
  std::shared_ptr<qm::http::HttpClient> http = SharedClient();
  std::shared_ptr<UserAuthClient> auth =
      std::make_shared<UserAuthClient>(server.Url() + "//", http);
  std::shared_ptr<UserProfileClient> profile = std::make_shared<UserProfileClient>("", http);
};

TEST(AccountRecordsTest, RequestsAreWrittenWithTheirKeysRulesAndEnumerationForms) {
  qm::json::Options options;
  LoginArgs guest;
  guest.LoginType = UniversalSdkType::Guest;
  guest.Credential = R"({"UniqueId":"d"})";
  EXPECT_EQ(qm::json::Write(guest, options),
            R"({"loginType":"Guest","credential":"{\"UniqueId\":\"d\"}"})");
  PasswordLogin password;
  password.LoginType = LoginType::Email;
  EXPECT_EQ(qm::json::Write(password, options), R"({"loginType":3})");
  SendVerificationCodeArgs code;
  code.Type = VerificationKind::Phone;
  code.Account = "+86 13800000000";
  EXPECT_EQ(qm::json::Write(code, options), R"({"type":2,"account":"+86 13800000000"})");
  EXPECT_EQ(
      qm::json::Write(GetUserProfileWhereInput{.GrantTypes = std::vector{UniversalSdkType::Phone,
                                                                         UniversalSdkType::Email}},
                      options),
      R"({"grantTypes":["Phone","Email"]})");
  EXPECT_EQ(qm::json::Write(GetUserProfileWhereInput{}, options), "{}");
  EditUserProfileArgs edit;
  edit.UpdateInput.emplace().Phone = "+86 1";
  edit.DoubleCheck.emplace().Password = "pw";
  edit.DoubleCheck->VerificationCode = "123456";
  EXPECT_EQ(qm::json::Write(edit, options),
            R"({"updateInput":{"phone":"+86 1"},"doubleCheck":{"password":"pw",)"
            R"("verificationBy":0,"verificationCode":"123456"}})");
  RegisterByPhoneArgs phone;
  phone.Phone = "p";
  phone.Verification_code = "1";
  EXPECT_EQ(qm::json::Write(phone, options), R"({"phone":"p","verification_code":"1"})");
  EXPECT_EQ(qm::json::Write(UserProfile{}, options),
            R"({"appleGameCenter":{},"id":0,"createdAt":0,"deactivatedAt":0,)"
            R"("isEmailValidated":false})");
  GetFusionAuthTokenArgs fusion;
  fusion.PackageName = "p";
  EXPECT_THROW(qm::json::Write(fusion, options), qm::json::Error);
}

TEST(AccountRecordsTest, RepliesReadNumbersFromTextKindsInAnyCaseAndRefuseNulls) {
  qm::json::Options options;
  auto reply = qm::json::Read<LoginReply>(
      R"({"session":{"uid":"5","token":"t","expire":"99"},"user":{"ID":"123","appleGameCenter":null},)"
      R"("nativeUser":{"type":"taptap","id":"n"},"player":{"id":7,"betaAccess":true},"x":1})",
      options);
  ASSERT_TRUE(reply.Session && reply.User && reply.NativeUser && reply.Player);
  EXPECT_EQ(reply.Session->Uid, 5);
  EXPECT_EQ(reply.Session->Expire, 99);
  EXPECT_EQ(reply.User->Id, 123);
  EXPECT_EQ(reply.NativeUser->Type, UniversalSdkType::TapTap);
  EXPECT_TRUE(reply.Player->BetaAccess);
  EXPECT_FALSE(reply.IsNewUser);
  EXPECT_FALSE(qm::json::Read<LoginReply>(R"({"user":null})", options).User);
  EXPECT_THROW(qm::json::Read<LoginReply>(R"({"isNewUser":null})", options), qm::json::Error);
  EXPECT_THROW(qm::json::Read<LoginReply>(R"({"nativeUser":{"type":"nobody"}})", options),
               qm::json::Error);
  EXPECT_THROW(qm::json::Read<LoginReply>(R"({"user":{"id":"12x"}})", options), qm::json::Error);
}

TEST_F(AccountClientsTest, LoginPostsItsRecordAndReadsTheReply) {
  Reply("/UserAuth/Login", 200,
        R"({"session":{"uid":1,"token":"tok","expire":2},"user":{"id":"123"},"isNewUser":true})");
  LoginArgs args;
  args.LoginType = UniversalSdkType::Guest;
  args.Credential = "c";
  auto reply = auth->LoginAsync(args).Get();
  EXPECT_EQ(reply.User->Id, 123);
  EXPECT_TRUE(reply.IsNewUser);
  const auto request = server.Requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/UserAuth/Login");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(request.Header("Accept"), "application/json");
  EXPECT_EQ(request.Header("Accept-Encoding"), "gzip");
  EXPECT_EQ(request.body, R"({"loginType":"Guest","credential":"c"})");
  EXPECT_TRUE(runtime.Logged("[UserAuthClient] received response: OK"));
}

TEST_F(AccountClientsTest, VoidOperationsIgnoreTheBodyAndReplyOperationsNeedOne) {
  Reply("/UserAuth/RegisterByEmail", 200, "not json");
  Reply("/UserAuth/ValidateVerificationCode", 200, "");
  Reply("/UserAuth/RegisterByPhone", 200, "");
  auth->RegisterByEmailAsync({.Email = "a@b.c", .Password = "p"}).Get();
  auth->ValidateVerificationCodeAsync({.Account = "a", .Code = "1"}).Get();
  auto failure = qm::testing::FailureAs<Exception>(auth->RegisterByPhoneAsync({}));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(std::string(failure->what()).starts_with("Response was null which was not expected."))
      << failure->what();
  EXPECT_EQ(failure->StatusCode(), 200);
  EXPECT_EQ(server.Requests().at(0).Header("Accept"), "application/json");
}

TEST_F(AccountClientsTest, StatusesAndMalformedRepliesEndInTheirCodes) {
  struct Case {
    int status;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string message;
    int code;
  };
  const std::vector<Case> cases = {
      {400, R"({"error":10004,"msg":"banned"})", {{"x-trace-id", "tr"}}, "Bad Request", 10004},
      {401, R"({"error":10001})", {}, "Unauthorized", 10001},
      {500, "boom", {}, "Server Error", 100},
      {204, "", {}, "The HTTP status code of the response was not expected (204).", 100},
      {429,
       "",
       {{"Retry-After", "3"}},
       "The HTTP status code of the response was not expected (429).",
       33},
      {200,
       R"({"isNewUser":null})",
       {},
       "Could not deserialize the response body stream as "
       "Quillmarsh.Services.UserAuthService.LoginReply.",
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Reply("/UserProfile/GetUserProfile", c.status, c.body, c.headers);
    auto failure = qm::testing::FailureAs<Exception>(profile->GetUserProfileAsync({}));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(std::string(failure->what()).starts_with(c.message)) << failure->what();
    EXPECT_EQ(failure->StatusCode(), c.status);
    EXPECT_EQ(failure->Result().Error, c.code);
  }
  Reply("/UserProfile/GetUserProfile", 400, R"({"error":10004})", {{"x-trace-id", "tr"}});
  auto failure = qm::testing::FailureAs<Exception>(profile->GetUserProfileAsync({}));
  ASSERT_TRUE(failure && failure->Result().Errordetails);
  EXPECT_EQ(failure->Result().Errordetails->at("TraceId"), "tr");
}

TEST_F(AccountClientsTest, OfflineTheTwoClientsFailDifferentlyAndSendNothing) {
  SetOffline();
  auto authFailure = qm::testing::FailureAs<Exception>(auth->LoginAsync({}));
  ASSERT_TRUE(authFailure);
  EXPECT_EQ(authFailure->StatusCode(), 400);
  EXPECT_TRUE(std::string(authFailure->what()).starts_with("Bad Request")) << authFailure->what();
  EXPECT_EQ(authFailure->Result().Error, 10005);
  EXPECT_EQ(authFailure->Result().Msg, "Network unavailable");
  for (auto failure : {qm::testing::FailureAs<Exception>(profile->LogoutAsync()),
                       qm::testing::FailureAs<Exception>(profile->GetUserProfileAsync({}))}) {
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->StatusCode(), -100);
    EXPECT_EQ(failure->Result().Error, 30);
  }
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(AccountClientsTest, LogoutSendsAnEmptyBodyWithACharsetAndNeedsAnObjectBack) {
  Reply("/UserProfile/Logout", 200, "{}");
  profile->LogoutAsync().Get();
  const auto request = server.Requests().at(0);
  EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_TRUE(request.body.empty());
  Reply("/UserProfile/Logout", 200, "null");
  EXPECT_TRUE(qm::testing::FailureAs<Exception>(profile->LogoutAsync()));
}

TEST_F(AccountClientsTest, ProfileOperationsReadTheirOwnRecords) {
  Reply("/UserProfile/BindingWithGooglePlay", 200, R"({"openId":"g1"})");
  Reply("/UserProfile/Bind", 200, R"({"openId":"g1"})");
  EXPECT_EQ(profile->BindingWithGooglePlayAsync({}).Get().OpenId, "g1");
  BindArgs bind;
  bind.BindType = UniversalSdkType::GooglePlay;
  auto bound = profile->BindAsync(bind).Get();
  EXPECT_EQ(bound.Id, 0);
  EXPECT_EQ(server.Requests().at(1).body, R"({"bindType":"GooglePlay"})");
  Reply("/UserAuth/GooglePlay", 200, "{}");
  Reply("/UserAuth/GooglePlayLogin", 200, R"({"isNewUser":true})");
  EXPECT_FALSE(auth->GooglePlayAsync({}).Get().IsNewUser);
  EXPECT_TRUE(auth->GooglePlayLoginAsync({}).Get().IsNewUser);
}

TEST_F(AccountClientsTest, AStalledBodyEndsAsATimeOut) {
  server.StallBody("/UserProfile/GetUserProfile", R"({"isNewUser":)", "true}");
  auto task = profile->GetUserProfileAsync({});
  ASSERT_TRUE(WaitForLog("[UserAuthClient] received response"));
  runtime.Clock().Advance(std::chrono::seconds(10));
  auto failure = qm::testing::FailureAs<Exception>(task);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->StatusCode(), -1);
  EXPECT_EQ(failure->Result().Error, 31);
  server.Release();
}

}  // namespace
}  // namespace Quillmarsh::Services::UserAuthService
