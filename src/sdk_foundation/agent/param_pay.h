#pragma once

// The records that travel with the agent events: a pay result (`ParamPay` with its `PayState`),
// login data (`ParamLogin`) and login errors (`SdkError`). Plain values, built and read on one
// thread at a time.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "platform/time/date_time.h"

namespace ZaraDuz::Agent {

enum class PayState : std::int32_t { Success = 0, Fail = 1, Cancel = 2, Unknown = 3 };
QM_ENUM_NAMES(PayState, Success, Fail, Cancel, Unknown)

struct ParamPay {
  std::optional<std::string> orderId;  // the system's order id
  std::optional<std::string> productId;
  std::optional<std::string> purchaseToken;   // the store's, where a store gives one
  std::optional<std::string> channelOrderId;  // the channel's or store's own order id
  std::optional<std::string> extra;
  std::optional<qm::DateTimeOffset> dateTimeOffset;  // the purchase time, where known

  // For logs. The purchase token is a credential: only its presence shows.
  std::string ToString() const;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("orderId", &ParamPay::orderId),
                       qm::json::Optional("productId", &ParamPay::productId),
                       qm::json::Optional("purchaseToken", &ParamPay::purchaseToken),
                       qm::json::Optional("channelOrderId", &ParamPay::channelOrderId),
                       qm::json::Optional("extra", &ParamPay::extra),
                       qm::json::Optional("dateTimeOffset", &ParamPay::dateTimeOffset))
          .Named("ZaraDuz.Agent.ParamPay");
};

struct ParamLogin {
  std::string name;
  std::string token;
  std::string uid;
  std::string email;
  std::string extra;

  // "ParamLogin uid:7 ..."; never the token.
  std::string ToString() const;
};

struct SdkError {
  std::string errorCode;
  std::string message;
  std::exception_ptr exception;

  explicit SdkError(std::string errorCode) : errorCode(std::move(errorCode)) {}
  SdkError(std::string errorCode, std::string message)
      : errorCode(std::move(errorCode)), message(std::move(message)) {}
  SdkError(std::string errorCode, std::string message, std::exception_ptr exception)
      : errorCode(std::move(errorCode)),
        message(std::move(message)),
        exception(std::move(exception)) {}
};

}  // namespace ZaraDuz::Agent
