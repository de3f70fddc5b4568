#include "service_core/clients/agreement_client.h"

namespace Quillmarsh::Agreement::V1 {

namespace {
constexpr const char* kPath = "/Agreement/Agreements";
}

AgreementClient::AgreementClient(std::string baseUrl,
                                 std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient)) {}

qm::Task<AgreementInfo> AgreementClient::AgreementsGetAsync(qm::CancellationToken cancel) {
  return Send<AgreementInfo>({.method = "GET", .path = kPath}, cancel);
}

qm::Task<AgreementInfo> AgreementClient::AgreementsPostAsync(qm::CancellationToken cancel) {
  // No record, so the body is the empty JSON text whatever the compression setting says.
  return Send<AgreementInfo>({.method = "POST", .path = kPath}, cancel);
}

}  // namespace Quillmarsh::Agreement::V1
