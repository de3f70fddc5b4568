/*
 * Builds a repeating timer from one-shot ones. `Arm` starts a timer, its firing posts the tick to
 * the pool, and the finished tick arms the next, so ticks never overlap. Callbacks hold the core
 * weakly, so a pending one does not keep a destroyed timer going.
 */
#include "platform/async/repeating_timer.h"

#include <mutex>

#include "platform/async/thread_pool.h"
#include "platform/async/timer_service.h"
#include "platform/base/console.h"

namespace qm {

class RepeatingTimer::Core : public std::enable_shared_from_this<RepeatingTimer::Core> {
 public:
  Core(Clock::Duration period, std::function<void()> tick)
      : period_(period), tick_(std::move(tick)) {}

  void Arm(Clock::Duration wait) {
    // Checking `stopped_` and storing the timer under one lock means `Stop` either finds this
    // timer to cancel or makes this call return.
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    timer_ = TimerService::Current().Start(wait, [weak = weak_from_this()](bool fired) {
      if (!fired) return;
      if (auto core = weak.lock()) core->Due();
    });
  }

  void Stop() {
    TimerService::Timer timer;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      timer = timer_;
    }
    timer.Cancel();
  }

 private:
  void Due() {
    ThreadPool::Current().Post([weak = weak_from_this()] {
      auto core = weak.lock();
      if (!core || core->Stopped()) return;
      try {
        core->tick_();
      } catch (...) {
        Log::Exception(std::current_exception(), "a repeating timer's tick failed");
      }
      // The period counts from the end of a tick: with a period of 10 s and a tick of 3 s, ticks
      // start at least 13 s apart.
      core->Arm(core->period_);
    });
  }

  bool Stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

  const Clock::Duration period_;
  const std::function<void()> tick_;
  std::mutex mutex_;
  bool stopped_ = false;
  TimerService::Timer timer_;
};

RepeatingTimer::RepeatingTimer(Clock::Duration dueTime, Clock::Duration period,
                               std::function<void()> tick)
    : core_(std::make_shared<Core>(period, std::move(tick))) {
  // Not done in the constructor of `Core`, where `weak_from_this()` would still be empty.
  core_->Arm(dueTime);
}

RepeatingTimer::~RepeatingTimer() {
  Stop();
}

void RepeatingTimer::Stop() {
  core_->Stop();
}

}  // namespace qm
