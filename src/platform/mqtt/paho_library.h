#pragma once

// Serialises the calls that make and destroy the C library's handles. The library sets up its
// process-wide state when a handle is made while none exists, and tears it down when the last one
// is destroyed; the teardown waits for the library's threads with its own lock let go, and then
// frees the state whatever happened meanwhile. A handle made (or connected) in that wait is left
// on freed state, and its first log line makes a trace buffer that the next set-up loses (124,800
// bytes). So a handle is made, given its callbacks and connected, or destroyed, only while
// `Lock()` is held. Internal to the MQTT client.
//
// The lock is the runtime's slot, shared with each client made under that runtime, so a client
// that outlives the runtime still has it.

#include <memory>
#include <mutex>

namespace qm::mqtt::detail {

class PahoLibrary {
 public:
  using Lifecycle = std::shared_ptr<std::mutex>;

  // The current runtime's lock; a lock of its own when there is no runtime.
  static Lifecycle Lock();

 private:
  Lifecycle lifecycle_ = std::make_shared<std::mutex>();
};

}  // namespace qm::mqtt::detail
