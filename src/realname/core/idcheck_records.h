/*
 * Describes the service's JSON bodies as plain structs, each with a `kFields` table that ties a
 * JSON name to a member. The tables decide what is written and read: a member without an entry is
 * neither sent nor filled. Each entry also sets the rule for a missing or null value, and where a
 * missing value is allowed the member keeps its initial value. The response records wrap the
 * identity records, so a broken identity makes the whole reply fail.
 */
#pragma once

// The records of the identity-check service. Requests leave null texts out; replies read each
// field as optional, non-null if present, or required. Enumerations travel by name. The two
// identity records keep the members they do not name and write them back.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json/fields.h"
#include "platform/json/value.h"
#include "platform/text/enum_names.h"

namespace Quillmarsh::Idcheck::V1 {

namespace json = qm::json;

// The enumerator names are the text on the wire: `PASS` travels as "PASS", not as 1. Renaming one
// changes the protocol.
enum class ValidateStatus : std::int32_t {
  UNKNOWN = 0,
  PASS = 1,
  REJECT = 2,
  PENDING = 3,
  PERMISSIVE = 4
};
// A new enumerator must be added to this list as well, since the conversion by name works from it.
QM_ENUM_NAMES(ValidateStatus, UNKNOWN, PASS, REJECT, PENDING, PERMISSIVE)

enum class EventType : std::int32_t { UNKNOWN = 0, SessionBegin = 1, SessionEnd = 2 };
QM_ENUM_NAMES(EventType, UNKNOWN, SessionBegin, SessionEnd)

struct ValidateRequest {
  // Null and empty differ: a null text is left out of the body, an empty one is sent as "".
  std::optional<std::string> Idcard;
  std::optional<std::string> Name;
  // A plain number has no null state, so it is written even when it is 0.
  std::int32_t Waitms = 0;

  // With `Idcard` "X", no `Name` and `Waitms` 0 the body is {"idcard":"X","waitms":0}.
  static constexpr auto kFields =
      json::Fields(json::Optional("idcard", &ValidateRequest::Idcard).OmitNull(),
                   json::Optional("name", &ValidateRequest::Name).OmitNull(),
                   json::Optional("waitms", &ValidateRequest::Waitms))
          .Named("Quillmarsh.Idcheck.V1.ValidateRequest");
};

struct NotifyUserSessionRequest {
  std::optional<std::string> Sessionid;
  // Left unset, this is sent as "UNKNOWN", so the caller has to choose `SessionBegin` or
  // `SessionEnd`.
  EventType Type = EventType::UNKNOWN;
  std::optional<std::string> Deviceid;

  static constexpr auto kFields =
      json::Fields(json::Optional("sessionid", &NotifyUserSessionRequest::Sessionid).OmitNull(),
                   json::Optional("type", &NotifyUserSessionRequest::Type).ByName(),
                   json::Optional("deviceid", &NotifyUserSessionRequest::Deviceid).OmitNull())
          .Named("Quillmarsh.Idcheck.V1.NotifyUserSessionRequest");
};

// Both texts may be null, and the body is then an empty object.
struct SessionHeartBeatRequest {
  std::optional<std::string> Sessionid;
  std::optional<std::string> Deviceid;

  static constexpr auto kFields =
      json::Fields(json::Optional("sessionid", &SessionHeartBeatRequest::Sessionid).OmitNull(),
                   json::Optional("deviceid", &SessionHeartBeatRequest::Deviceid).OmitNull())
          .Named("Quillmarsh.Idcheck.V1.SessionHeartBeatRequest");
};

struct GameTimeReportRequest {
  // Always sent, so a report of 300 without a country is {"seconds":300}.
  std::int64_t Seconds = 0;
  std::optional<std::string> Country;

  static constexpr auto kFields =
      json::Fields(json::Optional("seconds", &GameTimeReportRequest::Seconds),
                   json::Optional("country", &GameTimeReportRequest::Country).OmitNull())
          .Named("Quillmarsh.Idcheck.V1.GameTimeReportRequest");
};

// A record without a country is still a record and goes out as {}. That differs from passing no
// record to `GetGameTimeAsync`, which fails before sending.
struct GetGameTimeRequest {
  std::optional<std::string> Country;

  static constexpr auto kFields =
      json::Fields(json::Optional("country", &GetGameTimeRequest::Country).OmitNull())
          .Named("Quillmarsh.Idcheck.V1.GetGameTimeRequest");
};

struct ValidateVNRequest {
  std::optional<std::string> UserName;
  std::optional<std::string> FullName;
  std::optional<std::string> Address;
  std::optional<std::string> Email;
  std::optional<std::string> PhoneNumber;
  std::optional<std::string> IdentifyNumber;
  // Like `AgreeTermTime`, a plain number: left unset it is sent as 0, and the receiver cannot tell
  // that from a real 0. The texts around it are simply left out when null.
  std::int64_t Birthday = 0;
  std::optional<std::string> DeviceRegister;
  std::int64_t AgreeTermTime = 0;

  static constexpr auto kFields =
      json::Fields(json::Optional("userName", &ValidateVNRequest::UserName).OmitNull(),
                   json::Optional("fullName", &ValidateVNRequest::FullName).OmitNull(),
                   json::Optional("address", &ValidateVNRequest::Address).OmitNull(),
                   json::Optional("email", &ValidateVNRequest::Email).OmitNull(),
                   json::Optional("phoneNumber", &ValidateVNRequest::PhoneNumber).OmitNull(),
                   json::Optional("identifyNumber", &ValidateVNRequest::IdentifyNumber).OmitNull(),
                   json::Optional("birthday", &ValidateVNRequest::Birthday),
                   json::Optional("deviceRegister", &ValidateVNRequest::DeviceRegister).OmitNull(),
                   json::Optional("agreeTermTime", &ValidateVNRequest::AgreeTermTime))
          .Named("Quillmarsh.Idcheck.V1.ValidateVNRequest");
};

// The four texts are independent, and any that is null is left out. For example, with only `Os`
// set the body has the single member "os".
struct LoginHistoryVNRequest {
  std::optional<std::string> UserName;
  std::optional<std::string> DeviceId;
  std::optional<std::string> DeviceName;
  std::optional<std::string> Os;

  static constexpr auto kFields =
      json::Fields(json::Optional("userName", &LoginHistoryVNRequest::UserName).OmitNull(),
                   json::Optional("deviceId", &LoginHistoryVNRequest::DeviceId).OmitNull(),
                   json::Optional("deviceName", &LoginHistoryVNRequest::DeviceName).OmitNull(),
                   json::Optional("os", &LoginHistoryVNRequest::Os).OmitNull())
          .Named("Quillmarsh.Idcheck.V1.LoginHistoryVNRequest");
};

struct ChangePurchasedAmountRequest {
  // A whole number that is always sent, 0 included, whereas the amount read back in
  // `GetPurchasedAmountResponse` is a float.
  std::int64_t Amount = 0;

  static constexpr auto kFields =
      json::Fields(json::Optional("amount", &ChangePurchasedAmountRequest::Amount))
          .Named("Quillmarsh.Idcheck.V1.ChangePurchasedAmountRequest");
};

// The identity inside both `ValidateResponse` and `GetIdentityResponse`. All seven named members
// are required, so an object that lacks just "city" is refused, not filled with an empty text.
struct UserIdentity {
  std::string Name;
  std::string Gender;
  std::int64_t Birthday = 0;
  std::string Province;
  std::string City;
  // Belongs to the identity and is required here; the separate `Status` of `ValidateResponse` may
  // be missing.
  ValidateStatus Status = ValidateStatus::UNKNOWN;
  std::int32_t Changes = 0;
  // Receives members without an entry in the table, such as one the service adds later. Once a
  // name gets its own entry, its value goes to that member and is no longer found here.
  json::Object AdditionalProperties;

  static constexpr auto kFields =
      json::Fields(json::Required("name", &UserIdentity::Name),
                   json::Required("gender", &UserIdentity::Gender),
                   json::Required("birthday", &UserIdentity::Birthday),
                   json::Required("province", &UserIdentity::Province),
                   json::Required("city", &UserIdentity::City),
                   json::Required("status", &UserIdentity::Status).ByName(),
                   json::Required("changes", &UserIdentity::Changes),
                   json::KeepUnknown(&UserIdentity::AdditionalProperties))
          .Named("Quillmarsh.Idcheck.V1.UserIdentity");
};

// Has the nine members of `ValidateVNRequest` plus `RegistrationTime` and `Ip`. The texts are not
// optional here, because a reply must contain them.
struct VNUserIdentity {
  std::string UserName;
  std::string FullName;
  std::string Address;
  std::string Email;
  std::string PhoneNumber;
  std::string IdentifyNumber;
  std::int64_t Birthday = 0;
  std::string DeviceRegister;
  // The one named member that may be missing: it then stays 0, while an explicit null is an error.
  // Treat 0 as "not given".
  std::int64_t AgreeTermTime = 0;
  std::int64_t RegistrationTime = 0;
  std::string Ip;
  json::Object AdditionalProperties;

  static constexpr auto kFields =
      json::Fields(json::Required("userName", &VNUserIdentity::UserName),
                   json::Required("fullName", &VNUserIdentity::FullName),
                   json::Required("address", &VNUserIdentity::Address),
                   json::Required("email", &VNUserIdentity::Email),
                   json::Required("phoneNumber", &VNUserIdentity::PhoneNumber),
                   json::Required("identifyNumber", &VNUserIdentity::IdentifyNumber),
                   json::Required("birthday", &VNUserIdentity::Birthday),
                   json::Required("deviceRegister", &VNUserIdentity::DeviceRegister),
                   json::NotNull("agreeTermTime", &VNUserIdentity::AgreeTermTime),
                   json::Required("registrationTime", &VNUserIdentity::RegistrationTime),
                   json::Required("ip", &VNUserIdentity::Ip),
                   json::KeepUnknown(&VNUserIdentity::AdditionalProperties))
          .Named("Quillmarsh.Idcheck.V1.VNUserIdentity");
};

struct ValidateResponse {
  // A reply without "status" leaves `UNKNOWN`, so test for the wanted value and do not take "not
  // `REJECT`" as a pass. An explicit null fails the read.
  ValidateStatus Status = ValidateStatus::UNKNOWN;
  // Missing or null gives an empty optional, whatever the status says, so check it before use.
  std::optional<UserIdentity> User;

  static constexpr auto kFields =
      json::Fields(json::NotNull("status", &ValidateResponse::Status).ByName(),
                   json::Optional("user", &ValidateResponse::User))
          .Named("Quillmarsh.Idcheck.V1.ValidateResponse");
};

// The reply {} reads without an error and leaves `User` empty, so a successful call does not prove
// that an identity exists.
struct GetIdentityResponse {
  std::optional<UserIdentity> User;

  static constexpr auto kFields = json::Fields(json::Optional("user", &GetIdentityResponse::User))
                                      .Named("Quillmarsh.Idcheck.V1.GetIdentityResponse");
};

struct GetPurchasedAmountResponse {
  // Stays 0 when the reply leaves the amount out, which looks the same as no spending; a null is
  // refused.
  float Amount = 0;  // yuan

  static constexpr auto kFields =
      json::Fields(json::NotNull("amount", &GetPurchasedAmountResponse::Amount))
          .Named("Quillmarsh.Idcheck.V1.GetPurchasedAmountResponse");
};

struct GetGameTimeResponse {
  // The same rule as the amount above: a missing value reads as 0 seconds played, a null fails.
  std::int64_t Seconds = 0;

  static constexpr auto kFields =
      json::Fields(json::NotNull("seconds", &GetGameTimeResponse::Seconds))
          .Named("Quillmarsh.Idcheck.V1.GetGameTimeResponse");
};

// Follows the rules of `ValidateResponse`, but its `User` is the larger `VNUserIdentity`, so the
// required members differ.
struct ValidateVNResponse {
  ValidateStatus Status = ValidateStatus::UNKNOWN;
  std::optional<VNUserIdentity> User;

  static constexpr auto kFields =
      json::Fields(json::NotNull("status", &ValidateVNResponse::Status).ByName(),
                   json::Optional("user", &ValidateVNResponse::User))
          .Named("Quillmarsh.Idcheck.V1.ValidateVNResponse");
};

struct GetIdentityVNResponse {
  // Empty for a reply without a user. When a user is present, each of its required members must be
  // too, or the whole reply fails.
  std::optional<VNUserIdentity> User;

  static constexpr auto kFields = json::Fields(json::Optional("user", &GetIdentityVNResponse::User))
                                      .Named("Quillmarsh.Idcheck.V1.GetIdentityVNResponse");
};

}  // namespace Quillmarsh::Idcheck::V1
