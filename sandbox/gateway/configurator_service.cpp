#include <nlohmann/json.hpp>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {

void AddConfiguratorService(Gateway& gateway) {
  const auto handler = [&gateway](const GatewayRequest& request) {
    // The set is a JSON document carried as a string inside the reply.
    nlohmann::ordered_json reply;
    reply["gameVersion"] = request.Header("x-game-version").value_or("1.0.0");
    reply["configurations"] = gateway.Document("configurations", "{}");
    return GatewayReply::Json(reply.dump());
  };
  gateway.Handle("GET", "/Configurator/Configurations", handler);
  gateway.Handle("POST", "/Configurator/Configurations", handler);
}

}  // namespace qm::sandbox
