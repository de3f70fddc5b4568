#pragma once

// Where and when an observable's work runs. Every delay goes through the runtime's clock (so
// tests step it), and ends with the runtime.
//
// - `Immediate()`: now, on the calling thread.
// - `CurrentThread()`: on the calling thread, but after what that thread is already running
//   through this scheduler (a trampoline): a nested call queues instead of recursing.
// - `MainThread()`: through the main thread's queue, at the next frame's `RunPending`.
// - `ThreadPool()`: on a pool worker.
// A delayed action waits on the clock's timer thread, then goes where its scheduler sends it.
// Disposing the returned subscription before the action runs means it never runs.

#include <functional>
#include <memory>

#include "platform/base/event.h"
#include "platform/time/clock.h"

namespace qm {

class Runtime;

class Scheduler : public std::enable_shared_from_this<Scheduler> {
 public:
  virtual ~Scheduler() = default;

  virtual Subscription Schedule(std::function<void()> action) = 0;
  virtual Subscription Schedule(Clock::Duration delay, std::function<void()> action);

  // The runtime clock's monotonic time.
  Clock::Duration Now() const;
};

using SchedulerPtr = std::shared_ptr<Scheduler>;

// The runtime's schedulers (a slot).
class Schedulers {
 public:
  explicit Schedulers(Runtime& runtime);

  static SchedulerPtr Immediate();
  static SchedulerPtr CurrentThread();
  static SchedulerPtr MainThread();
  static SchedulerPtr ThreadPool();
  // The default for time-based operators: the main thread, as the engine's code expects.
  static SchedulerPtr TimeBased() { return MainThread(); }

 private:
  SchedulerPtr immediate_;
  SchedulerPtr currentThread_;
  SchedulerPtr mainThread_;
  SchedulerPtr threadPool_;
};

}  // namespace qm
