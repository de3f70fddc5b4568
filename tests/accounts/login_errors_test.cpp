/*
 * Follows a refused login from the server's code to what the player sees. A refusal is turned into
 * a login failure by ToLoginFailure, and ShowUINotification picks a toast or dialog from its kind
 * and details. The first tests cover the mapping, the ban details and the gateway's error record;
 * those on the fixture record each user interface action as a string, so they can compare both
 * content and order.
 */
#include <gtest/gtest.h>

#include "accounts/account_ui_parents.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/gateway_exception.h"
#include "accounts/generic_login_result_extensions.h"
#include "accounts/localization.h"
#include "accounts/user_auth_extensions.h"
#include "accounts_fixture.h"

namespace Quillmarsh::Services::Accounts::testing {
namespace {

using Core::Errors::ErrorResponse;

// Builds the error of a status 400 reply. Empty details are left unset, so the code under test
// sees a reply without details and not one with an empty map.
ApiError Refusal(int code, std::map<std::string, std::string> details = {}) {
  ErrorResponse body;
  body.Error = code;
  body.Msg = "m";
  if (!details.empty()) body.Errordetails = details;
  return ApiError("Bad Request", 400, std::string(), std::nullopt, body);
}

TEST(LoginErrorMappingTest, ServerCodesBecomeLoginKinds) {
  qm::testing::TestRuntime runtime;
  Localize::Localization::Instance().Inject(std::make_shared<ConcreteLocalization>());
  // Neighbouring codes do not share a kind: 31 is a timeout between two network codes, and 10005
  // is unexpected right after the ban code 10004. A comparison by range would fail here.
  const std::vector<std::pair<int, LoginErrorCode>> table = {
      {0, LoginErrorCode::UserNotExists},
      {2, LoginErrorCode::UserNotExists},
      {1, LoginErrorCode::InvalidArgument},
      {3, LoginErrorCode::UnExpectError},
      {4, LoginErrorCode::ServiceUnavailable},
      {5, LoginErrorCode::CloseServices},
      {17, LoginErrorCode::UnExpectError},
      {-3, LoginErrorCode::UnExpectError},
      {30, LoginErrorCode::NetworkUnavailable},
      {32, LoginErrorCode::NetworkUnavailable},
      {31, LoginErrorCode::Timeout},
      {33, LoginErrorCode::UnExpectError},
      {10004, LoginErrorCode::PlayerHasBeenBanned},
      {10005, LoginErrorCode::UnExpectError},
      {10018, LoginErrorCode::AccountDeactivating},
      {100, LoginErrorCode::InternalError},
      {100015, LoginErrorCode::InternalError},
      {10002, LoginErrorCode::UnExpectError}};
  for (const auto& [code, kind] : table) {
    EXPECT_EQ(UserAuthExtensions::MapServerCode(code), kind) << code;
  }
  auto failure = UserAuthExtensions::ToLoginFailure(Refusal(100));
  EXPECT_EQ(failure.Description, "网络异常，请稍后尝试");
  failure = UserAuthExtensions::ToLoginFailure(Refusal(33));
  EXPECT_EQ(failure.Description, "未知错误");
  // The detail is present but empty, and it is still taken over the ban text.
  failure = UserAuthExtensions::ToLoginFailure(Refusal(10004, {{"localizedDetail", ""}}));
  EXPECT_EQ(failure.Description, "");
  // A kind without a text of its own gets the unknown-error text.
  EXPECT_EQ(LoginErrorCodeExtension::Localize(LoginErrorCode::Cancelled), "未知错误");
  EXPECT_EQ(LoginErrorCodeExtension::Localize(LoginErrorCode::PlayerHasBeenBanned),
            "您的账号已冻结了");
}

TEST(LoginErrorMappingTest, BanDetailsMarkTheUserButNeverRewriteAnotherAccount) {
  qm::testing::TestRuntime runtime;
  Sdk::User user;
  // The user has no id yet and the last argument is false, so uid 42 from the details becomes the
  // id along with the ban.
  UserAuthExtensions::HandleBanInfo(
      user, std::map<std::string, std::string>{{"timeLeft", "3600"}, {"uid", "42"}}, false);
  EXPECT_TRUE(user.Banned);
  EXPECT_EQ(user.RemainingBanTime, 3600);
  EXPECT_EQ(user.Id, 42);
  Sdk::User signedIn;
  signedIn.Id = 7;
  // The details name account 42 while account 7 is signed in: the ban is not this user's, so
  // neither the mark nor the id may change.
  UserAuthExtensions::HandleBanInfo(signedIn, std::map<std::string, std::string>{{"uid", "42"}},
                                    true);
  EXPECT_FALSE(signedIn.Banned);
  EXPECT_EQ(signedIn.Id, 7);
  // Without details the remaining time reads -1, which stays distinct from a ban with 0 seconds
  // left.
  UserAuthExtensions::HandleBanInfo(signedIn, std::nullopt, true);
  EXPECT_EQ(signedIn.RemainingBanTime, -1);
}

TEST(GatewayExceptionTest, ReadsItsRecordAndTryParseNeverThrows) {
  qm::testing::TestRuntime runtime;
  const auto read = GatewayException::FromJson(R"({"ok":false,"errorCode":10004,"message":"m"})");
  EXPECT_EQ(read.ErrorCode, GatewayErrorCode::PlayerHasBeenBanned);
  EXPECT_EQ(read.Message, "m");
  std::optional<GatewayException> parsed;
  // A text that does not parse gives false and leaves the output empty; the same variable is then
  // filled by a good one.
  EXPECT_FALSE(GatewayException::TryParse("not json", parsed));
  EXPECT_FALSE(parsed);
  EXPECT_TRUE(GatewayException::TryParse(R"({"ok":true})", parsed));
  EXPECT_TRUE(parsed && parsed->Ok);
}

// Each handler appends one line to shown, so a test can check the order in which toasts, dialogs
// and prefilled accounts appear. Of the dialogs, only the labelled kind keeps its action: calling
// confirm presses its first button.
class NotificationTest : public AccountsTest {
 protected:
  void SetUp() override {
    Boot();
    auto& actions = Utils::CommonUiUtil::Actions();
    actions.ShowMsgAction.Add([this](const auto&, const std::string& text, float seconds) {
      shown.push_back("toast " + text + " " + std::to_string(static_cast<int>(seconds)));
    });
    actions.ShowDialogAction.Add([this](const auto&, const std::string& title,
                                        const std::string& content, const auto&, const auto&,
                                        auto) { shown.push_back(title + "/" + content); });
    actions.ShowNewDialogAction.Add(
        [this](const auto&, const std::string& title, const std::string&,
               const Utils::CommonUiUtil::LabelledAction& ok, const auto&) {
          shown.push_back(title + "/" + ok.first);
          confirm = ok.second;
        });
    Utils::CloudSaveUiUtil::Actions().SetRegisteViewAccountAction.Add(
        [this](const std::string& account) { shown.push_back("prefill " + account); });
  }
  // Takes the same way as a real refusal, through ToLoginFailure, so the notices are tested on
  // what the mapping gives.
  static StateResult Failed(int code, std::map<std::string, std::string> details = {}) {
    auto failure = UserAuthExtensions::ToLoginFailure(Refusal(code, std::move(details)));
    return ErrItem<std::shared_ptr<Sdk::SdkState>, LoginFailure>(failure);
  }
  std::vector<std::string> shown;
  Utils::UiAction confirm;
};

TEST_F(NotificationTest, EachRefusalShowsItsOwnNotice) {
  using N = GenericLoginResultExtensions;
  EXPECT_EQ(N::ShowUINotification(OkState(nullptr), std::nullopt),
            std::make_pair(true, std::string("登录成功")));
  // Being banned shows a dialog and no toast, which is why only the returned flag is compared.
  EXPECT_EQ(N::ShowUINotification(Failed(10004, {{"reason", "x"}}), std::nullopt).first, false);
  // An empty detail adds nothing to the text: the plain failure notice is shown, without a colon.
  EXPECT_EQ(N::ShowUINotification(Failed(10001, {{"localizedDetail", ""}}), std::nullopt),
            std::make_pair(false, std::string("登录失败")));
  // Refused as unregistered, with the account known: a dialog appears and the sign-up view is
  // prefilled with the number. The next call has no account to prefill, so the same refusal
  // becomes a toast.
  N::ShowUINotification(Failed(2), std::string("+86 13800000000"));
  N::ShowUINotification(Failed(2), std::nullopt);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "toast 登录成功 4", "登录失败/检测到该账号有异常行为", "toast 登录失败 4",
                       "警告/该账号未注册，请注册后重新登录", "prefill +86 13800000000",
                       "toast 登录失败: 该账号未注册，请注册后重新登录 4"}));
}

TEST_F(NotificationTest, ReactivatingADeactivatingAccountSendsItsTokenAndDoesNotSignIn) {
  // The reply must be in place before confirm is called, since that call starts the request.
  Reply("/UserAuth/CancelDeactivationRequest", 200, "{}");
  GenericLoginResultExtensions::ShowUINotification(
      Failed(10018, {{"cancelDeactivationToken", "t"}}), std::nullopt);
  ASSERT_EQ(shown.back(), "警告/重新激活账号");
  ASSERT_TRUE(confirm);
  confirm();
  // Calling confirm returns nothing to wait on, so the test pumps until the toast shows that the
  // reply was handled.
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return shown.back() == "toast 您的账号已激活成功 4"; },
                                     std::chrono::seconds(10)));
  const auto sent = gateway->RequestsTo("/UserAuth/CancelDeactivationRequest");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"deactivationToken":"t"})");
  // Reactivation only withdraws the deactivation; the player still has to log in.
  EXPECT_FALSE(manager->HasLoggedIn());
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::testing
