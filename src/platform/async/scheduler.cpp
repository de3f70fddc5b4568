/*
 * Implements the schedulers and the delay they share. The queueing ones wrap an action in a
 * `Cancelable`, hand it to whatever will run it, and return a subscription that sets its flag. A
 * delayed action first waits on a timer, then passes through the scheduler's own immediate
 * `Schedule`. An exception from an action is logged here and does not reach the thread or loop
 * that runs it.
 */
#include "platform/async/scheduler.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/async/main_thread.h"
#include "platform/async/thread_pool.h"
#include "platform/async/timer_service.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace qm {
namespace {

void RunLogged(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    Log::Exception(std::current_exception(), "a scheduled action failed");
  }
}

// An action that may be called off before it runs.
struct Cancelable {
  explicit Cancelable(std::function<void()> action) : action(std::move(action)) {}
  std::function<void()> action;
  std::atomic<bool> canceled{false};

  // The flag is read once, just before the start; canceling during the run does not interrupt the
  // action.
  void Run() const {
    if (!canceled.load(std::memory_order_acquire)) RunLogged(action);
  }
};

// Does not own the action: whoever will run it does, so a subscription never keeps it alive.
Subscription CancelBy(const std::shared_ptr<Cancelable>& item) {
  return Subscription([weak = std::weak_ptr<Cancelable>(item)] {
    if (auto alive = weak.lock()) alive->canceled.store(true, std::memory_order_release);
  });
}

class ImmediateScheduler final : public Scheduler {
 public:
  using Scheduler::Schedule;
  Subscription Schedule(std::function<void()> action) override {
    RunLogged(action);
    // The action has already run, so there is nothing left to cancel.
    return {};
  }
};

// An entry in `queues_` marks a thread as being inside the trampoline. If A schedules B and C
// while it runs, both calls find the entry and only queue, so the order is A to its end, then B,
// then C.
class TrampolineScheduler final : public Scheduler {
 public:
  using Scheduler::Schedule;
  Subscription Schedule(std::function<void()> action) override {
    auto item = std::make_shared<Cancelable>(std::move(action));
    const auto self = std::this_thread::get_id();
    {
      std::lock_guard lock(mutex_);
      auto it = queues_.find(self);
      if (it != queues_.end()) {
        it->second.push_back(item);
        return CancelBy(item);
      }
      // The empty queue must be in place before the action runs, or a nested call would recurse
      // instead of waiting.
      queues_.emplace(self, std::deque<std::shared_ptr<Cancelable>>());
    }
    // Runs without the lock, since the action may call `Schedule`, which takes the same
    // non-recursive mutex.
    item->Run();
    for (;;) {
      std::shared_ptr<Cancelable> next;
      {
        std::lock_guard lock(mutex_);
        auto& queue = queues_[self];
        if (queue.empty()) {
          // Removing the entry lets the thread's next outer call start a fresh loop; if it stayed,
          // that call would queue its action with no loop to run it.
          queues_.erase(self);
          break;
        }
        next = std::move(queue.front());
        queue.pop_front();
      }
      next->Run();
    }
    return {};
  }

 private:
  std::mutex mutex_;
  // The threads that are inside the trampoline now, each with what waits its turn.
  std::map<std::thread::id, std::deque<std::shared_ptr<Cancelable>>> queues_;
};

class MainThreadScheduler final : public Scheduler {
 public:
  explicit MainThreadScheduler(MainThreadQueue::Handle queue) : queue_(std::move(queue)) {}
  using Scheduler::Schedule;
  Subscription Schedule(std::function<void()> action) override {
    auto item = std::make_shared<Cancelable>(std::move(action));
    // The posted closure owns the item, which keeps the action alive until the queue is done with
    // it.
    queue_.Post([item] { item->Run(); });
    return CancelBy(item);
  }

 private:
  MainThreadQueue::Handle queue_;
};

class PoolScheduler final : public Scheduler {
 public:
  using Scheduler::Schedule;
  Subscription Schedule(std::function<void()> action) override {
    auto item = std::make_shared<Cancelable>(std::move(action));
    ThreadPool::Current().Post([item] { item->Run(); });
    return CancelBy(item);
  }
};

}  // namespace

Subscription Scheduler::Schedule(Clock::Duration delay, std::function<void()> action) {
  // A zero or negative delay skips the timer.
  if (delay <= Clock::Duration::zero()) return Schedule(std::move(action));
  // Links the two stages of a delayed action, the timer and then the scheduled action, so that one
  // subscription can cancel either.
  struct Pending {
    std::mutex mutex;
    Subscription inner;
    bool canceled = false;
  };
  auto pending = std::make_shared<Pending>();
  auto timer = TimerService::Current().Start(
      delay, [weak = weak_from_this(), pending, action = std::move(action)](bool fired) {
        if (!fired) return;
        auto self = weak.lock();
        if (!self) return;
        auto inner = self->Schedule(action);
        // The lock settles a race with cancellation: either `inner` is stored for the canceler to
        // take, or `canceled` is already set and `inner` stays local. Being declared before the
        // lock, it is destroyed after the unlock.
        std::lock_guard lock(pending->mutex);
        if (!pending->canceled) std::swap(inner, pending->inner);
      });
  return Subscription([timer, pending] {
    timer.Cancel();
    // Also declared before the lock, so the inner subscription is let go once the mutex is free.
    Subscription inner;
    std::lock_guard lock(pending->mutex);
    pending->canceled = true;
    std::swap(inner, pending->inner);
  });
}

Clock::Duration Scheduler::Now() const {
  return Clock::Current().SinceStart();
}

// The main thread's queue handle is fetched once here, from the given runtime, and kept by the
// scheduler.
Schedulers::Schedulers(Runtime& runtime)
    : immediate_(std::make_shared<ImmediateScheduler>()),
      currentThread_(std::make_shared<TrampolineScheduler>()),
      mainThread_(
          std::make_shared<MainThreadScheduler>(runtime.Get<MainThreadQueue>().GetHandle())),
      threadPool_(std::make_shared<PoolScheduler>()) {}

// These accessors return shared pointers, but a delayed action holds its scheduler weakly and is
// dropped if the scheduler is gone when the timer fires.
SchedulerPtr Schedulers::Immediate() {
  return Slot<Schedulers>().immediate_;
}
SchedulerPtr Schedulers::CurrentThread() {
  return Slot<Schedulers>().currentThread_;
}
SchedulerPtr Schedulers::MainThread() {
  return Slot<Schedulers>().mainThread_;
}
SchedulerPtr Schedulers::ThreadPool() {
  return Slot<Schedulers>().threadPool_;
}

}  // namespace qm
