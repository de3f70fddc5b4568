#include "service_core/clients/configurator_client.h"

namespace Quillmarsh::Configurator::V1 {

namespace {
constexpr const char* kPath = "/Configurator/Configurations";
}

ConfiguratorClient::ConfiguratorClient(std::string baseUrl,
                                       std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient)) {}

qm::Task<ConfigurationInfo> ConfiguratorClient::ConfigurationsPostAsync(
    qm::CancellationToken cancel) {
  return Send<ConfigurationInfo>({.method = "POST", .path = kPath}, cancel);
}

qm::Task<ConfigurationInfo> ConfiguratorClient::ConfigurationsGetAsync(
    qm::CancellationToken cancel) {
  return Send<ConfigurationInfo>({.method = "GET", .path = kPath}, cancel);
}

}  // namespace Quillmarsh::Configurator::V1
