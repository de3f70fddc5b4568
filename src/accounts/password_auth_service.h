#pragma once

// The account-service requests of password accounts (a phone number or an e-mail address):
// password login, local logout, sign-up by e-mail or phone, verification codes, password reset,
// binding a phone to the signed-in account and changing its phone or e-mail. Each operation ends
// in one pair (success, text for the player); a failed request never ends in an exception. The
// account controller makes the one instance and is its only caller; it does the input checks,
// limits and overlays, this service the requests and the dialogs that need the player.
//
// Main thread: every outcome is handled there before its first step. No password or code is
// ever written to a log. The replies that act on the account (login, sign-up, phone binding,
// account change) act only for the session that sent them: a reply that comes after it has ended
// is logged and dropped, and the task ends with `qm::OwnerEndedError`.

#include <string>
#include <utility>

#include "accounts/common_ui_util.h"
#include "platform/async/task.h"

namespace Quillmarsh::Services::Accounts {

using ResultPair = std::pair<bool, std::string>;

class PasswordAuthService {
 public:
  // Registers the five frequency-limit tags.
  PasswordAuthService();

  // The module's two UI parents, the very values the controller's accessors give.
  Utils::UiParent& ShowLoadingTransformParent();
  Utils::UiParent& ShowLoadingCloudSaveParent();

  qm::Task<ResultPair> BaseLogin(std::string account, std::string password, bool activeCall);
  ResultPair Logout();
  qm::Task<ResultPair> RegisterByEmail(std::string email, std::string password);
  qm::Task<ResultPair> RegisterByPhone(std::string phone, std::string code, std::string password);
  qm::Task<ResultPair> BaseRegister(std::string account, std::string code, std::string password);
  qm::Task<ResultPair> SendSmsCode(std::string phoneNumber);
  qm::Task<ResultPair> SendEmailVerificationCode(std::string email);
  qm::Task<ResultPair> VerifySmsCode(std::string phone, std::string code);
  qm::Task<ResultPair> ResetPasswordByEmail(std::string account, std::string newPassword);
  qm::Task<ResultPair> ResetPasswordByPhone(std::string account, std::string newPassword,
                                            std::string smsCode);
  qm::Task<ResultPair> EmailAccountBindPhone(std::string phone, std::string password,
                                             std::string code, bool autoLogout);
  qm::Task<ResultPair> BaseChangeAccount(std::string newAccount, std::string password,
                                         std::string code);
};

}  // namespace Quillmarsh::Services::Accounts
