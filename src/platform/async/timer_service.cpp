/*
 * Runs an action once per timer, with true when its delay has passed and false when it was
 * cancelled or the service stopped. Each pending timer is a map entry; firing, cancelling and
 * stopping all compete to remove it under the mutex, and whichever removes it runs the action
 * after unlocking. The clock does the timing and calls back with the timer's id.
 */
#include "platform/async/timer_service.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace qm {
namespace {

// A throwing action is logged here, so it neither reaches the clock's callback nor cuts short the
// loop in `Stop`.
void RunAction(const TimerService::Action& action, bool fired) {
  try {
    action(fired);
  } catch (...) {
    Log::Exception(std::current_exception(), "a timer's action failed");
  }
}

}  // namespace

// Timer handles and clock callbacks hold weak pointers to this, so either may outlive the service
// and then does nothing.
class TimerService::Core : public std::enable_shared_from_this<TimerService::Core> {
 public:
  explicit Core(Clock& clock) : clock_(clock) {}

  Timer Start(Clock::Duration delay, Action action) {
    std::unique_lock lock(mutex_);
    if (stopped_) {
      // Unlocked first because the action may call back into the service, and this mutex is not
      // recursive.
      lock.unlock();
      RunAction(action, false);
      return {};
    }
    const auto id = ++lastId_;
    // The 0 only holds the place until `Schedule` returns; the lock is kept until the real id is
    // stored, so `Cancel` cannot read it.
    pending_.emplace(id, Entry{0, std::move(action)});
    // Scheduled under our lock so that `Fire` finds the clock's id in place. The clock never
    // calls back inside `Schedule`, and its callback holds only a weak handle.
    const auto clockId = clock_.Schedule(delay, [weak = weak_from_this(), id] {
      if (auto core = weak.lock()) core->Fire(id);
    });
    pending_[id].clockId = clockId;
    return Timer(weak_from_this(), id);
  }

  bool Cancel(std::uint64_t id) {
    Action action;
    Clock::TimerId clockId = 0;
    {
      std::lock_guard lock(mutex_);
      auto it = pending_.find(id);
      // The timer has already fired, been cancelled or been stopped, and its action belongs to
      // whoever removed the entry.
      if (it == pending_.end()) return false;
      action = std::move(it->second.action);
      clockId = it->second.clockId;
      pending_.erase(it);
    }
    // If the clock's callback is already under way, `Fire` finds no entry and returns, so the
    // action does not run twice.
    clock_.Cancel(clockId);
    RunAction(action, false);
    return true;
  }

  void Fire(std::uint64_t id) {
    Action action;
    {
      std::lock_guard lock(mutex_);
      auto it = pending_.find(id);
      if (it == pending_.end()) return;
      action = std::move(it->second.action);
      pending_.erase(it);
    }
    RunAction(action, true);
  }

  std::size_t PendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

  void Stop() {
    std::map<std::uint64_t, Entry> ending;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      // Taking the whole map lets actions use the service while the loop runs. A timer they start
      // is refused with false at once, since `stopped_` is set, and a second `Stop` finds nothing
      // to end.
      ending.swap(pending_);
    }
    // Ids only grow and the map is sorted by them, so actions hear of the stop in the order their
    // timers were started.
    for (auto& [id, entry] : ending) {
      clock_.Cancel(entry.clockId);
      RunAction(entry.action, false);
    }
  }

 private:
  struct Entry {
    Clock::TimerId clockId;
    Action action;
  };

  // The clock is an older slot of the same runtime, so it outlives this service.
  Clock& clock_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Entry> pending_;
  std::uint64_t lastId_ = 0;
  bool stopped_ = false;
};

bool TimerService::Timer::Cancel() const {
  // The locked pointer keeps the core alive through the call; an empty handle, or one whose
  // service is gone, gives false.
  auto core = core_.lock();
  return core && core->Cancel(id_);
}

TimerService::TimerService(Runtime& runtime)
    : core_(std::make_shared<Core>(runtime.Get<Clock>())) {}

TimerService::~TimerService() {
  Stop();
}

TimerService::Timer TimerService::Start(Clock::Duration delay, Action action) {
  return core_->Start(delay, std::move(action));
}

std::size_t TimerService::PendingCount() const {
  return core_->PendingCount();
}

void TimerService::Stop() {
  core_->Stop();
}

TimerService& TimerService::Current() {
  return Runtime::Current().Get<TimerService>();
}

}  // namespace qm
