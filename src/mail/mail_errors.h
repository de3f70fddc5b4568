#pragma once

// The error records and named results of the mail feature, and the failure that carries a
// poll attempt's error to the retry step. Plain values: any thread.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "accounts/claimed_platform_game_items.h"
#include "mail/mail_records.h"
#include "service_core/core/result.h"

namespace Quillmarsh::Services::Accounts::Features {

using MailService::V1::AcceptAttachmentsResponse;
using MailService::V1::ClaimedPlatformGameItems;

struct AcceptMailAttachmentsError {
  std::optional<std::string> RawMessage;
  std::int32_t StatusCode = 0;
};

struct GetNotifyAttachmentsError {
  std::optional<std::string> RawMessage;
  std::int32_t StatusCode = 0;
};

// One failed poll attempt, so that the retry step sees it; it never leaves the poll.
class RetryCountExhaustedException : public std::runtime_error {
 public:
  RetryCountExhaustedException(const std::optional<std::string>& message, std::int32_t statusCode)
      : std::runtime_error(message.value_or("")), Message(message), StatusCode(statusCode) {}

  std::optional<std::string> Message;
  std::int32_t StatusCode;
};

class AcceptMailAttachments
    : public Core::Result<AcceptAttachmentsResponse, AcceptMailAttachmentsError> {
 public:
  AcceptMailAttachments() = default;
};

class GetNotifyAttachments
    : public Core::Result<std::vector<ClaimedPlatformGameItems>, GetNotifyAttachmentsError> {
 public:
  GetNotifyAttachments() = default;
};

}  // namespace Quillmarsh::Services::Accounts::Features
