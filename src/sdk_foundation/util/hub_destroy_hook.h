#pragma once

// The agent hub's destroy hook: handlers that run when the hub is destroyed. Throttles that
// keep a timer dispose of it here, and the game module may add more. It lives here, below the
// hub, so that the utilities can subscribe without knowing the hub. A runtime slot; any thread
// may subscribe, and the hub raises it on the main thread.

#include "platform/base/event.h"
#include "platform/base/runtime.h"

namespace ZaraDuz {

struct HubDestroyHook {
  qm::Event<> doDestroy;

  static qm::Event<>& Current() { return qm::Slot<HubDestroyHook>().doDestroy; }
};

}  // namespace ZaraDuz
