#include <string>

#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {

void AddTimeService(Gateway& gateway) {
  gateway.Handle("GET", "/Time/UtcNow", [&gateway](const GatewayRequest&) {
    // The service sends the milliseconds as decimal text, not as a number.
    return GatewayReply::Json(R"({"time":")" + std::to_string(gateway.NowMilliseconds()) + R"("})");
  });
}

}  // namespace qm::sandbox
