#pragma once

// MQTT 5 reason codes, for logs and for the few codes that callers act on. The codes share one
// numeric space across packet kinds; only 0 reads differently: "Success" in CONNACK,
// "NormalDisconnection" in DISCONNECT. An unknown code is named by its number.

#include <string>

namespace qm::mqtt {

namespace ReasonCode {
inline constexpr int kSuccess = 0;
inline constexpr int kNormalDisconnection = 0;
inline constexpr int kUnspecifiedError = 128;
inline constexpr int kBadUserNameOrPassword = 134;
inline constexpr int kNotAuthorized = 135;
inline constexpr int kServerUnavailable = 136;
inline constexpr int kKeepAliveTimeout = 141;
inline constexpr int kAdministrativeAction = 152;
}  // namespace ReasonCode

// "Success", "NotAuthorized", "ServerUnavailable", ... or the code in decimal.
std::string ConnectReasonName(int code);
// "NormalDisconnection", "KeepAliveTimeout", "AdministrativeAction", ... or the code in decimal.
std::string DisconnectReasonName(int code);

}  // namespace qm::mqtt
