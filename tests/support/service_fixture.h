#pragma once

// What the service-client fixtures share: the phone taken off the network (clients that refuse to
// send offline then refuse), a test's JSON reply on the sandbox gateway, and a gate that holds a
// reply back. Header-only; call from the test's thread.

#include <future>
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

// Holds a gateway route's answer until the test releases it (at the latest when it goes), so a
// test can act while a request is on its way. Routes wait on `opened`.
struct ReplyGate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  ~ReplyGate() { Release(); }
  void Release() {
    if (!released) open.set_value();
    released = true;
  }
  bool released = false;
};

}  // namespace qm::testing
