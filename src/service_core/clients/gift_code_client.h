#pragma once

// The gift-code service: exchanges a code that the player entered for the gift it stands for.
// Unlike the other clients, an exchange is sent even when the engine reports no network; only a
// failed send then becomes -100 "Network Unreachable". The service reports its own refusals in
// the error body's "error" member (`ErrorCode`), with a readable text in "msg". Threads as
// `ServiceClient`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "platform/text/guid.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::GiftCode::V1 {

// The service's own, shorter copy of the common codes.
enum class CommonErrorCodes : std::int32_t {
  SUCCESS = 0,
  INVALID_INPUT = 1,
  NOT_FOUND = 2,
  ALREADY_EXISTS = 3,
  TEMPORARY_UNAVAILABLE = 4,
  INTERNAL_ERROR = 100,
};
QM_ENUM_NAMES(CommonErrorCodes, SUCCESS, INVALID_INPUT, NOT_FOUND, ALREADY_EXISTS,
              TEMPORARY_UNAVAILABLE, INTERNAL_ERROR)

// The exchange's own refusals.
enum class ErrorCode : std::int32_t {
  DuplicateExchange = 20000,  // the code was already exchanged
  VersionInvalid = 20001,
  ChannelInvalid = 20002,
  UnderStock = 20003,
  OutOfDate = 20004,
  Offline = 20005,
  CodeInvalid = 20006,
  BusyStatus = 20007,
  ErrorUnknown = 20008,
  GiftIdLimit = 20009,  // a limit per gift has been reached
};
QM_ENUM_NAMES(ErrorCode, DuplicateExchange, VersionInvalid, ChannelInvalid, UnderStock, OutOfDate,
              Offline, CodeInvalid, BusyStatus, ErrorUnknown, GiftIdLimit)

struct ExchangeRequest {
  // Always written; a null code fails when the body is written, before anything is sent.
  std::optional<std::string> Code;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Required("code", &ExchangeRequest::Code).WriteNull())
          .Named("Quillmarsh.GiftCode.V1.ExchangeRequest");
};

struct ExchangeReply {
  qm::Guid Id{};                       // may be missing (all zero), never null
  std::optional<std::string> Content;  // the gift itself, as text

  static constexpr auto kFields =
      qm::json::Fields(qm::json::NotNull("id", &ExchangeReply::Id),
                       qm::json::Optional("content", &ExchangeReply::Content).OmitNull())
          .Named("Quillmarsh.GiftCode.V1.ExchangeReply");
};

class GiftCodeClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. An empty base URL resolves against the HTTP client's own.
  GiftCodeClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  // No record at all is sent as the JSON null.
  virtual qm::Task<ExchangeReply> ExchangeAsync(std::optional<ExchangeRequest> body,
                                                qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::GiftCode::V1
