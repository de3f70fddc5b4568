#include "service_core/clients/gift_code_client.h"

namespace Quillmarsh::GiftCode::V1 {

namespace Clients = Services::Clients;

GiftCodeClient::GiftCodeClient(std::string baseUrl,
                               std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient),
                    Clients::ClientOptions{.whenOffline = Clients::Offline::Try}) {}

qm::Task<ExchangeReply> GiftCodeClient::ExchangeAsync(std::optional<ExchangeRequest> body,
                                                      qm::CancellationToken cancel) {
  return Send<ExchangeReply>({.method = "POST", .path = "/v1/GiftCode/Exchange"}, std::move(body),
                             cancel);
}

}  // namespace Quillmarsh::GiftCode::V1
