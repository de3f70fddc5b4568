#pragma once

// One-shot timers on the runtime's clock that end with the runtime: what delays, time-outs,
// timed cancellation and the time-based schedulers stand on.
//
// An action runs once: with `true` on the clock's timer thread (or the thread that steps a
// stepped clock) when due, or with `false` when cancelled or when the runtime ends. So a waiting
// delay completes as cancelled rather than never. Actions must be short and must not block.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/time/clock.h"

namespace qm {

class Runtime;

class TimerService {
 public:
  using Action = std::function<void(bool fired)>;
  class Core;

  // Cancels one timer without keeping the service alive.
  class Timer {
   public:
    Timer() = default;
    Timer(std::weak_ptr<Core> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
    // Runs the action with `false` when still pending; false when it ran already.
    bool Cancel() const;

   private:
    std::weak_ptr<Core> core_;
    std::uint64_t id_ = 0;
  };

  explicit TimerService(Runtime& runtime);
  ~TimerService();
  TimerService(const TimerService&) = delete;
  TimerService& operator=(const TimerService&) = delete;

  // Runs `action(true)` once `delay` has passed. After `Stop`, runs `action(false)` at once.
  Timer Start(Clock::Duration delay, Action action);
  std::size_t PendingCount() const;

  // Cancels every pending timer and refuses new ones.
  void Stop();

  static TimerService& Current();

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace qm
