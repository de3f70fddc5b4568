#pragma once

// What the service-client fixtures share: the phone taken off the network (clients that refuse to
// send offline then refuse), and a test's JSON reply on the sandbox gateway. Header-only; call
// from the test's thread.

#include <string>
#include <utility>

#include "platform/engine/device_port.h"
#include "sandbox/gateway/gateway.h"

namespace qm::testing {

// The current runtime's desktop phone reports no network.
inline void SetOffline() {
  static_cast<engine::DesktopDevicePort&>(engine::DevicePort::Current())
      .SetReachability(engine::NetworkReachability::NotReachable);
}

// `body` with `status` for every method on `path`, over the gateway's own service.
inline void ReplyJson(sandbox::Gateway& gateway, const std::string& path, int status,
                      std::string body) {
  gateway.Override("*", path, [status, body = std::move(body)](const sandbox::GatewayRequest&) {
    return sandbox::GatewayReply::Json(body, status);
  });
}

}  // namespace qm::testing
