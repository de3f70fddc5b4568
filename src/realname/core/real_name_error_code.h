#pragma once

// The status codes of the real-name and anti-addiction component. `StatusCode` fields hold one of
// these, one of the plain codes below, or an HTTP status passed through. Never serialised.

#include <cstdint>

namespace Quillmarsh::RealName::Model {

enum class RealNameErrorCode : std::int32_t {
  NetWorkError = 100,
  Reject = 300,
  Pending = 301,
  Permissive = 302,
  CertificateAuthenticationException = 501,
  UnkonwnError = 502,
  CanPlayRealNameInfoNotReady = 503,
  CanPlayNotMeetCADPAAge = 504,
  CanPlayNotInAllowedTime = 505,
  RealNameLocalCheckFailed = 1001,
  ChangeAccount = 1002,
  QuitGame = 1003,
  CanPurchasePriceExceedOnceLimit = 1004,
  CanPurchasePriceExceedMonthlyLimit = 1005,
  PaymentLimitNotFound = 1006,
  PaymentLimitNotEnough = 1007,
  CanPurchaseRequestInProgress = 1008,
  GetPurchasedAmountFailed = 1009,
  GetPurchasedAmountThrottled = 1010,
  CadpaAgeLimit = 1011,
  VietnamAgeLimit = 1012,
  VietnamPlayTimeLimit150 = 1013,
  VietnamPlayTimeLimit180 = 1014,
  NotSupportGame = 1015,
  NotVerified = 1016,
};

constexpr std::int32_t Code(RealNameErrorCode code) {
  return static_cast<std::int32_t>(code);
}

// Plain codes used beside the enumeration.
inline constexpr std::int32_t kNetworkUnreachable = 30;  // nothing could be sent
inline constexpr std::int32_t kNetworkTimeout = 31;      // the caller's time-out ran out
inline constexpr std::int32_t kNotOnRecord = 404;        // no identity is on record

}  // namespace Quillmarsh::RealName::Model
