#pragma once

// A gateway's refusal as a JSON record ({"ok", "errorCode", "message"}), for the game module.
// Plain value; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Accounts {

enum class GatewayErrorCode : std::int32_t {
  InvalidArgument = 10000,
  Unauthenticated = 10001,
  FunctionNotFound = 10002,
  UnExpectError = 10003,
  PlayerHasBeenBanned = 10004,
  NetworkUnavailable = 10005,
  Timeout = 10006,
  AlreadyExists = 10007,
  PlayerBetaAccessNotAvailable = 10010,
  PlayerBetaAccessExpired = 10011,
  PlayerBetaAccessNotStarted = 10012,
};
QM_ENUM_NAMES(GatewayErrorCode, InvalidArgument, Unauthenticated, FunctionNotFound, UnExpectError,
              PlayerHasBeenBanned, NetworkUnavailable, Timeout, AlreadyExists,
              PlayerBetaAccessNotAvailable, PlayerBetaAccessExpired, PlayerBetaAccessNotStarted)

struct GatewayException {
  bool Ok = false;
  GatewayErrorCode ErrorCode = GatewayErrorCode{};
  std::optional<std::string> Message;

  // Throws the JSON layer's error for text that is no such record.
  static GatewayException FromJson(std::string_view json);
  // False, and no record, when reading fails in any way.
  static bool TryParse(std::string_view json, std::optional<GatewayException>& result);

  static constexpr auto kFields =
      qm::json::Fields(qm::json::NotNull("ok", &GatewayException::Ok),
                       qm::json::NotNull("errorCode", &GatewayException::ErrorCode).ByNumber(),
                       qm::json::Optional("message", &GatewayException::Message).OmitNull())
          .Named("Quillmarsh.Services.Accounts.GatewayException");
};

}  // namespace Quillmarsh::Services::Accounts
