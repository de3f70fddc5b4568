/*
 * Drives password accounts from the controller down to the requests that reach the sandbox
 * gateway: codes, sign-up, login, reset, account change and phone binding. The fixture starts an
 * SDK with a Password grant and records toasts, dialogs, countdowns and result events, so a test
 * can press a dialog's button and see what the game is told. Clicks are limited and the login
 * status lasts between calls, so tests must request a code before using it, sign up before logging
 * in, and advance the clock past a limit. Where a particular refusal matters, the gateway's reply
 * is overridden.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>

#include "accounts/account_sdk.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_ui_parents.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts_fixture.h"
#include "support/service_fixture.h"

namespace Quillmarsh::Services::Accounts::testing {
namespace {

using C = AccountSdkController;
using Sdk::SdkEvents;

constexpr const char* kPhone = "+86 13800000000";
constexpr const char* kPassword = "reedBed42";

class PasswordAccountsTest : public AccountsTest {
 protected:
  // Builds a core whose distribution allows login and sign-up by password, then points the
  // inherited manager at this SDK's state, which the tests read.
  PasswordAccountsTest() {
    core = MakeCore(WithGrants(
        R"([{"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 2}}])"));
    sdk = AccountSdk::Bootstrap({core, core->GameConfig()});
    manager = sdk->StateManager;
    auto& actions = Utils::CommonUiUtil::Actions();
    actions.ShowMsgAction.Add(
        [this](const auto&, const std::string& text, float) { toasts.push_back(text); });
    // Both kinds of dialog store their two actions in the same fields, so a newer dialog replaces
    // the buttons of the one before.
    actions.ShowNewDialogAction.Add([this](const auto&, const std::string&,
                                           const std::string& content,
                                           const Utils::CommonUiUtil::LabelledAction& ok,
                                           const Utils::CommonUiUtil::LabelledAction& cancel) {
      dialogs.push_back(content);
      confirm = ok.second;
      cancel_ = cancel.second;
    });
    actions.ShowDialogAction.Add([this](const auto&, const std::string&, const std::string& content,
                                        const Utils::UiAction& ok, const Utils::UiAction& cancel,
                                        auto) {
      dialogs.push_back(content);
      confirm = ok;
      cancel_ = cancel;
    });
    actions.WaitSmsTextAction.Add([this](float seconds) { countdowns.push_back(seconds); });
    // std::to_string writes the renew flag as a number, hence "ok renew=1" in the expectations.
    SdkEvents::All().SignUpResultAction.Add([this](const Sdk::AccountResult& r) {
      signUps.push_back(r->IsOk() ? "ok renew=" + std::to_string(r->Data().IsRenew)
                                  : "err " + r->Error().Error.ErrMsg);
    });
    // A failure is recorded with its code, which tells a refusal made by the client, with code 0
    // as in "err 0 FrequentClick", from one sent by the server, as in "err 10001".
    SdkEvents::All().LoginResultAction.Add([this](const Sdk::AccountResult& r) {
      logins.push_back(r->IsOk() ? "ok"
                                 : "err " + std::to_string(r->Error().Error.ErrCode) + " " +
                                       r->Error().Error.ErrMsg);
    });
  }
  // The SDK goes first: a derived destructor runs before the base's members are destroyed, so the
  // runtime and the gateway still exist while it shuts down.
  ~PasswordAccountsTest() override { sdk.reset(); }

  ResultPair Run(qm::Task<ResultPair> task) {
    Await(task);
    return task.Get();
  }
  // The code the sandbox sent to `account`: the last six digits of the newest message in its
  // inbox, as its phone shows it.
  std::string CodeSentTo(const std::string& account) {
    // Asks through the SDK's own HTTP client, so the inbox request also reaches the gateway. A
    // reply without a body is read as an empty object and gives no messages.
    auto http = core->Client()->Client->AsHttpClient();
    auto reply = http->PostAsync(gateway->BaseUrl() + "/sandbox/Accounts/Inbox",
                                 nlohmann::json{{"account", account}}.dump(), "application/json")
                     .Get();
    const auto messages =
        nlohmann::json::parse(reply.body.value_or("{}")).value("messages", nlohmann::json::array());
    if (messages.empty()) return "";
    const auto text =
        messages.back().is_string() ? messages.back().get<std::string>() : messages.back().dump();
    std::string digits;
    // Every other character empties the run, so what remains are the digits the text ends with:
    // "code 123456" leaves "123456". The cast matters for UTF-8 text, whose bytes may be negative
    // as char, which isdigit does not accept.
    for (char c : text)
      digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + c : "";
    // A shorter run is returned as it is, so a wrong message shows up as a wrong length in the
    // caller.
    return digits.size() >= 6 ? digits.substr(digits.size() - 6) : digits;
  }
  // Sending waits for the player's answer to a dialog, which is open by the time SendSmsCode
  // returns. Confirm must therefore be called before Run; the other way round, Run would wait for
  // an answer nobody gives.
  ResultPair SendCode(const std::string& phone) {
    auto task = C::SendSmsCode(phone);
    EXPECT_TRUE(confirm);
    if (confirm) confirm();
    return Run(std::move(task));
  }
  // Returns nothing because an ASSERT leaves its function with a plain return. The code has to be
  // requested first, since the sandbox checks it, and the account ends up registered but signed
  // out.
  void SignUp() {
    ASSERT_TRUE(SendCode(kPhone).first);
    ASSERT_TRUE(Run(C::PhoneRegiste(kPhone, CodeSentTo(kPhone), kPassword, kPassword)).first);
  }
  void SignUpAndIn() {
    SignUp();
    ASSERT_TRUE(Run(C::EmailOrPhoneLogin(kPhone, kPassword)).first);
  }
  static std::string ErrorBody(int code) {
    return R"({"error":)" + std::to_string(code) + R"(,"msg":"refused"})";
  }

  std::shared_ptr<AccountSdk> sdk;
  std::vector<std::string> toasts, dialogs, signUps, logins;
  std::vector<float> countdowns;
  // The buttons of the newest dialog; they are empty until one has opened.
  Utils::UiAction confirm, cancel_;
};

TEST_F(PasswordAccountsTest, APhoneSignsUpWithTheCodeItWasSentAndStaysSignedOut) {
  auto task = C::SendSmsCode(kPhone);
  EXPECT_EQ(dialogs.back(), std::string("我们将发送验证码短信到这个号码  ") + kPhone);
  // With the dialog still open, nothing has been sent.
  EXPECT_TRUE(gateway->RequestsTo("/UserAuth/SendVerificationCode").empty());
  confirm();
  EXPECT_EQ(Run(std::move(task)), std::make_pair(true, std::string("验证码已发送")));
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/SendVerificationCode").at(0).body,
            R"({"type":2,"account":"+86 13800000000"})");
  EXPECT_EQ(countdowns, (std::vector<float>{60}));

  // Another code within the minute, even by e-mail, is refused and sends nothing.
  EXPECT_EQ(Run(C::SendEmailCode("a@b.cn")).second, "操作频繁，请稍后重试");
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/SendVerificationCode").size(), 1u);

  const auto code = CodeSentTo(kPhone);
  ASSERT_EQ(code.size(), 6u);
  auto result = Run(C::PhoneRegiste(kPhone, code, kPassword, kPassword));
  EXPECT_EQ(result, std::make_pair(true, std::string("注册成功")));
  EXPECT_EQ(signUps, (std::vector<std::string>{"ok renew=1"}));
  EXPECT_EQ(manager->State->Status, Sdk::LoginStatus::RegisteSuccess);
  EXPECT_FALSE(manager->HasLoggedIn());
  // A sign-up sets a status of its own but no bearer token: the player has to log in separately.
  EXPECT_EQ(Bearer().value_or(""), "");
  const auto body =
      nlohmann::json::parse(gateway->RequestsTo("/UserAuth/RegisterByPhone").at(0).body);
  EXPECT_EQ(body["verification_code"], code);
}

TEST_F(PasswordAccountsTest, CancellingTheCodeDialogSendsNothingAndRecordsNoClick) {
  auto task = C::SendSmsCode(kPhone);
  cancel_();
  EXPECT_EQ(Run(std::move(task)).second, "取消发送");
  // Only one code may be sent a minute, so this succeeds at once only because the cancelled
  // attempt did not count.
  EXPECT_TRUE(SendCode(kPhone).first);
}

TEST_F(PasswordAccountsTest, PasswordLoginSignsInAndWrongPasswordsClearTheSavedPair) {
  SignUp();
  // The blanks around the password do not count: login succeeds although the account was
  // registered without them. This is also the first login click of the window.
  auto ok = Run(C::EmailOrPhoneLogin(kPhone, std::string(" ") + kPassword + " "));
  EXPECT_TRUE(ok.first) << ok.second;
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(manager->State->View.LastLoginAccount, kPhone);
  EXPECT_EQ(logins, (std::vector<std::string>{"ok"}));
  C::LogoutAll();
  EXPECT_FALSE(manager->HasLoggedIn());

  // Put in by hand so that the refused login has a saved account to clear.
  core->Cache()->SetLastLoginSuccessAccount(kPhone);
  logins.clear();
  // The second click in the window still passes the limiter and reaches the server, which refuses
  // it with 10001.
  auto wrong = Run(C::EmailOrPhoneLogin(kPhone, "notMine99"));
  EXPECT_FALSE(wrong.first);
  EXPECT_EQ(logins, (std::vector<std::string>{"err 10001 账号或密码错误"}));
  EXPECT_EQ(core->Cache()->LastLoginSuccessAccount(), "");

  // The third click within 5 s is refused without a request.
  const auto sent = gateway->RequestsTo("/UserAuth/Login").size();
  auto frozen = Run(C::EmailOrPhoneLogin(kPhone, kPassword));
  EXPECT_EQ(frozen.second, "操作频繁，请稍后重试");
  EXPECT_EQ(logins.back(), "err 0 FrequentClick");
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/Login").size(), sent);
}

TEST_F(PasswordAccountsTest, InputChecksRefuseBeforeAnyRequest) {
  std::string text;
  // Login accepts 6 to 32 characters: 5 and 33 fail. A space inside is accepted here, unlike in
  // the sign-up rules, but blanks alone are not.
  for (const auto& [password, valid] :
       std::vector<std::pair<std::string, bool>>{{"12345", false},
                                                 {"123456", true},
                                                 {std::string(32, 'a'), true},
                                                 {std::string(33, 'a'), false},
                                                 {"   ", false},
                                                 {"ab cdef", true}}) {
    EXPECT_EQ(C::CheckLoginPasswordValid(password, text), valid) << password;
  }
  C::CheckLoginPasswordValid("   ", text);
  EXPECT_EQ(text, "密码格式错误，请确保密码中不含空格");

  // Both inputs are wrong. The player reads only the password's text, while the event for the game
  // names both.
  auto both = Run(C::EmailOrPhoneLogin("nobody", "1"));
  EXPECT_EQ(both.second, "密码长度过短，至少需要6位");
  EXPECT_EQ(logins.back(), "err 0 InvalidAccount&Password");
  // An address where a number belongs is refused with a text and no sign-up event. The differing
  // passwords further down do raise one.
  EXPECT_EQ(Run(C::PhoneRegiste("a@b.cn", "123456", kPassword, kPassword)).second,
            "手机号格式不正确，请输入正确的手机号格式");
  EXPECT_TRUE(signUps.empty());
  EXPECT_EQ(Run(C::BaseRegeiste(kPhone, "1", "a", "b")).second, "两次输入密码不一致，请检查密码");
  EXPECT_EQ(signUps.back(), "err PasswordDifferent");
  // Holds for the whole test: none of the refusals above reached the gateway.
  EXPECT_TRUE(gateway->Requests().empty());
  // The error arrives in the task; the call itself does not throw.
  EXPECT_TRUE(C::ChannelUidRegiste().IsFaulted());
}

TEST_F(PasswordAccountsTest, AFailedSignUpPutsTheStatusBackAndNeverLeavesASignedInState) {
  // No code was ever sent to this number, so the server refuses it, and the status must return to
  // where it was before the attempt.
  auto failed = Run(C::PhoneRegiste(kPhone, "000000", kPassword, kPassword));
  EXPECT_FALSE(failed.first);
  EXPECT_EQ(manager->State->Status, Sdk::LoginStatus::UnLogin);
  SignUp();
  ASSERT_TRUE(Run(C::EmailOrPhoneLogin(kPhone, kPassword)).first);
  // The result is ignored on purpose: what counts is that the earlier login is still in place
  // afterwards.
  Run(C::EmailRegiste("other@b.cn", "", kPassword, kPassword));
  EXPECT_EQ(manager->State->Status, Sdk::LoginStatus::LoggedIn);
}

// A player signed in, started a sign-up or a phone binding, and signed out before its reply: the
// reply is dropped, the task ends as cancelled, and the player stays signed out.
TEST_F(PasswordAccountsTest, ARequestAnsweredAfterASignOutLeavesTheSignedOutStateAlone) {
  SignUpAndIn();
  // The sign-ups' failing replies wait for the test, which acts while they are on their way.
  const auto holdSignUps = [&] {
    // Both paths wait on the same gate, and each handler holds its own copy of opened. Until
    // Release the request counts as sent but unanswered.
    auto gate = std::make_unique<qm::testing::ReplyGate>();
    for (const char* path : {"/UserAuth/RegisterByPhone", "/UserAuth/RegisterByEmail"}) {
      gateway->Override("*", path, [opened = gate->opened](const qm::sandbox::GatewayRequest&) {
        opened.wait();
        return qm::sandbox::GatewayReply::Json(ErrorBody(1), 400);
      });
    }
    return gate;
  };
  auto& service = C::Service();
  // The code 123456 was not sent to anyone; the outcome comes from the held reply and not from the
  // code.
  const std::function<qm::Task<ResultPair>()> signUps[] = {
      [&] { return service.RegisterByPhone("+86 13900000000", "123456", kPassword); },
      [&] { return service.RegisterByEmail("other@b.cn", kPassword); },
  };
  for (std::size_t i = 0; i < std::size(signUps); ++i) {
    SCOPED_TRACE(i);
    // The first pass uses the login made at the start. The sign-out in each pass ends it, so later
    // passes log in again.
    if (i > 0) {
      runtime.Clock().Advance(std::chrono::seconds(10));  // past the login's click limit
      ASSERT_TRUE(Run(C::EmailOrPhoneLogin(kPhone, kPassword)).first);
    }
    auto gate = holdSignUps();
    auto signUp = signUps[i]();
    C::LogoutAll();  // before the reply is handled
    // Released only after the sign-out. In the other order the reply could be handled while still
    // signed in, and the test would prove nothing.
    gate->Release();
    Await(signUp);
    EXPECT_TRUE(signUp.IsCanceled());
    EXPECT_EQ(manager->State->Status, Sdk::LoginStatus::UnLogin);
    EXPECT_FALSE(manager->HasLoggedIn());
  }
  // A failure still puts back its own move while nothing else moved the status.
  auto gate = holdSignUps();
  auto failed = service.RegisterByEmail("other@b.cn", kPassword);
  // While the reply is held the sign-up has moved the status itself; the failure may take back
  // that move, as nothing else has changed the status since.
  EXPECT_EQ(manager->State->Status, Sdk::LoginStatus::Registing);
  gate->Release();
  Run(std::move(failed));
  EXPECT_EQ(manager->State->Status, Sdk::LoginStatus::UnLogin);

  // A phone bound by a reply that comes after the sign-out goes to nobody.
  runtime.Clock().Advance(std::chrono::seconds(10));
  ASSERT_TRUE(Run(C::EmailOrPhoneLogin(kPhone, kPassword)).first);
  // Keeps the signed-in user reachable after the sign-out puts another in its place, so both can
  // be checked: the new one must have no phone, the old one its first number.
  const auto before = manager->State->User;
  // A success that carries another number: if it were applied, "+86 139" would appear on one of
  // the two users.
  Reply("/UserProfile/UpdatePasswordAuthInfo", 200, R"({"user":{"id":1,"phone":"+86 139"}})");
  auto bind = service.EmailAccountBindPhone("+86 139", kPassword, "123456", false);
  C::LogoutAll();
  Await(bind);
  EXPECT_TRUE(bind.IsCanceled());
  EXPECT_EQ(manager->State->User->Phone, std::nullopt);
  EXPECT_EQ(before->Phone, kPhone);  // as it was
}

// What each request's error codes tell the player; a code a table does not know, and a failure
// without a code, give the operation's own failure text with the unknown-error text.
TEST_F(PasswordAccountsTest, EachOperationTellsThePlayerWhatItsErrorCodeMeans) {
  SignUpAndIn();
  auto& service = C::Service();
  using Start = std::function<qm::Task<ResultPair>()>;
  // The table refers to these starters without copying them, so they must live as long as it does.
  // Each one begins a fresh request when called.
  const Start email = [&] { return service.RegisterByEmail("other@b.cn", kPassword); };
  const Start phone = [&] { return service.RegisterByPhone(kPhone, "123456", kPassword); };
  const Start resetByEmail = [&] { return service.ResetPasswordByEmail("a@b.cn", kPassword); };
  const Start resetByPhone = [&] {
    return service.ResetPasswordByPhone(kPhone, kPassword, "123456");
  };
  const Start bind = [&] {
    return service.EmailAccountBindPhone("+86 13900000000", kPassword, "123456", false);
  };
  const Start toPhone = [&] {
    return service.BaseChangeAccount("+86 13900000000", kPassword, "123456");
  };
  const Start toEmail = [&] { return service.BaseChangeAccount("new@b.cn", kPassword, "123456"); };
  struct Case {
    const char* path;
    const Start& start;
    int status;
    int code;  // the reply's "error"; ignored for a status that carries none
    std::string text;
  };
  const std::string unknown = "未知错误";
  // The same code means different things to different operations: 1 is "already registered" for an
  // e-mail sign-up and "not registered" for a reset. Binding and changing an account even share a
  // path, and for a change the form of the new account decides: code 8 speaks of the phone for a
  // number and of the mailbox for an address.
  const Case cases[] = {
      {"/UserAuth/RegisterByEmail", email, 400, 1, "该账号已经被注册了"},
      {"/UserAuth/RegisterByEmail", email, 400, 3, "无法连接到服务器，请稍后重试"},
      {"/UserAuth/RegisterByEmail", email, 400, 99, "注册失败:" + unknown},
      {"/UserAuth/RegisterByPhone", phone, 400, 2, "验证码错误，请重新获取验证码"},
      {"/UserAuth/RegisterByPhone", phone, 400, 3, "无法连接到服务器，请稍后重试"},
      {"/UserAuth/RegisterByPhone", phone, 400, 99, "注册失败:" + unknown},
      {"/UserAuth/ResetPasswordByEmail", resetByEmail, 400, 1, "该账号未注册，请注册后重试"},
      {"/UserAuth/ResetPasswordByEmail", resetByEmail, 400, 2,
       "重置密码失败：系统邮件无法送达到该邮箱，请联系客服人员"},
      {"/UserAuth/ResetPasswordByEmail", resetByEmail, 400, 99, "重置密码失败:" + unknown},
      {"/UserAuth/ResetPasswordByPhone", resetByPhone, 400, 2, "手机重置密码失败"},
      {"/UserAuth/ResetPasswordByPhone", resetByPhone, 400, 3, "重置密码失败：验证码错误"},
      {"/UserAuth/ResetPasswordByPhone", resetByPhone, 400, 99, "重置密码失败:" + unknown},
      {"/UserProfile/UpdatePasswordAuthInfo", bind, 400, 1, "绑定手机号失败:缺少验证码"},
      {"/UserProfile/UpdatePasswordAuthInfo", bind, 400, 4, "验证码错误，请重新获取验证码"},
      {"/UserProfile/UpdatePasswordAuthInfo", bind, 400, 5, "绑定手机号失败:账号或密码错误"},
      {"/UserProfile/UpdatePasswordAuthInfo", bind, 400, 8, "该手机号被占用，请更换手机号"},
      {"/UserProfile/UpdatePasswordAuthInfo", bind, 400, 99, "绑定手机号失败:" + unknown},
      {"/UserProfile/UpdatePasswordAuthInfo", bind, 503, 0, "绑定手机号失败:" + unknown},
      {"/UserProfile/UpdatePasswordAuthInfo", toPhone, 400, 5, "密码错误"},
      {"/UserProfile/UpdatePasswordAuthInfo", toPhone, 400, 8, "该手机号被占用，请更换手机号"},
      {"/UserProfile/UpdatePasswordAuthInfo", toEmail, 400, 8, "该邮箱被占用，请更换邮箱"},
      {"/UserProfile/UpdatePasswordAuthInfo", toEmail, 400, 99, "修改账户失败:" + unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status) + " " +
                 std::to_string(c.code));
    // Replaces the reply for this path on each pass. A status other than 400 gets an empty object,
    // so the 503 case has no code to look up and ends in the unknown-error text.
    Reply(c.path, c.status, c.status == 400 ? ErrorBody(c.code) : "{}");
    EXPECT_EQ(Run(c.start()), std::make_pair(false, c.text));
  }
  // None of the failures may cost the player the login.
  EXPECT_TRUE(manager->HasLoggedIn());
}

// An e-mail account that must have a phone and has none: the login's event waits for the
// player's answer to the reminder, whether they go to bind a phone or put it off.
TEST_F(PasswordAccountsTest, AnEmailLoginWithoutTheRequiredPhoneRemindsBeforeTellingTheGame) {
  // The phone profile is marked as required before the login, which is what makes an account
  // without a phone get the reminder.
  auto profiles = ZaraDuz::Util::Ref<ZaraDuz::Config::Profiles>::Make();
  profiles->Phone = ZaraDuz::Util::Ref<ZaraDuz::Config::ProfileField>::Make();
  profiles->Phone->Required = true;
  manager->Config->Distro->Profiles = profiles;
  std::function<void()> bindPhoneDone;
  // Stands in for the binding view: it keeps the callback, so the test decides when the binding is
  // finished.
  Utils::CloudSaveUiUtil::Actions().OpenBindPhoneViewAction.Add(
      [&](const std::function<void()>& done) { bindPhoneDone = done; });
  const std::string reminder =
      "请在30天内绑定实际使用的手机号，若超期未绑定导致账号无法登录，请玩家自行负责";
  ASSERT_TRUE(Run(C::EmailRegiste("reed@marsh.cn", "", kPassword, kPassword)).first);

  ASSERT_TRUE(Run(C::EmailOrPhoneLogin("reed@marsh.cn", kPassword)).first);
  EXPECT_EQ(dialogs.back(), reminder);
  // The login task has already succeeded, but the game has not been told.
  EXPECT_TRUE(logins.empty());
  ASSERT_TRUE(cancel_);
  cancel_();  // later
  EXPECT_EQ(logins, (std::vector<std::string>{"ok"}));

  C::LogoutAll();
  // Moves past the login limit, so the repeated login is not refused as a frequent click.
  runtime.Clock().Advance(std::chrono::seconds(10));
  ASSERT_TRUE(Run(C::EmailOrPhoneLogin("reed@marsh.cn", kPassword)).first);
  EXPECT_EQ(dialogs.back(), reminder);
  confirm();  // to the binding view, which tells the game once it is done
  // Choosing to bind does not yet tell the game: the count stays at 1 until the view reports that
  // it is done.
  EXPECT_EQ(logins.size(), 1u);
  ASSERT_TRUE(bindPhoneDone);
  bindPhoneDone();
  EXPECT_EQ(logins, (std::vector<std::string>{"ok", "ok"}));

  // A phone account is never reminded.
  C::LogoutAll();
  runtime.Clock().Advance(std::chrono::seconds(10));
  SignUpAndIn();
  EXPECT_EQ(logins.back(), "ok");
  // The newest dialog is still the one SendCode confirmed during the sign-up, so no reminder came
  // after it.
  EXPECT_NE(dialogs.back(), reminder);
}

// A reminder that cannot show (its dialog fails) holds nothing back: the game hears the login.
TEST_F(PasswordAccountsTest, AnEmailLoginWhoseReminderCannotShowTellsTheGameAtOnce) {
  auto profiles = ZaraDuz::Util::Ref<ZaraDuz::Config::Profiles>::Make();
  profiles->Phone = ZaraDuz::Util::Ref<ZaraDuz::Config::ProfileField>::Make();
  profiles->Phone->Required = true;
  manager->Config->Distro->Profiles = profiles;
  ASSERT_TRUE(Run(C::EmailRegiste("reed@marsh.cn", "", kPassword, kPassword)).first);
  auto& actions = Utils::CommonUiUtil::Actions();
  // Takes out the fixture's recorder, leaving the throwing handler as the only one.
  actions.ShowDialogAction.Clear();
  actions.ShowDialogAction.Add(
      [](const auto&, const std::string&, const std::string&, const auto&, const auto&, auto) {
        throw qm::MissingObjectError("dialog template lacks DisAgreeBtn");
      });
  ASSERT_TRUE(Run(C::EmailOrPhoneLogin("reed@marsh.cn", kPassword)).first);
  // Nobody can answer a dialog that failed to open, so a held event would be lost; it has to be
  // raised right away.
  EXPECT_EQ(logins, (std::vector<std::string>{"ok"}));
}

TEST_F(PasswordAccountsTest, BindingATakenPhoneFailsAndAFreeOneTakesTheReplysNumber) {
  SignUp();
  ASSERT_TRUE(Run(C::EmailOrPhoneLogin(kPhone, kPassword)).first);
  const std::string other = "+86 13900000000";
  runtime.Clock().Advance(std::chrono::seconds(61));  // past the first code's minute
  ASSERT_TRUE(SendCode(other).first);
  auto bound = Run(C::AccountBindPhone(other, kPassword, CodeSentTo(other)));
  EXPECT_EQ(bound, std::make_pair(true, std::string("手机号绑定成功")));
  EXPECT_EQ(manager->State->User->Phone, other);
  const auto body =
      nlohmann::json::parse(gateway->RequestsTo("/UserProfile/UpdatePasswordAuthInfo").at(0).body);
  // The body also shows how the change was confirmed, next to the new number.
  EXPECT_EQ(body["doubleCheck"]["verificationBy"], 0);
  // AccountBindPhone never logs out, even when the dialog is confirmed.
  confirm();
  EXPECT_TRUE(manager->HasLoggedIn());

  // The answer is fixed here, so the text follows from code 7 and not from who owns the number.
  Reply("/UserProfile/UpdatePasswordAuthInfo", 400, R"({"error":7,"msg":"taken"})");
  EXPECT_EQ(Run(C::EmailAccountBindPhone(other, kPassword, "123456")).second,
            "绑定手机号失败:该手机号被占用,请更换手机号");
}

TEST_F(PasswordAccountsTest, CodeResetAndChangeChecksRefuseBeforeSending) {
  // Five digits: the six-digit text, and no click recorded.
  EXPECT_EQ(Run(C::VerifySmsCode(kPhone, "12345")).second, "请输入您收到的六位数字验证码");
  // The format of the account is checked first: the one-letter passwords are not mentioned.
  EXPECT_EQ(Run(C::CommonChangePassword("nobody", "a", "a", "")).second, "账号格式不正确");
  EXPECT_EQ(Run(C::PhoneChangePassword(kPhone, "abcdefg1", "abcdefg2", "123456")).second,
            "两次输入密码不一致，请检查密码");
  // Nobody is signed in yet, which is refused before the number or the password is looked at.
  EXPECT_EQ(Run(C::CommonChangeAccount(kPhone, kPassword, "123456", "")).second,
            "您尚未登录，请先登录");
  // This one refuses without any text, so a caller gets an empty message to show.
  EXPECT_EQ(Run(C::BaseChangePassword("nobody", "x", "")), std::make_pair(false, std::string()));
  // Has to stand before SignUp, whose own requests would fill the list.
  EXPECT_TRUE(gateway->Requests().empty());
  SignUp();
  ASSERT_TRUE(Run(C::EmailOrPhoneLogin(kPhone, kPassword)).first);
  // The new number equals the one already on the account. The next call has a free number and
  // fails on the empty password.
  EXPECT_EQ(Run(C::PhoneChangeAccount(kPhone, kPassword, "123456")).second, "请修改不同的手机号");
  EXPECT_EQ(Run(C::PhoneChangeAccount("+86 13900000000", "", "123456")).second, "密码不能为空");
}

TEST_F(PasswordAccountsTest, AnEmailCodeShowsTwoToastsAndAPhonePasswordResetTakesItsCode) {
  toasts.clear();
  auto sent = Run(C::SendEmailCode("reed@marsh.cn"));
  EXPECT_TRUE(sent.first) << sent.second << " " << (toasts.empty() ? "" : toasts.back());
  ASSERT_GE(toasts.size(), 2u);
  // The order matters: the hint to look in the mailbox comes first and the general notice ends up
  // as the newest toast.
  EXPECT_EQ(toasts[toasts.size() - 2], "已发送邮件到绑定的邮箱，请在邮箱中确认修改操作");
  EXPECT_EQ(toasts.back(), "验证码已发送");

  // E-mail and text message codes share one click a minute, so the clock must move on before
  // SignUp asks for a code, and again before the reset asks for its own.
  runtime.Clock().Advance(std::chrono::seconds(61));
  SignUp();
  runtime.Clock().Advance(std::chrono::seconds(61));
  ASSERT_TRUE(SendCode(kPhone).first);
  auto reset = Run(C::PhoneChangePassword(kPhone, "newReed77", "newReed77", CodeSentTo(kPhone)));
  EXPECT_EQ(reset, std::make_pair(true, std::string("密码修改成功")));
  // Logging in with the new password proves that the reset reached the account and was not just
  // reported.
  EXPECT_TRUE(Run(C::EmailOrPhoneLogin(kPhone, "newReed77")).first);
}

TEST_F(PasswordAccountsTest, AnEmailLoginWithoutProfileRecordsSignsInAndTellsTheGame) {
  // The distribution has no "profiles": a phone is not required, and nothing holds the event.
  ASSERT_TRUE(Run(C::EmailRegiste("reed@marsh.cn", "", kPassword, kPassword)).first);
  auto ok = Run(C::EmailOrPhoneLogin("reed@marsh.cn", kPassword));
  EXPECT_TRUE(ok.first) << ok.second;
  // The kind of login follows the form of the account: an address gives Email.
  EXPECT_EQ(manager->State->Session.LoginBy, UniversalSdkType::Email);
  EXPECT_EQ(logins, (std::vector<std::string>{"ok"}));
}

TEST_F(PasswordAccountsTest, CommonSignUpTakesANumberInEitherForm) {
  ASSERT_TRUE(SendCode(kPhone).first);
  auto result = Run(C::CommonRegiste(kPhone, CodeSentTo(kPhone), kPassword, kPassword));
  EXPECT_EQ(result, std::make_pair(true, std::string("注册成功")));
}

TEST_F(PasswordAccountsTest, TheControllerAndTheServiceShareTheirUiParents) {
  // Written on one side and read on the other, in both directions, which only works if both refer
  // to the same object. The value is an explicit std::string because any_cast needs the exact
  // stored type, and a bare literal would be stored as const char*.
  AccountSdkController::ShowLoadingCloudSaveParent() = std::string("a");
  EXPECT_EQ(
      std::any_cast<std::string>(AccountSdkController::Service().ShowLoadingCloudSaveParent()),
      "a");
  AccountSdkController::Service().ShowLoadingTransformParent() = std::string("b");
  EXPECT_EQ(std::any_cast<std::string>(AccountSdkController::ShowLoadingTransformParent()), "b");
}

TEST_F(PasswordAccountsTest, NoPasswordOrCodeReachesTheLog) {
  SignUp();
  // Takes the code from the request the gateway received, so it is the very value that passed
  // through the client.
  const auto code =
      gateway->RequestsTo("/UserAuth/RegisterByPhone").empty()
          ? std::string()
          : nlohmann::json::parse(
                gateway->RequestsTo("/UserAuth/RegisterByPhone").at(0).body)["verification_code"]
                .get<std::string>();
  ASSERT_TRUE(Run(C::EmailOrPhoneLogin(kPhone, kPassword)).first);
  const auto token = manager->State->Session.Token;
  // An empty code would be found in every line, as find("") gives 0, so the test stops here with a
  // clear cause.
  ASSERT_FALSE(code.empty());
  // Reads all lines from the sign-up and the login, the two steps that handle the password, the
  // code and the token.
  for (const auto& line : runtime.Lines()) {
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find(code), std::string::npos) << line;
    EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::testing
