#pragma once

// The signed-in state of the account module: the user, the session and the login window's
// settings, plus the records that the account events carry. `SdkState` and its `User` are shared
// and changed in place (a banned answer writes the ban fields, a binding the phone), so they are
// held by `std::shared_ptr`. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "accounts/clients/user_auth_records.h"
#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/config/sdk_types.h"

namespace Quillmarsh::Services::Accounts::Sdk {

namespace json = qm::json;
namespace Records = UserAuthService;
using ZaraDuz::Config::UniversalSdkType;

enum class LoginStatus : std::int32_t {
  UnLogin = 0,
  LoggedIn = 1,
  Logining = 2,
  RegisteSuccess = 3,
  Registing = 4,
  ChangeAccountBind = 5,
  Banned = 6,
  Invalid = 7,
};
QM_ENUM_NAMES(LoginStatus, UnLogin, LoggedIn, Logining, RegisteSuccess, Registing,
              ChangeAccountBind, Banned, Invalid)

enum class LoginPlaneType : std::int32_t { PhoneOrEmail = 0, EmailOnly = 1 };
QM_ENUM_NAMES(LoginPlaneType, PhoneOrEmail, EmailOnly)

enum class RegisterPlaneType : std::int32_t { Phone = 0, Email = 1 };
QM_ENUM_NAMES(RegisterPlaneType, Phone, Email)

struct SdkLoginView {
  Sdk::LoginPlaneType LoginPlaneType = Sdk::LoginPlaneType::PhoneOrEmail;
  Sdk::RegisterPlaneType RegisterPlaneType = Sdk::RegisterPlaneType::Phone;
  bool Closable = true;
  std::string LastLoginAccount;  // the account of the last password login
};

// The signed-in account. Kept in the session cache under its member names.
struct User {
  std::int64_t Id = 0;
  qm::DateTimeOffset CreatedAt{};
  std::optional<std::string> AccountName;
  std::optional<std::string> Email;
  std::optional<std::string> Phone;
  bool IsEmailValidated = false;
  std::optional<Records::GooglePlayProfile> GooglePlay;
  std::optional<Records::AppleProfile> Apple;
  Records::AppleGameCenterProfile AppleGameCenter{};
  std::optional<Records::NativeUserInfo> NativeUserInfo;
  std::optional<Records::LegacyGateway> LegacyGateway;
  std::int64_t PlayerId = 0;
  bool BetaAccess = false;
  bool Banned = false;
  std::int64_t RemainingBanTime = 0;
  bool IsNewUser = false;

  // From a login reply, which must carry a user record (`MissingObjectError` otherwise); a
  // missing player record gives 0 and false.
  static User From(const Records::LoginReply& reply);
  static User From(const Records::UserProfile& profile, const Records::Player& player);
  static User From(const Records::UserProfile& profile, const Records::Player& player,
                   const Records::LegacyGateway& legacyGateway);

  using Self = User;
  static constexpr auto kFields =
      json::Fields(
          json::Optional("Id", &Self::Id), json::Optional("CreatedAt", &Self::CreatedAt),
          json::Optional("AccountName", &Self::AccountName), json::Optional("Email", &Self::Email),
          json::Optional("Phone", &Self::Phone),
          json::Optional("IsEmailValidated", &Self::IsEmailValidated),
          json::Optional("GooglePlay", &Self::GooglePlay), json::Optional("Apple", &Self::Apple),
          json::Optional("AppleGameCenter", &Self::AppleGameCenter),
          json::Optional("NativeUserInfo", &Self::NativeUserInfo),
          json::Optional("LegacyGateway", &Self::LegacyGateway),
          json::Optional("PlayerId", &Self::PlayerId),
          json::Optional("BetaAccess", &Self::BetaAccess), json::Optional("Banned", &Self::Banned),
          json::Optional("RemainingBanTime", &Self::RemainingBanTime),
          json::Optional("IsNewUser", &Self::IsNewUser))
          .Named("Quillmarsh.Services.Accounts.Sdk.User");
};

struct Session {
  std::string Token;
  qm::DateTime Expire{};  // UTC
  UniversalSdkType LoginBy = UniversalSdkType::Unknown;

  // `LoginBy` stays `Unknown`; the caller sets it.
  static Session From(const Records::SessionInfoLite& sessionInfo);
  // The session of a login reply, which must carry a token: a reply without a session or with an
  // empty token signs nobody in, and throws what an unreadable reply throws (an `ApiException`
  // of status 200 whose error body has code 100).
  static Session FromLogin(const Records::LoginReply& reply);

  using Self = Session;
  static constexpr auto kFields =
      json::Fields(json::Optional("Token", &Self::Token), json::Optional("Expire", &Self::Expire),
                   json::Optional("LoginBy", &Self::LoginBy).ByName())
          .Named("Quillmarsh.Services.Accounts.Sdk.Session");
};

struct GrantInfo {
  UniversalSdkType LoginBy = UniversalSdkType::Unknown;
  std::string OpenId;
};

struct SdkState {
  std::string UniqueId;
  LoginStatus Status = LoginStatus::UnLogin;
  UniversalSdkType CurrentLoginType = UniversalSdkType::Unknown;
  std::shared_ptr<Sdk::User> User = std::make_shared<Sdk::User>();
  Sdk::Session Session{};
  SdkLoginView View{};
};

// What the session cache holds.
struct SdkStateCache {
  Sdk::User User{};
  Sdk::Session Session{};

  static constexpr auto kFields = json::Fields(json::Optional("User", &SdkStateCache::User),
                                               json::Optional("Session", &SdkStateCache::Session))
                                      .Named("Quillmarsh.Services.Accounts.Sdk.SdkStateCache");
};

struct AccountSuccessResult {
  UniversalSdkType SdkType = UniversalSdkType::Unknown;
  bool IsRenew = false;
};

struct AccountFailResult {
  UniversalSdkType SdkType = UniversalSdkType::Unknown;
  bool IsRenew = false;
  std::int32_t ErrCode = 0;
  std::string ErrMsg;
  std::string OriginErrCode = "0";
  std::string OriginErrMsg;
  std::string Extra;
};

// The payload of the account-deletion event.
struct LogOffExtra {
  std::string Extra;
  std::string State;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk
