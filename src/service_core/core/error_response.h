#pragma once

// The server's error body, also built locally for failures that never reached the server, and the
// shared codes that its `Error` holds. A plain record; any thread.

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Core::Errors {

enum class CommonErrorCodes : std::int32_t {
  SUCCESS = 0,
  INVALID_INPUT = 1,
  NOT_FOUND = 2,
  ALREADY_EXISTS = 3,
  TEMPORARY_UNAVAILABLE = 4,
  CLOSED = 5,
  NETWORK_UNREACHABLE = 30,
  NETWORK_TIMEOUT = 31,
  NETWORK_UNTRUSTED = 32,
  RATE_LIMITED = 33,
  OVERLOAD = 34,
  INTERNAL_ERROR = 100,
};
QM_ENUM_NAMES(CommonErrorCodes, SUCCESS, INVALID_INPUT, NOT_FOUND, ALREADY_EXISTS,
              TEMPORARY_UNAVAILABLE, CLOSED, NETWORK_UNREACHABLE, NETWORK_TIMEOUT,
              NETWORK_UNTRUSTED, RATE_LIMITED, OVERLOAD, INTERNAL_ERROR)

struct ErrorResponse {
  // A server code or one of `CommonErrorCodes`.
  std::int32_t Error = 0;
  std::optional<std::string> Msg;
  std::optional<std::map<std::string, std::string>> Errordetails;
  // Not on the wire: the failure behind a locally built response.
  std::exception_ptr Exception;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::NotNull("error", &ErrorResponse::Error),
                       qm::json::Optional("msg", &ErrorResponse::Msg).OmitNull(),
                       qm::json::Optional("errordetails", &ErrorResponse::Errordetails).OmitNull())
          .Named("Quillmarsh.Services.Core.Errors.ErrorResponse");
};

}  // namespace Quillmarsh::Services::Core::Errors
