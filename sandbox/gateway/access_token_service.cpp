#include <atomic>
#include <memory>
#include <string>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {

void AddAccessTokenService(Gateway& gateway) {
  // Each refresh issues the next token.
  auto generation = std::make_shared<std::atomic<int>>(1);
  gateway.Handle("GET", "/AccessToken/Get", [generation](const GatewayRequest& request) {
    if (!request.BearerToken()) return GatewayReply::Error(401, 6, "sign in first");
    return GatewayReply::Json("\"sandbox-access-" + std::to_string(generation->load()) + "\"");
  });
  gateway.Handle("PUT", "/AccessToken/Refresh", [generation](const GatewayRequest& request) {
    if (!request.BearerToken()) return GatewayReply::Error(401, 6, "sign in first");
    ++*generation;
    return GatewayReply::Json("{}");
  });
}

}  // namespace qm::sandbox
