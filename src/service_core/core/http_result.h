#pragma once

// Plain records for JSON posts: the outcome of the core's JSON post, and the shape of a JSON error
// body that the game module may read ("errorCode", "message", "ok"). Any thread.

#include <string>

#include "platform/json/fields.h"

namespace Quillmarsh::Services::Core {

template <class T, class TE>
struct HttpResult {
  bool Ok = false;
  TE ErrorCode{};
  T Data{};
};

template <class T>
struct HttpError {
  T errorCode{};
  std::string message;
  bool ok = false;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("errorCode", &HttpError::errorCode),
                       qm::json::Optional("message", &HttpError::message),
                       qm::json::Optional("ok", &HttpError::ok))
          .Named("Quillmarsh.Services.Core.HttpError");
};

}  // namespace Quillmarsh::Services::Core
