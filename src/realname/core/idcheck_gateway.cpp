#include "realname/core/idcheck_gateway.h"

#include "platform/settings/settings.h"

namespace Quillmarsh::RealName::Utils {
namespace {

// A gateway setting without its trailing "/": the switch that follows judges the URL by its end,
// which must then be the tier's suffix, or the client would stay on this gateway for good.
std::string Gateway(std::string_view setting) {
  while (setting.ends_with('/'))
    setting.remove_suffix(1);
  return std::string(setting);
}

}  // namespace

std::string IdcheckGateway::Choose(const std::string& current, IdcheckRegion region,
                                   const std::optional<std::string>& url) {
  const auto& settings = qm::Settings::Current();
  std::string chosen = current;
  if (current.ends_with(".com")) {
    chosen = Gateway(region == IdcheckRegion::China ? settings.chinaExternalGatewayUrl
                                                    : settings.vietnamExternalGatewayUrl);
  } else if (current.ends_with(".corp")) {
    chosen = Gateway(settings.internalGatewayUrl);
  } else if (current.ends_with(".tech")) {
    chosen = Gateway(settings.testGatewayUrl);
  }
  if (url && !url->empty()) chosen = *url;
  return chosen;
}

void IdcheckGateway::Switch(Idcheck::V1::IdcheckClient& client, IdcheckRegion region,
                            const std::optional<std::string>& url) {
  client.SetBaseUrl(Choose(client.BaseUrl(), region, url));
}

}  // namespace Quillmarsh::RealName::Utils
