#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {
namespace {

constexpr const char* kAgreements = R"({
  "id": "agreements-1",
  "gameVersion": "1.0.0",
  "agreements": [
    {
      "name": "User Agreement",
      "url": "https://gw.corp.test/sandbox/agreements/user",
      "isAuthorized": true
    },
    {
      "name": "Privacy Policy",
      "url": "https://gw.corp.test/sandbox/agreements/privacy",
      "isAuthorized": false
    }
  ],
  "modalConfig": {
    "title": "Before you play",
    "retryTimes": 3
  }
})";

}  // namespace

void AddAgreementService(Gateway& gateway) {
  const auto handler = [&gateway](const GatewayRequest&) {
    return GatewayReply::Json(gateway.Document("agreements", kAgreements));
  };
  gateway.Handle("GET", "/Agreement/Agreements", handler);
  gateway.Handle("POST", "/Agreement/Agreements", handler);
}

}  // namespace qm::sandbox
