#include "realname/core/idcheck_gateway.h"

#include "platform/settings/settings.h"

namespace Quillmarsh::RealName::Utils {

std::string IdcheckGateway::Choose(const std::string& current, IdcheckRegion region,
                                   const std::optional<std::string>& url) {
  const auto& settings = qm::Settings::Current();
  std::string chosen = current;
  if (current.ends_with(".com")) {
    chosen = region == IdcheckRegion::China ? settings.chinaExternalGatewayUrl
                                            : settings.vietnamExternalGatewayUrl;
  } else if (current.ends_with(".corp")) {
    chosen = settings.internalGatewayUrl;
  } else if (current.ends_with(".tech")) {
    chosen = settings.testGatewayUrl;
  }
  if (url && !url->empty()) chosen = *url;
  return chosen;
}

void IdcheckGateway::Switch(Idcheck::V1::IdcheckClient& client, IdcheckRegion region,
                            const std::optional<std::string>& url) {
  client.SetBaseUrl(Choose(client.BaseUrl(), region, url));
}

}  // namespace Quillmarsh::RealName::Utils
