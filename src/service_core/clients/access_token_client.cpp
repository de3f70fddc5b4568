#include "service_core/clients/access_token_client.h"

namespace Quillmarsh::Questionnaire::V1 {

AccessTokenClient::AccessTokenClient(std::string baseUrl,
                                     std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient)) {}

qm::Task<void> AccessTokenClient::RefreshAsync(qm::CancellationToken cancel) {
  return Send<void>({.method = "PUT", .path = "/AccessToken/Refresh"}, cancel);
}

qm::Task<std::string> AccessTokenClient::GetAsync(qm::CancellationToken cancel) {
  return Send<std::string>({.method = "GET", .path = "/AccessToken/Get"}, cancel);
}

}  // namespace Quillmarsh::Questionnaire::V1
