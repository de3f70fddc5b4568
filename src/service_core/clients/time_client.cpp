/*
 * Binds the server-time request to the shared `ServiceClient`, which sends it and yields the reply
 * as a typed `UtcNowResponse`.
 */
#include "service_core/clients/time_client.h"

namespace Quillmarsh::ServerTime::V1 {

TimeClient::TimeClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient)) {}

qm::Task<UtcNowResponse> TimeClient::UtcNowAsync(qm::CancellationToken cancel) {
  return Send<UtcNowResponse>({.method = "GET", .path = "/Time/UtcNow"}, cancel);
}

}  // namespace Quillmarsh::ServerTime::V1
