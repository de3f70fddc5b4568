#pragma once

// The result values that the service core's operation wrappers hand to the game module: the error
// kinds of the announcement, configuration and server-time wrappers, the gift-code outcome and
// the named results. Plain values; built on the thread that completes a request, read anywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/enum_names.h"
#include "platform/text/guid.h"
#include "platform/time/date_time.h"
#include "service_core/clients/announcement_client.h"
#include "service_core/core/failure.h"
#include "service_core/core/result.h"

namespace Quillmarsh::Services::Core {

// `NetworkNotReachable` is part of the wire of results but no wrapper produces it.
enum class FetchAnnouncementsErrorKind : std::int32_t {
  InternalError = 1,
  NetworkNotReachable = 2,
  JsonSerializationError = 3,
  UnknownError = 4,
};
QM_ENUM_NAMES(FetchAnnouncementsErrorKind, InternalError, NetworkNotReachable,
              JsonSerializationError, UnknownError)

enum class FetchConfigurationsErrorKind : std::int32_t {
  InternalError = 1,
  NetworkNotReachable = 2,
  JsonSerializationError = 3,
  UnknownError = 4,
};
QM_ENUM_NAMES(FetchConfigurationsErrorKind, InternalError, NetworkNotReachable,
              JsonSerializationError, UnknownError)

enum class GetUtcDateTimeErrorKind : std::int32_t {
  InternalError = 1,
  NetworkNotReachable = 2,
  JsonSerializationError = 3,
  UnknownError = 4,
};
QM_ENUM_NAMES(GetUtcDateTimeErrorKind, InternalError, NetworkNotReachable, JsonSerializationError,
              UnknownError)

struct GiftInfo {
  qm::Guid Guid{};
  std::string PayLoad;
};

struct ExchangeGiftCodeError {
  std::string Message;
  std::int32_t StatusCode = 0;

  std::string ToString() const { return std::to_string(StatusCode) + " " + Message; }
};

using AnnouncementList = std::vector<Announcement::V1::AnnouncementOpenAPIModel>;

class FetchAnnouncementsResult
    : public Result<AnnouncementList, Failure<FetchAnnouncementsErrorKind>> {
 public:
  using Base = Result<AnnouncementList, Failure<FetchAnnouncementsErrorKind>>;
  explicit FetchAnnouncementsResult(const Base& result) : Base(result) {}
};

// Over `std::optional<T>`: a configuration text without a JSON value reads as none, which
// differs from an empty map.
template <class T>
class FetchConfigurationsResult
    : public Result<std::optional<T>, Failure<FetchConfigurationsErrorKind>> {
 public:
  using Base = Result<std::optional<T>, Failure<FetchConfigurationsErrorKind>>;
  explicit FetchConfigurationsResult(const Base& result) : Base(result) {}
};

class ExchangeGiftCodeResult : public Result<GiftInfo, ExchangeGiftCodeError> {
 public:
  using Base = Result<GiftInfo, ExchangeGiftCodeError>;
  explicit ExchangeGiftCodeResult(const Base& result) : Base(result) {}
};

class GetUtcDateTimeResult : public Result<qm::DateTimeOffset, Failure<GetUtcDateTimeErrorKind>> {
 public:
  using Base = Result<qm::DateTimeOffset, Failure<GetUtcDateTimeErrorKind>>;
  explicit GetUtcDateTimeResult(const Base& result) : Base(result) {}
};

}  // namespace Quillmarsh::Services::Core
