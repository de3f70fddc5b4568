#pragma once

// The access-token service of the questionnaire service's definition: reads the current access
// token (a bare JSON string) and asks the service to refresh it (a PUT with an empty JSON body
// and no "Accept"; any 200 ends it without reading the body). Nothing in the runtime calls it;
// the game module may. Threads as `ServiceClient`.

#include <memory>
#include <string>

#include "service_core/clients/service_client.h"

namespace Quillmarsh::Questionnaire::V1 {

class AccessTokenClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. An empty base URL resolves against the HTTP client's own.
  AccessTokenClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  virtual qm::Task<void> RefreshAsync(qm::CancellationToken cancel = {});
  // The token without its quotes.
  virtual qm::Task<std::string> GetAsync(qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Questionnaire::V1
