#include "service_core/clients/schedule_client.h"

namespace Quillmarsh::GiftCode::V1 {

namespace {
constexpr const char* kPath = "/v1/Schedule/RefreshStockInfo";
}

ScheduleClient::ScheduleClient(std::string baseUrl,
                               std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient)) {}

qm::Task<void> ScheduleClient::RefreshStockInfoPostAsync(qm::CancellationToken cancel) {
  return Send<void>({.method = "POST", .path = kPath}, cancel);
}

qm::Task<void> ScheduleClient::RefreshStockInfoGetAsync(qm::CancellationToken cancel) {
  return Send<void>({.method = "GET", .path = kPath}, cancel);
}

}  // namespace Quillmarsh::GiftCode::V1
