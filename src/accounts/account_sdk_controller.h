#pragma once

// The static entry through which the account views, the accounts facade and the minors' views
// run password-account operations: each validates its input, applies the frequency limit of its
// tag, shows the overlay and toasts, hands the request to the password-account service and
// completes with its pair (success, text). Sign-out asks the current kind's account agent when
// there is one; the facade's logout watch completes it.
//
// Main thread: every operation and continuation runs there.

#include <cstdint>
#include <string>
#include <utility>

#include "accounts/password_auth_service.h"
#include "platform/async/task.h"
#include "platform/text/enum_names.h"
#include "sdk_foundation/config/sdk_types.h"

namespace Quillmarsh::Services::Accounts {

struct AccountSdkController {
  static constexpr const char* RegisteTag = "RegisteTag";
  static constexpr const char* LoginTag = "LoginTag";
  static constexpr const char* ClickForgetPasswordTag = "ClickForgetPasswordTag";
  static constexpr const char* SendSmsCodeTag = "SendSmsCodeTag";
  static constexpr const char* VerifySMSCodeTag = "VerifySMSCodeTag";

  enum class DataType : std::int32_t {
    Email = 0,
    Phone = 1,
    DeviceId = 2,
    UUID = 3,
    CloudSaveIdentify = 4
  };
  QM_FRIEND_ENUM_NAMES(DataType, Email, Phone, DeviceId, UUID, CloudSaveIdentify)

  // The one service of the runtime, made on first use.
  static PasswordAuthService& Service();

  // The UI parents of the module's overlays, toasts and dialogs: the general one and the one the
  // account-management steps name. The service's accessors of the same names share the values.
  static Utils::UiParent& ShowLoadingTransformParent();
  static Utils::UiParent& ShowLoadingCloudSaveParent();

  // Sign-in.
  static qm::Task<ResultPair> BaseLogin(std::string account, std::string password,
                                        bool needSetChangeSvrMaxCount);
  static qm::Task<ResultPair> DefaultLogin();
  static qm::Task<ResultPair> EmailOrPhoneLogin(std::string account, std::string password);

  // Sign-out. `LogoutAll` logs out through the current kind's agent when there is one, else at
  // once; (true, the logout text) at once, nothing happening when nobody is signed in.
  static ResultPair LogoutAll();
  // Ends the local account state without raising the logout event.
  static ResultPair ExternalLogout();
  // The password account's own logout: the state manager's, with the event.
  static ResultPair Logout();

  // Checks.
  static std::pair<bool, ZaraDuz::Config::LoginType> CheckAccountValid(const std::string& str,
                                                                       std::string& checkResult);
  static bool CheckLoginPasswordValid(const std::string& str, std::string& checkResult);

  // Sign-up.
  static qm::Task<ResultPair> BaseRegeiste(std::string account, std::string code,
                                           std::string password, std::string confirmPassword);
  static qm::Task<ResultPair> CommonRegiste(std::string registeAccount,
                                            std::string verificationCode, std::string password,
                                            std::string confirmPassword);
  static qm::Task<ResultPair> EmailRegiste(std::string email, std::string verificationCode,
                                           std::string password, std::string confirmPassword);
  static qm::Task<ResultPair> PhoneRegiste(std::string phoneNumber, std::string verificationCode,
                                           std::string password, std::string confirmPassword);
  // Not available in this runtime: fails with `NotImplementedError`.
  static qm::Task<ResultPair> ChannelUidRegiste();
  static qm::Task<ResultPair> UnbindMac();

  // Codes, reset, binding and changes.
  static qm::Task<ResultPair> SendSmsCode(std::string phoneNumber);
  static qm::Task<ResultPair> SendEmailCode(std::string email);
  static qm::Task<ResultPair> VerifySmsCode(std::string phoneNumber, std::string smsCode);
  static qm::Task<ResultPair> BaseChangePassword(std::string account, std::string newpassword,
                                                 std::string smsCode);
  static qm::Task<ResultPair> CommonChangePassword(std::string account, std::string newpassword,
                                                   std::string confirmPassword,
                                                   std::string smdCode);
  static qm::Task<ResultPair> EmailChangePassword(std::string account, std::string newpassword,
                                                  std::string confirmPassword);
  static qm::Task<ResultPair> PhoneChangePassword(std::string account, std::string newpassword,
                                                  std::string confirmPassword, std::string smsCode);
  static qm::Task<ResultPair> EmailAccountBindPhone(std::string phone, std::string password,
                                                    std::string code);
  static qm::Task<ResultPair> AccountBindPhone(std::string phone, std::string password,
                                               std::string code);
  static qm::Task<ResultPair> BaseChangeAccount(std::string newAccount, std::string password,
                                                std::string code);
  static qm::Task<ResultPair> CommonChangeAccount(std::string newAccount, std::string password,
                                                  std::string code, std::string confirmNewAccount);
  static qm::Task<ResultPair> EmailChangeAccount(std::string newAccount, std::string password,
                                                 std::string code);
  static qm::Task<ResultPair> PhoneChangeAccount(std::string newAccount, std::string password,
                                                 std::string code);

  static std::string LogoutText();
  static std::string PairText(const ResultPair& pair);
};

}  // namespace Quillmarsh::Services::Accounts
