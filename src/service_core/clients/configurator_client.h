#pragma once

// The remote-configuration service: the configuration set of the calling game, as one record
// whose "configurations" member is a JSON document carried inside a JSON string. The client
// returns that text undecoded; its consumer parses it into the type its own caller names. The
// service core calls the GET form; the POST form (an empty JSON body) is there for the game
// module. Threads as `ServiceClient`.

#include <memory>
#include <optional>
#include <string>

#include "platform/json/fields.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Configurator::V1 {

struct ConfigurationInfo {
  std::optional<std::string> GameVersion;
  // The set as JSON text, exactly as it arrived; absent when missing or null.
  std::optional<std::string> Configurations;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::Optional("gameVersion", &ConfigurationInfo::GameVersion).OmitNull(),
          qm::json::Optional("configurations", &ConfigurationInfo::Configurations).OmitNull())
          .Named("Quillmarsh.Configurator.V1.ConfigurationInfo");
};

class ConfiguratorClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`. An empty base URL resolves against the HTTP client's own.
  ConfiguratorClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  virtual qm::Task<ConfigurationInfo> ConfigurationsPostAsync(qm::CancellationToken cancel = {});
  virtual qm::Task<ConfigurationInfo> ConfigurationsGetAsync(qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Configurator::V1
