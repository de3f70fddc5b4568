#pragma once

// The request and reply records of the account service and the enumerations declared with them.
// Plain values: any thread builds, copies and reads them. Texts, lists and nested records that
// the service may leave out are optional, because null and empty differ on the wire; kinds of
// login (`UniversalSdkType`) travel as their names, this service's own enumerations as numbers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "sdk_foundation/config/sdk_types.h"

namespace Quillmarsh::Services::UserAuthService {

namespace json = qm::json;
using ZaraDuz::Config::UniversalSdkType;

// This service's kinds of login, written as numbers (there is no member 7).
enum class LoginType : std::int32_t {
  Unknown = 0,
  AccountName = 1,
  Phone = 2,
  Email = 3,
  Carrier = 4,
  Sms = 5,
  HuLuXia = 6,
  Google = 8,
  AppleGameCenter = 9,
  Steam = 10,
  Guest = 11,
  Apple = 12,
  Bilibili = 13,
  ShangYou = 14,
  FourThreeNineNine = 15,
  GooglePlay = 16,
  TapTap = 17,
  LianYun233 = 18,
  XiaoMi = 19,
  HeZi4399 = 20,
  Uc = 21,
  Game7723 = 22,
  ByteDance = 23,
  KuaiShou = 24,
  BaiDu = 25,
  Facebook = 26,
  MuMu = 27,
  Fusion = 28,
  HuaWei = 29,
};
QM_ENUM_NAMES(LoginType, Unknown, AccountName, Phone, Email, Carrier, Sms, HuLuXia, Google,
              AppleGameCenter, Steam, Guest, Apple, Bilibili, ShangYou, FourThreeNineNine,
              GooglePlay, TapTap, LianYun233, XiaoMi, HeZi4399, Uc, Game7723, ByteDance, KuaiShou,
              BaiDu, Facebook, MuMu, Fusion, HuaWei)

// Where a verification code goes.
enum class VerificationKind : std::int32_t { Email = 1, Phone = 2 };
QM_ENUM_NAMES(VerificationKind, Email, Phone)

// The service's error codes, as the "error" of an error body.
enum class LoginErrorKind : std::int32_t {
  UserNotExists = 0,
  Ok = 200,
  InvalidArgument = 10000,
  Unauthenticated = 10001,
  FunctionNotFound = 10002,
  UnExpectError = 10003,
  PlayerHasBeenBanned = 10004,
  NetworkUnavailable = 10005,
  Timeout = 10006,
  AlreadyExists = 10007,
  NativeClientError = 10008,
  LoginAttemptThrottled = 10009,
  AccountDeactivating = 10018,
  HarmonyAlreadyBound = 10019,
  HarmonyUnAuthorizePhone = 10020,
  HarmonyTokenInvalid = 10021,
};
QM_ENUM_NAMES(LoginErrorKind, UserNotExists, Ok, InvalidArgument, Unauthenticated, FunctionNotFound,
              UnExpectError, PlayerHasBeenBanned, NetworkUnavailable, Timeout, AlreadyExists,
              NativeClientError, LoginAttemptThrottled, AccountDeactivating, HarmonyAlreadyBound,
              HarmonyUnAuthorizePhone, HarmonyTokenInvalid)

enum class InspectErrorKind : std::int32_t {
  InvalidArgument = 0,
  InternalError = 1,
  UnExpected = 2,
  NativeClientError = 3,
};
QM_ENUM_NAMES(InspectErrorKind, InvalidArgument, InternalError, UnExpected, NativeClientError)

enum class BindErrorKind : std::int32_t {
  AlreadyExists = 0,
  NotFound = 1,
  Unauthenticated = 2,
  InvalidArgument = 3,
  UnExpected = 4,
};
QM_ENUM_NAMES(BindErrorKind, AlreadyExists, NotFound, Unauthenticated, InvalidArgument, UnExpected)

enum class RegisterErrorCode : std::int32_t {
  UserAlreadyExists = 1,
  InvalidArgument = 2,
  UnExpectError = 3,
};
QM_ENUM_NAMES(RegisterErrorCode, UserAlreadyExists, InvalidArgument, UnExpectError)

enum class ResetPasswordErrCode : std::int32_t {
  UserNotExists = 1,
  InvalidArgument = 2,
  Unauthenticated = 3,
  UnExpectError = 4,
};
QM_ENUM_NAMES(ResetPasswordErrCode, UserNotExists, InvalidArgument, Unauthenticated, UnExpectError)

enum class SendVerificationCodeErrorCode : std::int32_t {
  SendNotificationFailed = 0,
  InvalidArgument = 1,
  UnExpectError = 2,
};
QM_ENUM_NAMES(SendVerificationCodeErrorCode, SendNotificationFailed, InvalidArgument, UnExpectError)

enum class ValidateVerificationCodeErrorCode : std::int32_t {
  SendNotificationFailed = 0,
  InvalidArgument = 1,
  UnExpectError = 2,
};
QM_ENUM_NAMES(ValidateVerificationCodeErrorCode, SendNotificationFailed, InvalidArgument,
              UnExpectError)

enum class UpdatePasswordAuthInfoErrorKind : std::int32_t {
  None = 0,
  MissingVerificationCode = 1,
  MissingPassword = 2,
  InvalidAccountType = 3,
  VerificationCodeNotValid = 4,
  ValidateFailedPasswordNotCorrect = 5,
  ValidateFailedEmailAlreadyValidated = 6,
  ValidateFailedAlreadySet = 7,
  ValidateFailedAccountAlreadyTaken = 8,
  UnExpectError = 9,
};
QM_ENUM_NAMES(UpdatePasswordAuthInfoErrorKind, None, MissingVerificationCode, MissingPassword,
              InvalidAccountType, VerificationCodeNotValid, ValidateFailedPasswordNotCorrect,
              ValidateFailedEmailAlreadyValidated, ValidateFailedAlreadySet,
              ValidateFailedAccountAlreadyTaken, UnExpectError)

#define QM_ACCOUNT_RECORD(Name) ("Quillmarsh.Services.UserAuthService." #Name)

// Linked outside accounts.

struct AppleGameCenterProfile {
  std::optional<std::string> PlayerId;
  std::optional<std::string> TeamPlayerId;

  using Self = AppleGameCenterProfile;
  static constexpr auto kFields =
      json::Fields(json::NotNull("playerId", &Self::PlayerId).OmitNull(),
                   json::NotNull("teamPlayId", &Self::TeamPlayerId).OmitNull())
          .Named(QM_ACCOUNT_RECORD(AppleGameCenterProfile));
  bool operator==(const Self&) const = default;
};

struct GooglePlayProfile {
  std::optional<std::string> OpenId;

  using Self = GooglePlayProfile;
  static constexpr auto kFields = json::Fields(json::Optional("openId", &Self::OpenId).OmitNull())
                                      .Named(QM_ACCOUNT_RECORD(GooglePlayProfile));
  bool operator==(const Self&) const = default;
};

struct AppleProfile {
  std::optional<std::string> Sub;

  using Self = AppleProfile;
  static constexpr auto kFields = json::Fields(json::Optional("sub", &Self::Sub).OmitNull())
                                      .Named(QM_ACCOUNT_RECORD(AppleProfile));
  bool operator==(const Self&) const = default;
};

struct BilibiliProfile {
  std::optional<std::string> OpenId;
  std::optional<std::string> Username;

  using Self = BilibiliProfile;
  static constexpr auto kFields =
      json::Fields(json::Optional("openId", &Self::OpenId).OmitNull(),
                   json::Optional("username", &Self::Username).OmitNull())
          .Named(QM_ACCOUNT_RECORD(BilibiliProfile));
  bool operator==(const Self&) const = default;
};

struct ShangYouProfile {
  std::optional<std::string> ShangYouUid;
  std::optional<std::string> ChannelUid;

  using Self = ShangYouProfile;
  static constexpr auto kFields =
      json::Fields(json::Optional("shangYouUid", &Self::ShangYouUid).OmitNull(),
                   json::Optional("channelUid", &Self::ChannelUid).OmitNull())
          .Named(QM_ACCOUNT_RECORD(ShangYouProfile));
  bool operator==(const Self&) const = default;
};

// Login, profile and small replies.

struct SessionInfoLite {
  std::int64_t Uid = 0;
  std::optional<std::string> Token;
  std::int64_t Expire = 0;  // Unix seconds

  using Self = SessionInfoLite;
  static constexpr auto kFields = json::Fields(json::NotNull("uid", &Self::Uid),
                                               json::Optional("token", &Self::Token).OmitNull(),
                                               json::NotNull("expire", &Self::Expire))
                                      .Named(QM_ACCOUNT_RECORD(SessionInfoLite));
  bool operator==(const Self&) const = default;
};

struct UserProfile {
  // A value record: always written, as {} when both ids are null.
  UserAuthService::AppleGameCenterProfile AppleGameCenter{};
  std::int64_t Id = 0;
  std::int64_t CreatedAt = 0;  // Unix seconds
  std::int64_t DeactivatedAt = 0;
  std::optional<std::string> AccountName;
  std::optional<std::string> Email;
  std::optional<std::string> Phone;
  bool IsEmailValidated = false;
  std::optional<GooglePlayProfile> GooglePlay;
  std::optional<AppleProfile> Apple;
  std::optional<BilibiliProfile> Bilibili;
  std::optional<ShangYouProfile> ShangYou;

  using Self = UserProfile;
  static constexpr auto kFields =
      json::Fields(json::Optional("appleGameCenter", &Self::AppleGameCenter),
                   json::NotNull("id", &Self::Id), json::NotNull("createdAt", &Self::CreatedAt),
                   json::NotNull("deactivatedAt", &Self::DeactivatedAt),
                   json::Optional("accountName", &Self::AccountName).OmitNull(),
                   json::Optional("email", &Self::Email).OmitNull(),
                   json::Optional("phone", &Self::Phone).OmitNull(),
                   json::NotNull("isEmailValidated", &Self::IsEmailValidated),
                   json::Optional("googlePlay", &Self::GooglePlay).OmitNull(),
                   json::Optional("apple", &Self::Apple).OmitNull(),
                   json::Optional("bilibili", &Self::Bilibili).OmitNull(),
                   json::Optional("shangYou", &Self::ShangYou).OmitNull())
          .Named(QM_ACCOUNT_RECORD(UserProfile));
  bool operator==(const Self&) const = default;
};

// The channel's own user record, when a login went through a channel.
struct NativeUserInfo {
  UniversalSdkType Type = UniversalSdkType::Unknown;
  std::optional<std::string> Id;
  std::optional<std::string> Name;
  std::optional<std::string> Extra;

  using Self = NativeUserInfo;
  static constexpr auto kFields = json::Fields(json::NotNull("type", &Self::Type).ByName(),
                                               json::Optional("id", &Self::Id).OmitNull(),
                                               json::Optional("name", &Self::Name).OmitNull(),
                                               json::Optional("extra", &Self::Extra).OmitNull())
                                      .Named(QM_ACCOUNT_RECORD(NativeUserInfo));
  bool operator==(const Self&) const = default;
};

struct Player {
  std::int64_t Id = 0;
  std::optional<std::string> Status;
  bool BetaAccess = false;

  using Self = Player;
  static constexpr auto kFields = json::Fields(json::NotNull("id", &Self::Id),
                                               json::Optional("status", &Self::Status).OmitNull(),
                                               json::NotNull("betaAccess", &Self::BetaAccess))
                                      .Named(QM_ACCOUNT_RECORD(Player));
  bool operator==(const Self&) const = default;
};

// Host and token of an older gateway.
struct LegacyGateway {
  std::optional<std::string> Host;
  std::optional<std::string> Token;

  using Self = LegacyGateway;
  static constexpr auto kFields = json::Fields(json::Optional("host", &Self::Host).OmitNull(),
                                               json::Optional("token", &Self::Token).OmitNull())
                                      .Named(QM_ACCOUNT_RECORD(LegacyGateway));
  bool operator==(const Self&) const = default;
};

struct LoginReply {
  std::optional<SessionInfoLite> Session;
  std::optional<UserProfile> User;
  std::optional<NativeUserInfo> NativeUser;
  std::optional<UserAuthService::Player> Player;
  bool IsNewUser = false;
  std::optional<UserAuthService::LegacyGateway> LegacyGateway;

  using Self = LoginReply;
  static constexpr auto kFields =
      json::Fields(json::Optional("session", &Self::Session).OmitNull(),
                   json::Optional("user", &Self::User).OmitNull(),
                   json::Optional("nativeUser", &Self::NativeUser).OmitNull(),
                   json::Optional("player", &Self::Player).OmitNull(),
                   json::NotNull("isNewUser", &Self::IsNewUser),
                   json::Optional("legacyGateway", &Self::LegacyGateway).OmitNull())
          .Named(QM_ACCOUNT_RECORD(LoginReply));
};

// Any JSON object.
struct LogoutReply {
  static constexpr auto kFields = json::Fields().Named(QM_ACCOUNT_RECORD(LogoutReply));
};

struct InspectResult {
  bool Ok = false;

  static constexpr auto kFields =
      json::Fields(json::NotNull("ok", &InspectResult::Ok)).Named(QM_ACCOUNT_RECORD(InspectResult));
};

// Login requests.

struct LoginArgs {
  UniversalSdkType LoginType = UniversalSdkType::Unknown;
  std::optional<std::string> Account;
  std::optional<std::string> Password;
  std::optional<std::string> Credential;  // a channel's or a guest's credential text

  using Self = LoginArgs;
  static constexpr auto kFields =
      json::Fields(json::NotNull("loginType", &Self::LoginType).ByName(),
                   json::Optional("account", &Self::Account).OmitNull(),
                   json::Optional("password", &Self::Password).OmitNull(),
                   json::Optional("credential", &Self::Credential).OmitNull())
          .Named(QM_ACCOUNT_RECORD(LoginArgs));
};

struct PasswordLogin {
  UserAuthService::LoginType LoginType = UserAuthService::LoginType::Unknown;
  std::optional<std::string> Account;
  std::optional<std::string> Password;

  using Self = PasswordLogin;
  static constexpr auto kFields =
      json::Fields(json::NotNull("loginType", &Self::LoginType).ByNumber(),
                   json::Optional("account", &Self::Account).OmitNull(),
                   json::Optional("password", &Self::Password).OmitNull())
          .Named(QM_ACCOUNT_RECORD(PasswordLogin));
};

// Also the shape in which the Android account agent reports a Google sign-in.
struct GooglePlayLoginArgs {
  std::optional<std::string> Token;
  std::optional<std::string> Uid;
  std::optional<std::string> Email;

  using Self = GooglePlayLoginArgs;
  static constexpr auto kFields = json::Fields(json::Optional("token", &Self::Token).OmitNull(),
                                               json::Optional("uid", &Self::Uid).OmitNull(),
                                               json::Optional("email", &Self::Email).OmitNull())
                                      .Named(QM_ACCOUNT_RECORD(GooglePlayLoginArgs));
};

// Also the shape in which the Android account agent reports an Apple sign-in.
struct AppleLogin {
  std::optional<std::string> IdentityToken;

  static constexpr auto kFields =
      json::Fields(json::Optional("identityToken", &AppleLogin::IdentityToken).OmitNull())
          .Named(QM_ACCOUNT_RECORD(AppleLogin));
};

// Registration and password requests.

struct RegisterByEmailArgs {
  std::optional<std::string> Email;
  std::optional<std::string> Password;

  using Self = RegisterByEmailArgs;
  static constexpr auto kFields =
      json::Fields(json::Optional("email", &Self::Email).OmitNull(),
                   json::Optional("password", &Self::Password).OmitNull())
          .Named(QM_ACCOUNT_RECORD(RegisterByEmailArgs));
};

struct RegisterByPhoneArgs {
  std::optional<std::string> Phone;
  std::optional<std::string> Password;
  std::optional<std::string> Verification_code;

  using Self = RegisterByPhoneArgs;
  static constexpr auto kFields =
      json::Fields(json::Optional("phone", &Self::Phone).OmitNull(),
                   json::Optional("password", &Self::Password).OmitNull(),
                   json::Optional("verification_code", &Self::Verification_code).OmitNull())
          .Named(QM_ACCOUNT_RECORD(RegisterByPhoneArgs));
};

struct SendVerificationCodeArgs {
  VerificationKind Type = VerificationKind{};  // 0 has no name
  std::optional<std::string> Account;

  using Self = SendVerificationCodeArgs;
  static constexpr auto kFields = json::Fields(json::NotNull("type", &Self::Type).ByNumber(),
                                               json::Optional("account", &Self::Account).OmitNull())
                                      .Named(QM_ACCOUNT_RECORD(SendVerificationCodeArgs));
};

struct VerifyCodeArgs {
  std::optional<std::string> Account;
  std::optional<std::string> Code;

  using Self = VerifyCodeArgs;
  static constexpr auto kFields = json::Fields(json::Optional("account", &Self::Account).OmitNull(),
                                               json::Optional("code", &Self::Code).OmitNull())
                                      .Named(QM_ACCOUNT_RECORD(VerifyCodeArgs));
};

struct ResetPasswordByEmailArgs {
  std::optional<std::string> Email;
  std::optional<std::string> Password;

  using Self = ResetPasswordByEmailArgs;
  static constexpr auto kFields =
      json::Fields(json::Optional("email", &Self::Email).OmitNull(),
                   json::Optional("password", &Self::Password).OmitNull())
          .Named(QM_ACCOUNT_RECORD(ResetPasswordByEmailArgs));
};

struct ResetPasswordByPhoneArgs {
  std::optional<std::string> Phone;
  std::optional<std::string> Password;
  std::optional<std::string> Code;

  using Self = ResetPasswordByPhoneArgs;
  static constexpr auto kFields =
      json::Fields(json::Optional("phone", &Self::Phone).OmitNull(),
                   json::Optional("password", &Self::Password).OmitNull(),
                   json::Optional("code", &Self::Code).OmitNull())
          .Named(QM_ACCOUNT_RECORD(ResetPasswordByPhoneArgs));
};

// Profile requests.

struct GetUserProfileWhereInput {
  std::optional<std::vector<UniversalSdkType>> GrantTypes;

  static constexpr auto kFields =
      json::Fields(
          json::Optional("grantTypes", &GetUserProfileWhereInput::GrantTypes).OmitNull().ByName())
          .Named(QM_ACCOUNT_RECORD(GetUserProfileWhereInput));
};

struct PasswordAuthUpdateInput {
  std::optional<std::string> Phone;
  std::optional<std::string> Email;
  std::optional<std::string> Password;

  using Self = PasswordAuthUpdateInput;
  static constexpr auto kFields =
      json::Fields(json::Optional("phone", &Self::Phone).OmitNull(),
                   json::Optional("email", &Self::Email).OmitNull(),
                   json::Optional("password", &Self::Password).OmitNull())
          .Named(QM_ACCOUNT_RECORD(PasswordAuthUpdateInput));
};

struct DoubleCheckOption {
  std::optional<std::string> Password;
  LoginType VerificationBy = LoginType::Unknown;
  std::optional<std::string> VerificationCode;

  using Self = DoubleCheckOption;
  static constexpr auto kFields =
      json::Fields(json::Optional("password", &Self::Password).OmitNull(),
                   json::NotNull("verificationBy", &Self::VerificationBy).ByNumber(),
                   json::Optional("verificationCode", &Self::VerificationCode).OmitNull())
          .Named(QM_ACCOUNT_RECORD(DoubleCheckOption));
};

struct EditUserProfileArgs {
  std::optional<PasswordAuthUpdateInput> UpdateInput;
  std::optional<DoubleCheckOption> DoubleCheck;

  using Self = EditUserProfileArgs;
  static constexpr auto kFields =
      json::Fields(json::Optional("updateInput", &Self::UpdateInput).OmitNull(),
                   json::Optional("doubleCheck", &Self::DoubleCheck).OmitNull())
          .Named(QM_ACCOUNT_RECORD(EditUserProfileArgs));
};

struct InspectArgs {
  UniversalSdkType InspectType = UniversalSdkType::Unknown;
  std::optional<std::string> Credential;

  using Self = InspectArgs;
  static constexpr auto kFields =
      json::Fields(json::NotNull("inspectType", &Self::InspectType).ByName(),
                   json::Optional("credential", &Self::Credential).OmitNull())
          .Named(QM_ACCOUNT_RECORD(InspectArgs));
};

struct BindArgs {
  UniversalSdkType BindType = UniversalSdkType::Unknown;
  std::optional<std::string> Credential;

  using Self = BindArgs;
  static constexpr auto kFields =
      json::Fields(json::NotNull("bindType", &Self::BindType).ByName(),
                   json::Optional("credential", &Self::Credential).OmitNull())
          .Named(QM_ACCOUNT_RECORD(BindArgs));
};

struct CancelDeactivationRequestArgs {
  std::optional<std::string> DeactivationToken;

  static constexpr auto kFields =
      json::Fields(
          json::Optional("deactivationToken", &CancelDeactivationRequestArgs::DeactivationToken)
              .OmitNull())
          .Named(QM_ACCOUNT_RECORD(CancelDeactivationRequestArgs));
};

// Aggregated-login token.

struct GetFusionAuthTokenArgs {
  std::optional<std::string> PackageName;
  std::optional<std::string> Platform;  // must be set: a null one fails the write

  using Self = GetFusionAuthTokenArgs;
  static constexpr auto kFields =
      json::Fields(json::Optional("packageName", &Self::PackageName).OmitNull(),
                   json::Required("platform", &Self::Platform))
          .Named(QM_ACCOUNT_RECORD(GetFusionAuthTokenArgs));
};

struct GetFusionAuthTokenResponseBody {
  std::optional<std::string> Code;
  std::optional<std::string> Message;
  std::optional<std::string> Model;
  std::optional<std::string> RequestId;
  std::optional<bool> Success;

  using Self = GetFusionAuthTokenResponseBody;
  static constexpr auto kFields =
      json::Fields(json::Optional("code", &Self::Code).OmitNull(),
                   json::Optional("message", &Self::Message).OmitNull(),
                   json::Optional("model", &Self::Model).OmitNull(),
                   json::Optional("requestId", &Self::RequestId).OmitNull(),
                   json::Optional("success", &Self::Success).OmitNull())
          .Named(QM_ACCOUNT_RECORD(GetFusionAuthTokenResponseBody));
};

struct GetFusionAuthTokenResponse {
  std::optional<std::map<std::string, std::string>> Headers;
  std::optional<std::int32_t> StatusCode;
  std::optional<GetFusionAuthTokenResponseBody> Body;

  using Self = GetFusionAuthTokenResponse;
  static constexpr auto kFields =
      json::Fields(json::Optional("headers", &Self::Headers).OmitNull(),
                   json::Optional("statusCode", &Self::StatusCode).OmitNull(),
                   json::Optional("body", &Self::Body).OmitNull())
          .Named(QM_ACCOUNT_RECORD(GetFusionAuthTokenResponse));
};

#undef QM_ACCOUNT_RECORD

}  // namespace Quillmarsh::Services::UserAuthService
