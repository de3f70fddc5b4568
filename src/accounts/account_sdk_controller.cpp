/*
 * Runs the password-account operations as layers. The Common entry points pick the e-mail or phone
 * variant, the variants check the input and toast the outcome, and the Base steps for login,
 * sign-up and password reset apply the frequency limit and hold the overlay around the request.
 * Constructing the service registers the limits, so Service() has to run before the first
 * CheckFrequent. UI parents, login state and events are looked up from shared objects at the time
 * of the call. A logout that goes through an account agent is finished by the agent's later
 * report, not by the call that started it.
 */
#include "accounts/account_sdk_controller.h"

#include <memory>
#include <optional>

#include "accounts/account_sdk.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/frequent_check_util.h"
#include "accounts/localization.h"
#include "accounts/regex_util.h"
#include "platform/async/task.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/text/format.h"
#include "platform/text/random.h"
#include "platform/text/strings.h"
#include "platform/text/utf.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/base_account_agent.h"
#include "sdk_foundation/agent/user_info.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Sdk::AccountFailResult;
using Utils::CommonUiUtil;
using Utils::FrequentCheckUtil;
using Utils::RegexUtil;
using ConfigLoginType = ZaraDuz::Config::LoginType;
using ZaraDuz::Config::UniversalSdkType;
using Details = std::optional<std::map<std::string, std::string>>;

std::string Term(const std::string& key, const std::string& fallback) {
  return Localize::Localization::Instance().GetNetLocalization(key, fallback);
}

// Throws when there is no manager, so its callers can use the result without a null test. Logout,
// LogoutAll and the agent callback in ExternalLogout ask Instance() themselves, because for them a
// missing manager only means that there is nothing to end.
std::shared_ptr<Sdk::AccountStateManager> Manager() {
  auto manager = Sdk::AccountStateManager::Instance();
  if (!manager) throw qm::MissingObjectError("the accounts facade is not bootstrapped");
  return manager;
}

// Keyed by its type in the runtime's storage, which ties the service to the runtime instead of to
// a process-wide static. The pointer is empty until Service() fills it.
struct ServiceSlot {
  std::unique_ptr<PasswordAuthService> service;
};

// Resolved on each call, so an overlay or toast uses the parent that is current at that moment.
const Utils::UiParent& General() {
  return Utils::AccountUiParents::Current().ShowLoadingTransformParent;
}
const Utils::UiParent& CloudSave() {
  return Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent;
}
void Toast(const std::string& text) {
  CommonUiUtil::ShowMsg(General(), text, 4);
}
void Overlay(const Utils::UiParent& parent, float seconds) {
  CommonUiUtil::ShowLoadingWindow(parent, seconds, "");
}
void Unoverlay(const Utils::UiParent& parent) {
  CommonUiUtil::HideLoadingWindow(parent);
}

// Builds the failure form of an AccountResult for the login and sign-up events. The reason is a
// fixed code such as "FrequentClick", separate from the localized text that goes to the player.
// Details stay absent unless the caller passes them, as EmailRegiste does to attach the account.
Sdk::AccountResult Reason(UniversalSdkType kind, const std::string& reason,
                          Details details = std::nullopt) {
  Core::Failure<AccountFailResult> failure;
  failure.Error.SdkType = kind;
  failure.Error.ErrMsg = reason;
  failure.Details = std::move(details);
  return ErrItem<Sdk::AccountSuccessResult, Core::Failure<AccountFailResult>>(std::move(failure));
}

std::string TooOften() {
  return Term("cloudsave/operate_too_ofen", "操作频繁，请稍后重试");
}
std::string PhoneFormatText() {
  return Term("cloudsave/phone_format_invalid", "手机号格式不正确，请输入正确的手机号格式");
}
std::string SixDigitsText() {
  return Term("cloudsave/input_six_number_smscode", "请输入您收到的六位数字验证码");
}
std::string DifferentPasswordText() {
  return Term("cloudsave/different_password", "两次输入密码不一致，请检查密码");
}
std::string EmailFormatText() {
  return Term("cloudsave/email_format_invalid", "邮箱格式不正确，请输入正确的邮箱格式");
}

// A frozen code send waits 1 s and a random fraction.
float RandomDelay() {
  // A draw of 0.25 gives a delay of 1.25 s.
  return 1.0f + static_cast<float>(qm::Random::Current().NextDouble());
}

// Awaits `request` under the general overlay and removes the overlay however it ends, also when
// its reply is dropped for a session that has ended.
qm::Task<ResultPair> Overlaid(qm::Task<ResultPair> request) {
  // Exactly one of the two is filled by the try block. Keeping the exception until after the
  // overlay is gone lets one line serve both endings, and the rethrow guarantees that the
  // dereference at the end has a value.
  std::optional<ResultPair> result;
  std::exception_ptr failure;
  try {
    result = co_await request;
  } catch (...) {
    failure = std::current_exception();
  }
  Unoverlay(General());
  if (failure) std::rethrow_exception(failure);
  co_return *result;
}

// Tells the player and the caller the same thing, so a caller returns this pair as it is, without
// a toast of its own. The toast has to come before the move, which may leave the string empty.
ResultPair Refused(std::string text) {
  Toast(text);
  return {false, std::move(text)};
}

}  // namespace

// Has two uses: to reach the service, and to make sure its limits are registered. Code that is
// about to call CheckFrequent may therefore call this and ignore the returned reference.
PasswordAuthService& AccountSdkController::Service() {
  auto& slot = qm::Runtime::Current().Get<ServiceSlot>();
  if (!slot.service) slot.service = std::make_unique<PasswordAuthService>();
  return *slot.service;
}

Utils::UiParent& AccountSdkController::ShowLoadingTransformParent() {
  return Utils::AccountUiParents::Current().ShowLoadingTransformParent;
}

Utils::UiParent& AccountSdkController::ShowLoadingCloudSaveParent() {
  return Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent;
}

std::string AccountSdkController::LogoutText() {
  return Term("cloudsave/logout_success", "退出登录成功");
}

// Gives text such as "(True, done)" for the pair (true, "done"); used for the logout log lines.
std::string AccountSdkController::PairText(const ResultPair& pair) {
  return std::string("(") + (pair.first ? "True" : "False") + ", " + pair.second + ")";
}

// Tries the phone form first, then the e-mail form. `checkResult` is written only on failure, so
// on success it keeps whatever an earlier check put there.
std::pair<bool, ConfigLoginType> AccountSdkController::CheckAccountValid(const std::string& str,
                                                                         std::string& checkResult) {
  if (RegexUtil::IsValidNationalPhoneNumber(str)) return {true, ConfigLoginType::Phone};
  if (RegexUtil::IsEmail(str)) return {true, ConfigLoginType::Email};
  checkResult = Term("cloudsave/account_invalid", "账号格式不正确");
  return {false, ConfigLoginType::Unknown};
}

// Returns at the first rule that fails and leaves `checkResult` untouched on success. These are
// the login rules; sign-up and password change use RegexUtil::ValidatePassword instead.
bool AccountSdkController::CheckLoginPasswordValid(const std::string& str,
                                                   std::string& checkResult) {
  if (qm::text::IsBlank(str)) {
    checkResult =
        Term("cloudsave/password_cannot_contain_blank", "密码格式错误，请确保密码中不含空格");
    return false;
  }
  // The length is counted in UTF-16 units, not bytes, so a Chinese character of three UTF-8 bytes
  // counts as one. Both ends are included: 6 and 32 pass, 5 is too short and 33 too long.
  const auto length = qm::text::Utf16Length(str);
  if (length < 6) {
    checkResult = Term("cloudsave/pass_short", "密码长度过短，至少需要6位");
    return false;
  }
  if (length > 32) {
    checkResult = Term("cloudsave/pass_long", "密码长度过长，不能超过32位");
    return false;
  }
  return true;
}

// Checks no formats and toasts nothing itself. The text travels back in the pair: DefaultLogin
// toasts it, while EmailOrPhoneLogin passes it on to its own caller.
qm::Task<ResultPair> AccountSdkController::BaseLogin(std::string account, std::string password,
                                                     bool needSetChangeSvrMaxCount) {
  // Fetched before the limit is consulted, because making the service is what registers the limit
  // for LoginTag.
  auto& service = Service();
  const auto [frequent, freeze] = FrequentCheckUtil::CheckFrequent(LoginTag);
  if (frequent) {
    // Nothing is awaited on this path, so no code here takes the overlay down; it is given the
    // freeze time as its duration.
    Overlay(General(), freeze);
    Manager()->Events->OnLoginResultAction(
        Reason(Sdk::AccountStateManager::MatchAccountTypeByAccount(account), "FrequentClick"));
    co_return ResultPair{false, TooOften()};
  }
  // The 15 s is the longest the overlay is asked to stay. Overlaid takes it down as soon as the
  // request ends, for example after 2 s.
  Overlay(General(), 15);
  auto result = co_await Overlaid(
      service.BaseLogin(std::move(account), std::move(password), needSetChangeSvrMaxCount));
  co_return result;
}

qm::Task<ResultPair> AccountSdkController::DefaultLogin() {
  auto& cache = *Manager()->Core->Cache();
  const auto account = cache.LastLoginSuccessAccount();
  // The account is a phone number or an e-mail address: the log says only whether there is one.
  qm::Log::Info("LastLoginSuccessAccount: " + ZaraDuz::Sdk::Agent::Param::MaskForLog(account));
  // The default outcome, replaced only when both cached values are present. A remembered account
  // without a password therefore sends no request and is reported as having no cached data.
  ResultPair result{false, Term("cloudsave/no_cache_data", "默认登录失败：没有缓存数据")};
  const auto password = cache.LastLoginSuccessPassword();
  if (!account.empty() && !password.empty()) {
    result = co_await BaseLogin(account, password, true);
  }
  Toast(result.second);
  co_return result;
}

qm::Task<ResultPair> AccountSdkController::EmailOrPhoneLogin(std::string account,
                                                             std::string password) {
  std::string checkResult;
  // Both checks run even if the first fails, so that the event can name one fault or both. They
  // share `checkResult`, and the password check writes last: with both inputs wrong the event says
  // "InvalidAccount&Password" while the player reads the password text.
  const bool accountOk = CheckAccountValid(account, checkResult).first;
  const bool passwordOk = CheckLoginPasswordValid(password, checkResult);
  if (!accountOk || !passwordOk) {
    const char* reason = !accountOk && !passwordOk ? "InvalidAccount&Password"
                         : !accountOk              ? "InvalidAccount"
                                                   : "InvalidPassword";
    Manager()->Events->OnLoginResultAction(
        Reason(Sdk::AccountStateManager::MatchAccountTypeByAccount(account), reason));
    co_return Refused(checkResult);
  }
  co_return co_await BaseLogin(std::move(account), std::move(password), true);
}

// Reports success even when there is no manager, since then no state is left to end.
ResultPair AccountSdkController::Logout() {
  qm::Log::Info("LogOut start");
  if (auto manager = Sdk::AccountStateManager::Instance()) manager->Logout();
  ResultPair result{true, LogoutText()};
  qm::Log::Info("Logout end " + PairText(result));
  return result;
}

// With an agent, the returned pair says success before the agent has reported. A caller must not
// take it as proof that the session has already ended.
ResultPair AccountSdkController::LogoutAll() {
  ResultPair result{true, LogoutText()};
  auto manager = Sdk::AccountStateManager::Instance();
  // Tested before the overlay goes up, so a call with nobody signed in shows nothing on screen.
  if (!manager || !manager->HasLoggedIn()) return result;
  Overlay(General(), 1);
  auto* agent =
      ZaraDuz::Agent::AgentHub::Instance().GetAccountAgent(manager->State->CurrentLoginType);
  if (!agent) {
    // Without an agent the logout is finished within this call, so the overlay is removed and the
    // text is shown right here.
    result = Service().Logout();
    Unoverlay(General());
    Toast(result.second);
    return result;
  }
  qm::Log::Info("LogOut start");
  // The agent's report completes this logout through the logout watch, for this session only.
  ExpectAgentLogout();
  // Called only after ExpectAgentLogout, so that a report arriving during the call itself already
  // finds its handler.
  agent->callLogout("");
  return result;
}

// Finds the agent by the session's LoginBy, where LogoutAll goes by CurrentLoginType. Both paths
// end in the manager's ExternalLogout: at once without an agent, or from the report when there is
// one.
ResultPair AccountSdkController::ExternalLogout() {
  ResultPair result{true, LogoutText()};
  auto manager = Manager();
  auto& hub = ZaraDuz::Agent::AgentHub::Instance();
  auto* agent = hub.GetAccountAgent(manager->State->Session.LoginBy);
  if (!agent) {
    qm::Log::Info("LogOut start");
    manager->ExternalLogout();
    qm::Log::Info("Logout end " + PairText(result));
    Toast(result.second);
    return result;
  }
  // The agent's report ends this logout, silently: the login's logout watch, which would take it
  // for a logout of the agent's own and raise `LogoutAction`, stands down, and a watch that a
  // later login attaches does not take it either. A report that comes after the session has ended
  // otherwise (another player may be signed in by then) logs nobody out and says nothing.
  DetachLogoutWatch();
  // `result` is captured by value because the callback can run long after this function has
  // returned. The overlay comes down in either case; only the state change and the toast depend on
  // `sessionLasts`.
  ExpectAgentLogout([result](bool sessionLasts) {
    if (sessionLasts) {
      // Looks the manager up again instead of holding the earlier pointer, so a report that finds
      // no manager simply changes nothing.
      if (auto current = Sdk::AccountStateManager::Instance()) current->ExternalLogout();
    }
    Unoverlay(General());
    qm::Log::Info("Logout end " + PairText(result));
    if (sessionLasts) Toast(result.second);
  });
  agent->callLogout("");
  qm::Log::Info("LogOut start");
  Overlay(General(), 1);
  return result;
}

// Expects an account whose form has been checked and leaves the toast to its caller; EmailRegiste
// and PhoneRegiste do both around it. Each early return also raises the sign-up event with its
// reason.
qm::Task<ResultPair> AccountSdkController::BaseRegeiste(std::string account, std::string code,
                                                        std::string password,
                                                        std::string confirmPassword) {
  auto& service = Service();
  // Worked out first because both refusals below need it and the account is moved into the request
  // at the end.
  const auto type = Sdk::AccountStateManager::MatchAccountTypeByAccount(account);
  // Compared ahead of CheckFrequent, so a mistyped confirmation never reaches the limiter.
  if (password != confirmPassword) {
    Utils::CloudSaveUiUtil::OnPasswordDiffAction();
    Manager()->Events->OnSignUpResultAction(Reason(type, "PasswordDifferent"));
    co_return ResultPair{false, DifferentPasswordText()};
  }
  const auto [frequent, freeze] = FrequentCheckUtil::CheckFrequent(RegisteTag);
  if (frequent) {
    Overlay(General(), freeze);
    Manager()->Events->OnSignUpResultAction(Reason(type, "FrequentClick"));
    co_return ResultPair{false, TooOften()};
  }
  Overlay(General(), 15);
  auto result = co_await Overlaid(
      service.BaseRegister(std::move(account), std::move(code), std::move(password)));
  co_return result;
}

// Routes by the form of the account, with e-mail tried first. Text that fits no form, such as
// "abc", goes to ChannelUidRegiste and so ends in its exception, not in a refused pair.
qm::Task<ResultPair> AccountSdkController::CommonRegiste(std::string registeAccount,
                                                         std::string verificationCode,
                                                         std::string password,
                                                         std::string confirmPassword) {
  if (RegexUtil::IsEmail(registeAccount)) {
    co_return co_await EmailRegiste(registeAccount, verificationCode, password, confirmPassword);
  }
  // A number in the form the phone sign-up accepts goes there, as well as a bare mainland one.
  if (RegexUtil::IsValidNationalPhoneNumber(registeAccount) ||
      RegexUtil::IsChinaPhoneNumber(registeAccount)) {
    co_return co_await PhoneRegiste(registeAccount, verificationCode, password, confirmPassword);
  }
  co_return co_await ChannelUidRegiste();
}

qm::Task<ResultPair> AccountSdkController::EmailRegiste(std::string email,
                                                        std::string verificationCode,
                                                        std::string password,
                                                        std::string confirmPassword) {
  std::string text;
  // Also serves as the failure flag: still empty after the checks means that both passed. The
  // checks form an else-if chain, so with both inputs wrong only "InvalidEmail" is reported,
  // unlike the phone sign-up, which can name both.
  std::string reason;
  if (!RegexUtil::IsEmail(email)) {
    reason = "InvalidEmail";
    text = EmailFormatText();
  } else if (!RegexUtil::ValidatePassword(password, text)) {
    reason = "InvalidPassword";
  }
  if (!reason.empty()) {
    Manager()->Events->OnSignUpResultAction(Reason(
        UniversalSdkType::Email, reason, std::map<std::string, std::string>{{"account", email}}));
    co_return Refused(text);
  }
  auto result = co_await BaseRegeiste(email, verificationCode, password, confirmPassword);
  Toast(result.second);
  co_return result;
}

qm::Task<ResultPair> AccountSdkController::PhoneRegiste(std::string phoneNumber,
                                                        std::string verificationCode,
                                                        std::string password,
                                                        std::string confirmPassword) {
  std::string accountText;
  std::string passwordText;
  const bool accountOk = CheckAccountValid(phoneNumber, accountText).first;
  const bool passwordOk = RegexUtil::ValidatePassword(password, passwordText);
  if (!accountOk || !passwordOk) {
    // When both are wrong the password text is the one shown, although the event's reason names
    // both. Separate strings keep the choice independent of the order of the checks.
    const auto text = passwordOk ? accountText : passwordText;
    const char* reason = !accountOk && !passwordOk ? "InvalidAccount&Password"
                         : !accountOk              ? "InvalidAccount"
                                                   : "InvalidPassword";
    Manager()->Events->OnSignUpResultAction(Reason(UniversalSdkType::Phone, reason));
    co_return Refused(text);
  }
  if (!RegexUtil::IsValidNationalPhoneNumber(phoneNumber)) co_return Refused(PhoneFormatText());
  auto result = co_await BaseRegeiste(phoneNumber, verificationCode, password, confirmPassword);
  Toast(result.second);
  co_return result;
}

qm::Task<ResultPair> AccountSdkController::ChannelUidRegiste() {
  throw qm::NotImplementedError("ChannelUidRegiste: sign-up by channel id is not available");
  // Never reached, but its presence makes the function a coroutine. The exception then goes to the
  // task's promise instead of leaving the call directly, as it would from a plain function.
  co_return ResultPair{};
}

qm::Task<ResultPair> AccountSdkController::UnbindMac() {
  Overlay(CloudSave(), 15);
  Unoverlay(CloudSave());
  Toast("");
  co_return ResultPair{false, ""};
}

// Passes three gates in order: number format, the player's confirmation, then the frequency limit.
// The limit comes last, so a cancelled dialog never reaches it. Once the format is accepted, every
// outcome meets at the single toast at the end.
qm::Task<ResultPair> AccountSdkController::SendSmsCode(std::string phoneNumber) {
  Service();  // registers the limits on first use
  if (!RegexUtil::IsValidNationalPhoneNumber(phoneNumber)) co_return Refused(PhoneFormatText());
  // Turns the dialog's two button callbacks into one awaitable answer. TrySetResult keeps the
  // first answer and ignores later ones, so a second press does no harm.
  qm::TaskCompletionSource<bool> answer;
  const bool asked = CommonUiUtil::ShowDialogWindow(
      CloudSave(), Term("cloudsave/confirm_phone_number", "确认手机号码"),
      qm::text::Format(Term("cloudsave/goto_send_smdcode", "我们将发送验证码短信到这个号码  {0}"),
                       phoneNumber),
      {Term("cloudsave/confirm", "确定"), [answer]() mutable { answer.TrySetResult(true); }},
      {Term("cloudsave/cancel", "取消"), [answer]() mutable { answer.TrySetResult(false); }});
  // A question that could not be shown has no answer to wait for: nothing is sent.
  if (!asked) answer.TrySetResult(false);
  // Suspends until the player presses a button. No overlay is put up before this point, so none
  // lies over the dialog while it waits.
  const bool confirmed = co_await answer.Task();
  ResultPair result;
  if (!confirmed) {
    result = {false, Term("cloudsave/user_cancel", "取消发送")};
  } else if (const auto [frequent, freeze] = FrequentCheckUtil::CheckFrequent(SendSmsCodeTag);
             frequent) {
    Overlay(CloudSave(), RandomDelay());
    result = {false, TooOften()};
  } else {
    Overlay(CloudSave(), 15);
    result = co_await Service().SendSmsCode(phoneNumber);
    // The wait text gets the tag's freeze time only after a successful send; a failed one leaves
    // it as it was.
    if (result.first)
      CommonUiUtil::SetWaitSmsText(FrequentCheckUtil::GetFreezeTime(SendSmsCodeTag, false));
    Unoverlay(CloudSave());
  }
  Toast(result.second);
  co_return result;
}

// Uses the same tag as SendSmsCode, so text messages and e-mails count against one limit: an
// e-mail requested right after a text message can be refused as too frequent. Unlike the phone
// variant, it asks for no confirmation.
qm::Task<ResultPair> AccountSdkController::SendEmailCode(std::string email) {
  Service();  // registers the limits on first use
  if (!RegexUtil::IsEmail(email)) {
    co_return Refused(Term("Err/Email_format_err", "邮箱格式错误，请输入正确的邮箱格式"));
  }
  if (FrequentCheckUtil::CheckFrequent(SendSmsCodeTag).first) {
    Overlay(CloudSave(), RandomDelay());
    // Refused already shows the text, so this path returns here and skips the toast at the end.
    co_return Refused(TooOften());
  }
  Overlay(CloudSave(), 15);
  auto result = co_await Service().SendEmailVerificationCode(email);
  if (result.first) {
    CommonUiUtil::SetWaitSmsText(FrequentCheckUtil::GetFreezeTime(SendSmsCodeTag, false));
    Toast(Term("cloudsave/email_sent", "已发送邮件到绑定的邮箱，请在邮箱中确认修改操作"));
  }
  Unoverlay(CloudSave());
  Toast(result.second);
  co_return result;
}

// The first check that fails decides the text, and one toast at the end covers every outcome. Both
// format checks come before the limiter, so a code such as "12345" is turned away without reaching
// it.
qm::Task<ResultPair> AccountSdkController::VerifySmsCode(std::string phoneNumber,
                                                         std::string smsCode) {
  ResultPair result;
  Service();  // registers the limits on first use
  if (!RegexUtil::IsValidNationalPhoneNumber(phoneNumber)) {
    result = {false, PhoneFormatText()};
  } else if (!RegexUtil::IsSixNumber(smsCode)) {
    result = {false, SixDigitsText()};
  } else if (const auto [frequent, freeze] = FrequentCheckUtil::CheckFrequent(VerifySMSCodeTag);
             frequent) {
    Overlay(CloudSave(), freeze);
    result = {false, TooOften()};
  } else {
    result = co_await Service().VerifySmsCode(phoneNumber, smsCode);
  }
  Toast(result.second);
  co_return result;
}

// Checks no formats and shows no text; EmailChangePassword and PhoneChangePassword validate before
// calling it and toast the pair it returns.
qm::Task<ResultPair> AccountSdkController::BaseChangePassword(std::string account,
                                                              std::string newpassword,
                                                              std::string smsCode) {
  ResultPair result{false, ""};
  Service();  // registers the limits on first use
  if (const auto [frequent, freeze] = FrequentCheckUtil::CheckFrequent(ClickForgetPasswordTag);
      frequent) {
    Overlay(CloudSave(), freeze);
    co_return ResultPair{false, TooOften()};
  }
  Overlay(General(), 10);
  const auto type = Sdk::AccountStateManager::MatchAccountTypeByAccount(account);
  // Only the phone reset uses `smsCode`, which is why the e-mail path can pass an empty one. An
  // account of any other kind sends no request and keeps the preset pair (false, "").
  if (type == UniversalSdkType::Phone) {
    result = co_await Service().ResetPasswordByPhone(account, newpassword, smsCode);
  } else if (type == UniversalSdkType::Email) {
    result = co_await Service().ResetPasswordByEmail(account, newpassword);
  }
  Unoverlay(General());
  co_return result;
}

// An account has to fit a form and its login type has to be accepted as well. A well-formed e-mail
// address is therefore refused with the account-format text when e-mail login is not accepted.
qm::Task<ResultPair> AccountSdkController::CommonChangePassword(std::string account,
                                                                std::string newpassword,
                                                                std::string confirmPassword,
                                                                std::string smdCode) {
  auto manager = Manager();
  if (RegexUtil::IsEmail(account) && manager->AcceptLoginType(UniversalSdkType::Email)) {
    co_return co_await EmailChangePassword(account, newpassword, confirmPassword);
  }
  if (RegexUtil::IsValidNationalPhoneNumber(account) &&
      manager->AcceptLoginType(UniversalSdkType::Phone)) {
    co_return co_await PhoneChangePassword(account, newpassword, confirmPassword, smdCode);
  }
  co_return Refused(Term("cloudsave/account_invalid", "账号格式不正确"));
}

// Checks the address, then the confirmation, then the password rules, and stops at the first
// failure, so the player gets one message at a time.
qm::Task<ResultPair> AccountSdkController::EmailChangePassword(std::string account,
                                                               std::string newpassword,
                                                               std::string confirmPassword) {
  if (!RegexUtil::IsEmail(account)) co_return Refused(EmailFormatText());
  if (newpassword != confirmPassword) {
    Utils::CloudSaveUiUtil::OnPasswordDiffAction();
    co_return Refused(DifferentPasswordText());
  }
  std::string text;
  if (!RegexUtil::ValidatePassword(newpassword, text)) co_return Refused(text);
  auto result = co_await BaseChangePassword(account, newpassword, "");
  Toast(result.second);
  co_return result;
}

// Follows the e-mail variant with one more step: the code must be six digits, which is tested
// before the passwords are compared.
qm::Task<ResultPair> AccountSdkController::PhoneChangePassword(std::string account,
                                                               std::string newpassword,
                                                               std::string confirmPassword,
                                                               std::string smsCode) {
  if (!RegexUtil::IsValidNationalPhoneNumber(account)) co_return Refused(PhoneFormatText());
  if (!RegexUtil::IsSixNumber(smsCode)) co_return Refused(SixDigitsText());
  if (newpassword != confirmPassword) {
    // Tells the UI about the mismatch separately from the toast that Refused shows on the next
    // line.
    Utils::CloudSaveUiUtil::OnPasswordDiffAction();
    co_return Refused(DifferentPasswordText());
  }
  std::string text;
  if (!RegexUtil::ValidatePassword(newpassword, text)) co_return Refused(text);
  auto result = co_await BaseChangePassword(account, newpassword, smsCode);
  Toast(result.second);
  co_return result;
}

qm::Task<ResultPair> AccountSdkController::EmailAccountBindPhone(std::string phone,
                                                                 std::string password,
                                                                 std::string code) {
  if (!RegexUtil::IsValidNationalPhoneNumber(phone)) co_return Refused(PhoneFormatText());
  // Both binding operations use this one service call and differ here only in the last argument:
  // true for this one, false in AccountBindPhone. Just the number is checked beforehand; password
  // and code go to the service as given.
  auto result = co_await Service().EmailAccountBindPhone(phone, password, code, true);
  Toast(result.second);
  co_return result;
}

qm::Task<ResultPair> AccountSdkController::AccountBindPhone(std::string phone, std::string password,
                                                            std::string code) {
  if (!RegexUtil::IsValidNationalPhoneNumber(phone)) co_return Refused(PhoneFormatText());
  auto result = co_await Service().EmailAccountBindPhone(phone, password, code, false);
  Toast(result.second);
  co_return result;
}

// Forwards to the service with no check, limit, overlay or toast. EmailChangeAccount and
// PhoneChangeAccount validate before it and toast after it.
qm::Task<ResultPair> AccountSdkController::BaseChangeAccount(std::string newAccount,
                                                             std::string password,
                                                             std::string code) {
  co_return co_await Service().BaseChangeAccount(newAccount, password, code);
}

qm::Task<ResultPair> AccountSdkController::CommonChangeAccount(std::string newAccount,
                                                               std::string password,
                                                               std::string code, std::string) {
  auto manager = Manager();
  // Tested first because the variants below read State->User; through this route they run only
  // while the status is LoggedIn.
  if (manager->State->Status != Sdk::LoginStatus::LoggedIn) {
    co_return Refused(Term("cloudsave/not_login", "您尚未登录，请先登录"));
  }
  // PhoneOrEmail expects a new phone number and EmailOnly a new e-mail address. A value without a
  // case leaves the switch and gets the refusal after it.
  switch (manager->State->View.LoginPlaneType) {
    case Sdk::LoginPlaneType::PhoneOrEmail:
      co_return co_await PhoneChangeAccount(newAccount, password, code);
    case Sdk::LoginPlaneType::EmailOnly:
      co_return co_await EmailChangeAccount(newAccount, password, code);
  }
  co_return Refused(Term("cloudsave/uid_account_cannot_change_account", "渠道账号不允许修改账户"));
}

qm::Task<ResultPair> AccountSdkController::EmailChangeAccount(std::string newAccount,
                                                              std::string password,
                                                              std::string code) {
  if (newAccount.empty() || !RegexUtil::IsEmail(newAccount)) co_return Refused(EmailFormatText());
  // Entering the address already in use by this same account is refused locally, before any
  // request is made.
  if (Manager()->State->User->Email == newAccount) {
    co_return Refused(Term("cloudsave/email_already_in_use", "邮箱已被使用"));
  }
  if (!RegexUtil::IsSixNumber(code)) co_return Refused(SixDigitsText());
  // Only emptiness is tested here; the length rules of login and sign-up are not applied to this
  // password.
  if (password.empty()) co_return Refused(Term("Err/Passwd_format_err", "密码不能为空"));
  auto result = co_await BaseChangeAccount(newAccount, password, code);
  Toast(result.second);
  co_return result;
}

// Mirrors EmailChangeAccount for a number: form first, then a comparison with the current phone,
// then code and password. The comparison comes before the code check, so a player who enters the
// same number hears that first, even if the code is malformed too.
qm::Task<ResultPair> AccountSdkController::PhoneChangeAccount(std::string newAccount,
                                                              std::string password,
                                                              std::string code) {
  if (newAccount.empty() || !RegexUtil::IsValidNationalPhoneNumber(newAccount)) {
    co_return Refused(PhoneFormatText());
  }
  if (Manager()->State->User->Phone == newAccount) {
    co_return Refused(Term("cloudsave/change_phonenumber_different", "请修改不同的手机号"));
  }
  if (!RegexUtil::IsSixNumber(code)) co_return Refused(SixDigitsText());
  if (password.empty()) co_return Refused(Term("Err/Passwd_format_err", "密码不能为空"));
  auto result = co_await BaseChangeAccount(newAccount, password, code);
  Toast(result.second);
  co_return result;
}

}  // namespace Quillmarsh::Services::Accounts
