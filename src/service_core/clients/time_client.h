#pragma once

// The server-time service: one GET of "/Time/UtcNow", whose reply holds the server's current
// time in Unix milliseconds as decimal text. Threads as `ServiceClient`.

#include <memory>
#include <optional>
#include <string>

#include "platform/json/fields.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::ServerTime::V1 {

struct UtcNowResponse {
  std::optional<std::string> Time;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("time", &UtcNowResponse::Time).OmitNull())
          .Named("Quillmarsh.ServerTime.V1.UtcNowResponse");
};

class TimeClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. An empty base URL resolves against the HTTP client's own.
  TimeClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  virtual qm::Task<UtcNowResponse> UtcNowAsync(qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::ServerTime::V1
