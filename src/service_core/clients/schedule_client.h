#pragma once

// The gift-code service's stock refresh, in a POST (empty JSON body) and a GET form. Both are
// void: a 200 ends them without reading the body, and they send no "Accept". Nothing in the
// runtime calls them; the game module may. Threads as `ServiceClient`.

#include <memory>
#include <string>

#include "service_core/clients/service_client.h"

namespace Quillmarsh::GiftCode::V1 {

class ScheduleClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. An empty base URL resolves against the HTTP client's own.
  ScheduleClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  virtual qm::Task<void> RefreshStockInfoPostAsync(qm::CancellationToken cancel = {});
  virtual qm::Task<void> RefreshStockInfoGetAsync(qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::GiftCode::V1
