#pragma once

// Calls `tick` on a pool worker after `dueTime`, then every `period`, on the runtime's clock,
// until stopped or destroyed. A tick that is still running when the next falls due is not
// doubled: the next tick waits for it. A failing tick is logged and the timer goes on. It stops
// by itself when the runtime ends. Started and stopped on any thread; ticks run on pool workers.

#include <functional>
#include <memory>

#include "platform/time/clock.h"

namespace qm {

class RepeatingTimer {
 public:
  RepeatingTimer(Clock::Duration dueTime, Clock::Duration period, std::function<void()> tick);
  ~RepeatingTimer();
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;

  // No tick is armed after this returns; one that is running, or was just taking its worker,
  // finishes there.
  void Stop();

 private:
  class Core;
  std::shared_ptr<Core> core_;
};

}  // namespace qm
