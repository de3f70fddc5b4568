#pragma once

// A test runtime with an engine on a stepped clock and the desktop device stand-in: `Frame()`
// moves the clock on by one frame's time and runs one engine frame. Header-only, so only tests that
// link the engine pay for it. The test's thread is the main thread and calls it.

#include <chrono>

#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "support/test_runtime.h"

namespace qm::testing {

class EngineRuntime : public TestRuntime {
 public:
  using TestRuntime::TestRuntime;
  static constexpr std::chrono::nanoseconds kFrame{16'666'667};

  engine::Engine& Engine() { return Get().Get<engine::Engine>(); }
  // The device stand-in: the default desktop phone, whose values a test sets.
  engine::DesktopDevicePort& Device() {
    return dynamic_cast<engine::DesktopDevicePort&>(Get().Get<engine::DevicePort>());
  }

  // One frame after `step` of clock time.
  void Frame(std::chrono::nanoseconds step = kFrame) {
    Clock().Advance(step);
    Engine().Frame();
  }
  void Frames(int count, std::chrono::nanoseconds step = kFrame) {
    for (int i = 0; i < count; ++i)
      Frame(step);
  }
};

}  // namespace qm::testing
