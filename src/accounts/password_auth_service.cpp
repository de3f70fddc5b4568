#include "accounts/password_auth_service.h"

#include <exception>
#include <optional>

#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/email_util.h"
#include "accounts/frequent_check_util.h"
#include "accounts/generic_login_result_extensions.h"
#include "accounts/localization.h"
#include "accounts/user_auth_extensions.h"
#include "platform/async/observable_transforms.h"
#include "platform/base/console.h"
#include "platform/text/format.h"
#include "platform/text/strings.h"
#include "sdk_foundation/agent/user_info.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Localize::Localization;
using Sdk::AccountFailResult;
using Sdk::LoginStatus;
using Utils::CommonUiUtil;
namespace Records = UserAuthService;

std::string Term(const std::string& key, const std::string& fallback) {
  return Localization::Instance().GetNetLocalization(key, fallback);
}

// E: the legacy text of an unknown error.
std::string E() {
  return Localization::Instance().GetErrorCodeLocalization(Sdk::LegacyErrCode::Unknow_error, "");
}

std::string With(const std::string& head, const std::string& tail) {
  return head + ":" + tail;
}

std::shared_ptr<Sdk::AccountStateManager> Manager() {
  auto manager = Sdk::AccountStateManager::Instance();
  if (!manager) throw qm::MissingObjectError("the accounts facade is not bootstrapped");
  return manager;
}

// A request's outcome: its value, or the failure; never thrown.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
  // The server's code of an error reply; none for other failures.
  std::optional<std::int32_t> Code() const {
    if (!error) return std::nullopt;
    try {
      std::rethrow_exception(error);
    } catch (const ApiError& api) {
      return api.Result().Error;
    } catch (...) {
      return std::nullopt;
    }
  }
  std::string Message() const {
    try {
      std::rethrow_exception(error);
    } catch (const ApiError& api) {
      return api.Result().Msg.value_or("");
    } catch (...) {
      return "";
    }
  }
};

template <class T>
qm::Task<Outcome<T>> Capture(qm::Task<T> task) {
  std::exception_ptr error;
  try {
    T value = co_await task;
    co_return Outcome<T>{std::move(value), nullptr};
  } catch (...) {
    error = std::current_exception();
  }
  co_return Outcome<T>{std::nullopt, error};
}

qm::Task<Outcome<bool>> Capture(qm::Task<void> task) {
  std::exception_ptr error;
  try {
    co_await task;
    co_return Outcome<bool>{true, nullptr};
  } catch (...) {
    error = std::current_exception();
  }
  co_return Outcome<bool>{std::nullopt, error};
}

void LogFailure(const std::string& operation, const std::exception_ptr& error) {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  qm::Log::Error(operation + " failed: " + what);
}

Sdk::AccountResult SignUpFailure(UniversalSdkType kind, std::int32_t code, std::string message,
                                 std::exception_ptr error) {
  Core::Failure<AccountFailResult> failure;
  failure.Error.SdkType = kind;
  failure.Error.ErrCode = code;
  failure.Error.ErrMsg = std::move(message);
  failure.Exception = std::move(error);
  return ErrItem<Sdk::AccountSuccessResult, Core::Failure<AccountFailResult>>(std::move(failure));
}

Sdk::AccountResult Success(UniversalSdkType kind, bool renew) {
  return OkItem<Sdk::AccountSuccessResult, Core::Failure<AccountFailResult>>(
      Sdk::AccountSuccessResult{.SdkType = kind, .IsRenew = renew});
}

void OpenMailbox(const std::string& address) {
  CommonUiUtil::OpenUlr(Utils::EmailUtil::GetEmailMainUrl(address));
}

const Utils::UiParent& CloudSaveParent() {
  return Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent;
}

// A sign-up moves the status while it runs, but never away from a signed-in state. A failure
// undoes only its own move, and only while that move still stands: a login or logout in the
// meantime is kept, and a signed-in state is never put back (its session may have ended).
class SignUpStatus {
 public:
  explicit SignUpStatus(std::shared_ptr<Sdk::SdkState> state)
      : state_(std::move(state)), before_(state_->Status) {
    moved_ = Set(LoginStatus::Registing);
  }
  bool Set(LoginStatus status) {
    if (state_->Status == LoginStatus::LoggedIn) return false;
    state_->Status = status;
    return true;
  }
  void Restore() {
    if (moved_ && state_->Status == LoginStatus::Registing) state_->Status = before_;
  }

 private:
  std::shared_ptr<Sdk::SdkState> state_;
  LoginStatus before_;
  bool moved_ = false;
};

bool PhoneRequired(const ZaraDuz::Config::GameConfig& config) {
  // Absent records mean not required.
  if (!config.Distro || !config.Distro->Profiles) return false;
  const auto& phone = config.Distro->Profiles->Phone;
  return phone && phone->Required;
}

}  // namespace

PasswordAuthService::PasswordAuthService() {
  using Utils::FrequentCheckUtil;
  FrequentCheckUtil::FreshFreezeTime("RegisteTag", 5, 0.1f, 5000, 2, 6);
  FrequentCheckUtil::FreshFreezeTime("LoginTag", 5, 0.1f, 5000, 2, 6);
  FrequentCheckUtil::FreshFreezeTime("ClickForgetPasswordTag", 5, 0.1f, 5000, 2, 6);
  FrequentCheckUtil::FreshFreezeTime("SendSmsCodeTag", 60, 0, 60000, 1, 6);
  FrequentCheckUtil::FreshFreezeTime("VerifySMSCodeTag", 5, 0.1f, 5000, 2, 6);
}

Utils::UiParent& PasswordAuthService::ShowLoadingTransformParent() {
  return Utils::AccountUiParents::Current().ShowLoadingTransformParent;
}

Utils::UiParent& PasswordAuthService::ShowLoadingCloudSaveParent() {
  return Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent;
}

qm::Task<ResultPair> PasswordAuthService::BaseLogin(std::string account, std::string password,
                                                    bool activeCall) {
  auto manager = Manager();
  const auto type = Sdk::AccountStateManager::MatchAccountTypeByAccount(account);
  auto login = UserAuthExtensions::LoginByPassword(manager->Client->UserAuth, type,
                                                   std::string(qm::text::Trim(account)),
                                                   std::string(qm::text::Trim(password)));
  StateResult result = co_await login.ObserveOnMainThread().ToTask();
  manager = Manager();
  if (result && result->IsOk()) {
    manager->State->View.LastLoginAccount = account;
    if (activeCall) {
      auto raise = [type] { Manager()->Events->OnLoginResultAction(Success(type, false)); };
      const auto& state = *manager->State;
      if (state.Session.LoginBy == UniversalSdkType::Email && PhoneRequired(*manager->Config) &&
          state.User->Phone.value_or("").empty()) {
        // The login event waits for the player's answer to the reminder, or comes at once when
        // the reminder cannot show.
        const bool asked = CommonUiUtil::ShowDialogWindow(
            Utils::AccountUiParents::Current().ShowLoadingTransformParent,
            Term("cloudsave/I_mul_tip6", "警告"),
            Term("cloudsave/guide_bind",
                 "请在30天内绑定实际使用的手机号，若超期未绑定导致账号无法登录，请玩家自行负责"),
            [raise] { Utils::CloudSaveUiUtil::OnOpenBindPhoneViewAction(raise); }, raise,
            CommonUiUtil::DialogOption::Both);
        if (!asked) raise();
      } else {
        raise();
      }
    }
  } else if (result) {
    auto failure = result->Error();
    if (failure.Error == LoginErrorCode::Unauthenticated) {
      auto& cache = *manager->Core->Cache();
      if (!cache.LastLoginSuccessAccount().empty()) cache.SetLastLoginSuccessAccount("");
      if (!cache.LastLoginSuccessPassword().empty()) cache.ClearLastLoginSuccessPassword();
    }
    if (activeCall) {
      if (!failure.Details) failure.Details.emplace();
      (*failure.Details)["account"] = account;
      Core::Failure<AccountFailResult> event;
      event.Error.SdkType = type;
      event.Error.ErrCode = static_cast<std::int32_t>(failure.Error);
      event.Error.ErrMsg = failure.Description.value_or("");
      event.Exception = failure.Exception;
      event.Description = failure.Description;
      event.Details = failure.Details;
      manager->Events->OnLoginResultAction(
          ErrItem<Sdk::AccountSuccessResult, Core::Failure<AccountFailResult>>(std::move(event)));
      result = ErrItem<std::shared_ptr<Sdk::SdkState>, LoginFailure>(std::move(failure));
    }
  }
  co_return GenericLoginResultExtensions::ShowUINotification(result, account);
}

ResultPair PasswordAuthService::Logout() {
  return AccountSdkController::Logout();
}

qm::Task<ResultPair> PasswordAuthService::RegisterByEmail(std::string email, std::string password) {
  auto manager = Manager();
  const auto session = manager->CurrentSession();
  SignUpStatus status(manager->State);
  Records::RegisterByEmailArgs args;
  args.Email = email;
  args.Password = std::move(password);
  auto outcome = co_await Capture(manager->Client->UserAuth->RegisterByEmailAsync(std::move(args)));
  session.Check("an e-mail sign-up's reply");
  manager = Manager();
  if (outcome.value) {
    manager->Events->OnSignUpResultAction(Success(UniversalSdkType::Email, false));
    status.Set(LoginStatus::UnLogin);
    const auto text =
        qm::text::Format(Term("cloudsave/confirm_email_registe",
                              "验证邮件已发送到邮箱：{0}，请在1h内点击邮件中的链接完成注册"),
                         email);
    CommonUiUtil::ShowDialogWindow(
        Utils::AccountUiParents::Current().ShowLoadingTransformParent,
        Term("cloudsave/msg", "通知"), text, [email] { OpenMailbox(email); }, nullptr,
        CommonUiUtil::DialogOption::OnlyAgreeBtn);
    co_return ResultPair{true, text};
  }
  status.Restore();
  LogFailure("RegisterByEmail", outcome.error);
  const auto code = outcome.Code();
  manager->Events->OnSignUpResultAction(
      SignUpFailure(UniversalSdkType::Email, code.value_or(0), outcome.Message(), outcome.error));
  if (code == 3)
    co_return ResultPair{false, Term("cloudsave/server_error", "无法连接到服务器，请稍后重试")};
  if (code == 1)
    co_return ResultPair{false, Term("cloudsave/email_registed", "该账号已经被注册了")};
  co_return ResultPair{false, With(Term("cloudsave/reg_fail", "注册失败"), E())};
}

qm::Task<ResultPair> PasswordAuthService::RegisterByPhone(std::string phone, std::string code,
                                                          std::string password) {
  auto manager = Manager();
  const auto session = manager->CurrentSession();
  SignUpStatus status(manager->State);
  Records::RegisterByPhoneArgs args;
  args.Phone = std::move(phone);
  args.Password = std::move(password);
  args.Verification_code = std::move(code);
  // The reply carries a session, which is not adopted: a sign-up does not sign in.
  auto outcome = co_await Capture(manager->Client->UserAuth->RegisterByPhoneAsync(std::move(args)));
  session.Check("a phone sign-up's reply");
  manager = Manager();
  if (outcome.value) {
    qm::Log::Info("Regeiste result true");
    manager->Events->OnSignUpResultAction(Success(UniversalSdkType::Phone, true));
    status.Set(LoginStatus::RegisteSuccess);
    co_return ResultPair{true, Term("cloudsave/reg_success", "注册成功")};
  }
  status.Restore();
  LogFailure("RegisterByPhone", outcome.error);
  const auto server = outcome.Code();
  manager->Events->OnSignUpResultAction(SignUpFailure(
      UniversalSdkType::Phone, server.value_or(0), server ? outcome.Message() : "", outcome.error));
  if (server == 1)
    co_return ResultPair{false, Term("cloudsave/email_registed", "该账号已经被注册了")};
  if (server == 3)
    co_return ResultPair{false, Term("cloudsave/server_error", "无法连接到服务器，请稍后重试")};
  if (server == 2) co_return ResultPair{false, Term("cloudsave/verify_sms_fail_retry", "")};
  co_return ResultPair{false, With(Term("cloudsave/reg_fail", "注册失败"), E())};
}

qm::Task<ResultPair> PasswordAuthService::BaseRegister(std::string account, std::string code,
                                                       std::string password) {
  qm::Log::Info("Regeiste  " + ZaraDuz::Sdk::Agent::Param::MaskForLog(account));
  auto manager = Manager();
  const auto type = Sdk::AccountStateManager::MatchAccountTypeByAccount(account);
  if (!manager->AcceptLoginType(type) && !manager->OnlyLoginByOAuth()) {
    co_return ResultPair{false, Term("cloudsave/config_not_support_registeType",
                                     "当前配置不支持此账号类型进行注册")};
  }
  if (type == UniversalSdkType::Phone) {
    co_return co_await RegisterByPhone(std::move(account), std::move(code), std::move(password));
  }
  if (type == UniversalSdkType::Email) {
    co_return co_await RegisterByEmail(std::move(account), std::move(password));
  }
  co_return ResultPair{false, ""};
}

qm::Task<ResultPair> PasswordAuthService::SendSmsCode(std::string phoneNumber) {
  qm::Log::Info("SendSMSCode start");
  Records::SendVerificationCodeArgs args;
  args.Type = Records::VerificationKind::Phone;
  args.Account = std::move(phoneNumber);
  auto outcome =
      co_await Capture(Manager()->Client->UserAuth->SendVerificationCodeAsync(std::move(args)));
  if (outcome.value) {
    qm::Log::Info("SendSMSCode end true");
    co_return ResultPair{true, Term("cloudsave/send_sms_succes", "验证码已发送")};
  }
  LogFailure("SendSMSCode", outcome.error);
  co_return ResultPair{false, E()};
}

qm::Task<ResultPair> PasswordAuthService::SendEmailVerificationCode(std::string email) {
  qm::Log::Info("SendEmailVerificationCode start");
  Records::SendVerificationCodeArgs args;
  args.Type = Records::VerificationKind::Email;
  args.Account = std::move(email);
  auto outcome =
      co_await Capture(Manager()->Client->UserAuth->SendVerificationCodeAsync(std::move(args)));
  if (outcome.value) {
    qm::Log::Info("SendEmailVerificationCode end true");
    co_return ResultPair{true, Term("cloudsave/send_sms_succes", "验证码已发送")};
  }
  LogFailure("SendEmailVerificationCode", outcome.error);
  co_return ResultPair{false, E()};
}

qm::Task<ResultPair> PasswordAuthService::VerifySmsCode(std::string phone, std::string code) {
  qm::Log::Info("VerifySmsCode " + ZaraDuz::Sdk::Agent::Param::MaskForLog(phone));
  Records::VerifyCodeArgs args;
  args.Account = std::move(phone);
  args.Code = std::move(code);
  auto outcome =
      co_await Capture(Manager()->Client->UserAuth->ValidateVerificationCodeAsync(std::move(args)));
  if (outcome.value) co_return ResultPair{true, Term("cloudsave/verify_sms_success", "验证成功")};
  LogFailure("VerifySmsCode", outcome.error);
  co_return ResultPair{false,
                       Term("cloudsave/verify_sms_fail_retry", "验证码错误，请重新获取验证码")};
}

qm::Task<ResultPair> PasswordAuthService::ResetPasswordByEmail(std::string account,
                                                               std::string newPassword) {
  Records::ResetPasswordByEmailArgs args;
  args.Email = account;
  args.Password = std::move(newPassword);
  auto outcome =
      co_await Capture(Manager()->Client->UserAuth->ResetPasswordByEmailAsync(std::move(args)));
  if (outcome.value) {
    const auto text =
        Term("cloudsave/email_sent", "已发送邮件到绑定的邮箱，请在邮箱中确认修改操作");
    CommonUiUtil::ShowDialogWindow(
        CloudSaveParent(), Term("cloudsave/msg", "通知"), text, [account] { OpenMailbox(account); },
        nullptr, CommonUiUtil::DialogOption::OnlyAgreeBtn);
    co_return ResultPair{true, text};
  }
  LogFailure("ResetPasswordByEmail", outcome.error);
  const auto code = outcome.Code();
  if (code == 1) {
    co_return ResultPair{false, Term("cloudsave/account_not_registe_try_after_registe",
                                     "该账号未注册，请注册后重试")};
  }
  if (code == 2) {
    co_return ResultPair{false, Term("cloudsave/email_sent_fail_unreachable",
                                     "重置密码失败：系统邮件无法送达到该邮箱，请联系客服人员")};
  }
  co_return ResultPair{false, With(Term("cloudsave/change_password_fail", "重置密码失败"), E())};
}

qm::Task<ResultPair> PasswordAuthService::ResetPasswordByPhone(std::string account,
                                                               std::string newPassword,
                                                               std::string smsCode) {
  qm::Log::Info("BaseChangePassword");
  Records::ResetPasswordByPhoneArgs args;
  args.Phone = std::move(account);
  args.Password = std::move(newPassword);
  args.Code = std::move(smsCode);
  auto outcome =
      co_await Capture(Manager()->Client->UserAuth->ResetPasswordByPhoneAsync(std::move(args)));
  if (outcome.value) {
    qm::Log::Info("BaseChangePassword result true");
    const auto text = Term("cloudsave/change_password_success", "密码修改成功");
    CommonUiUtil::ShowDialogWindow(CloudSaveParent(), Term("cloudsave/msg", "通知"), text, nullptr,
                                   nullptr, CommonUiUtil::DialogOption::OnlyAgreeBtn);
    co_return ResultPair{true, text};
  }
  qm::Log::Info("BaseChangePassword result false");
  LogFailure("ResetPasswordByPhone", outcome.error);
  const auto code = outcome.Code();
  if (code == 1) {
    co_return ResultPair{false, Term("cloudsave/account_not_registe_try_after_registe",
                                     "该账号未注册，请注册后重试")};
  }
  if (code == 3) {
    co_return ResultPair{
        false, Term("cloudsave/change_password_fail_smsCode_invalid", "重置密码失败：验证码错误")};
  }
  if (code == 2) {
    co_return ResultPair{false,
                         Term("cloudsave/phone_account_change_password_fail", "手机重置密码失败")};
  }
  co_return ResultPair{false, With(Term("cloudsave/change_password_fail", "重置密码失败"), E())};
}

qm::Task<ResultPair> PasswordAuthService::EmailAccountBindPhone(std::string phone,
                                                                std::string password,
                                                                std::string code, bool autoLogout) {
  qm::Log::Info("EmailAccountBindPhone");
  auto manager = Manager();
  if (!manager->HasLoggedIn()) {
    co_return ResultPair{false, Term("cloudsave/not_login", "您尚未登录，请先登录")};
  }
  Records::EditUserProfileArgs args;
  args.UpdateInput.emplace().Phone = std::move(phone);
  args.DoubleCheck.emplace().Password = std::move(password);
  args.DoubleCheck->VerificationCode = std::move(code);
  // The number goes to the account that asked, or nowhere once its session has ended.
  const auto session = manager->CurrentSession();
  auto outcome =
      co_await Capture(manager->Client->UserProfile->UpdatePasswordAuthInfoAsync(std::move(args)));
  session.Check("a phone binding's reply");
  if (outcome.value) {
    qm::Log::Info("EmailAccountBindPhone result true");
    Manager()->State->User->Phone = outcome.value->User ? outcome.value->User->Phone : std::nullopt;
    const auto text = Term("cloudsave/bind_phone_success", "手机号绑定成功");
    CommonUiUtil::ShowDialogWindow(
        CloudSaveParent(), Term("cloudsave/msg", "通知"), text,
        [autoLogout, session] {
          if (autoLogout && session.IsCurrent()) AccountSdkController::Logout();
        },
        nullptr, CommonUiUtil::DialogOption::OnlyAgreeBtn);
    co_return ResultPair{true, text};
  }
  const auto P = Term("cloudsave/bind_phone_fail", "绑定手机号失败");
  const auto server = outcome.Code();
  if (!server) {
    LogFailure("EmailAccountBindPhone", outcome.error);
    co_return ResultPair{false, With(P, E())};
  }
  qm::Log::Info("EmailAccountBindPhone result false");
  switch (*server) {
    case 1:
      co_return ResultPair{false, With(P, Term("cloudsave/sms_code_required", "缺少验证码"))};
    case 2:
      co_return ResultPair{false, With(P, Term("cloudsave/password_required", "缺少密码"))};
    case 3:
      co_return ResultPair{false,
                           With(P, Term("cloudsave/invalid_account_type", "无效的账号类型"))};
    case 4:
      co_return ResultPair{false,
                           Term("cloudsave/verify_sms_fail_retry", "验证码错误，请重新获取验证码")};
    case 5:
      co_return ResultPair{false, With(P, Term("cloudsave/password_err", "账号或密码错误"))};
    case 6:
      co_return ResultPair{false,
                           With(P, Term("cloudsave/email_already_in_use", "该邮箱账户已被绑定"))};
    case 7:
      co_return ResultPair{
          false, With(P, Term("cloudsave/phone_already_in_use", "该手机号被占用,请更换手机号"))};
    case 8:
      co_return ResultPair{false,
                           Term("cloudsave/phone_already_in_use", "该手机号被占用，请更换手机号")};
    default:
      co_return ResultPair{false, With(P, E())};
  }
}

qm::Task<ResultPair> PasswordAuthService::BaseChangeAccount(std::string newAccount,
                                                            std::string password,
                                                            std::string code) {
  qm::Log::Info("BaseChangeAccount");
  auto manager = Manager();
  if (!manager->HasLoggedIn()) {
    co_return ResultPair{false, Term("cloudsave/not_login", "您尚未登录，请先登录")};
  }
  const auto type = Sdk::AccountStateManager::MatchAccountTypeByAccount(newAccount);
  Records::EditUserProfileArgs args;
  auto& update = args.UpdateInput.emplace();
  if (type == UniversalSdkType::Phone) update.Phone = newAccount;
  if (type == UniversalSdkType::Email) update.Email = newAccount;
  args.DoubleCheck.emplace().Password = std::move(password);
  args.DoubleCheck->VerificationCode = std::move(code);
  const auto session = manager->CurrentSession();
  auto outcome =
      co_await Capture(manager->Client->UserProfile->UpdatePasswordAuthInfoAsync(std::move(args)));
  session.Check("an account change's reply");
  if (outcome.value) {
    const auto text = Term("cloudsave/change_account_success", "账户修改成功");
    // The changed account signs out; the dialog's press must not sign out a later one.
    CommonUiUtil::ShowDialogWindow(
        CloudSaveParent(), Term("cloudsave/msg", "通知"), text,
        [session] {
          if (session.IsCurrent()) AccountSdkController::Logout();
        },
        nullptr, CommonUiUtil::DialogOption::OnlyAgreeBtn);
    co_return ResultPair{true, text};
  }
  const auto server = outcome.Code();
  if (!server) {
    LogFailure("BaseChangeAccount", outcome.error);
    co_return ResultPair{false, With(Term("cloudsave/change_account_fail", "修改账户失败"), E())};
  }
  if (*server == 4) {
    co_return ResultPair{false,
                         Term("cloudsave/verify_sms_fail_retry", "验证码错误，请重新获取验证码")};
  }
  if (*server == 5) co_return ResultPair{false, Term("Err/Passwd_err", "密码错误")};
  if (*server == 8) {
    if (type == UniversalSdkType::Phone) {
      co_return ResultPair{false,
                           Term("cloudsave/phone_already_in_use", "该手机号被占用，请更换手机号")};
    }
    if (type == UniversalSdkType::Email) {
      co_return ResultPair{false,
                           Term("cloudsave/email_already_in_use", "该邮箱被占用，请更换邮箱")};
    }
    co_return ResultPair{false, ""};
  }
  co_return ResultPair{false, With(Term("cloudsave/change_account_fail", "修改账户失败"), E())};
}

}  // namespace Quillmarsh::Services::Accounts
