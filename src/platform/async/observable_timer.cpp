#include <atomic>
#include <mutex>

#include "platform/async/observable.h"

namespace qm::Observables {
namespace {

// Ticks of a periodic timer: each tick schedules the next, so a slow observer delays but never
// piles up ticks.
struct Ticker : std::enable_shared_from_this<Ticker> {
  SchedulerPtr scheduler;
  ObserverPtr<std::int64_t> down;
  Clock::Duration period{};
  std::int64_t next = 0;
  std::mutex mutex;
  Subscription pending;  // one at a time, so a long-running timer holds nothing more

  void Start(Clock::Duration wait) {
    down->Add(Subscription([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->Swap({});
    }));
    Arm(wait);
  }
  void Arm(Clock::Duration wait) {
    Swap(scheduler->Schedule(wait, [self = shared_from_this()] { self->Tick(); }));
    if (down->IsStopped()) Swap({});
  }
  void Swap(Subscription next) {
    std::lock_guard lock(mutex);
    std::swap(pending, next);
  }
  void Tick() {
    if (down->IsStopped()) return;
    down->OnNext(next++);
    Arm(period);
  }
};

}  // namespace

Observable<std::int64_t> Timer(Clock::Duration dueTime, SchedulerPtr scheduler) {
  return Observable<std::int64_t>(
      [dueTime, scheduler = detail::OrTimeBased(scheduler)](const ObserverPtr<std::int64_t>& down) {
        down->Add(scheduler->Schedule(dueTime, [down] {
          down->OnNext(0);
          down->OnCompleted();
        }));
      });
}

Observable<std::int64_t> Timer(Clock::Duration dueTime, Clock::Duration period,
                               SchedulerPtr scheduler) {
  return Observable<std::int64_t>([dueTime, period, scheduler = detail::OrTimeBased(scheduler)](
                                      const ObserverPtr<std::int64_t>& down) {
    auto ticker = std::make_shared<Ticker>();
    ticker->scheduler = scheduler;
    ticker->down = down;
    ticker->period = period;
    ticker->Start(dueTime);
  });
}

Observable<std::int64_t> Interval(Clock::Duration period, SchedulerPtr scheduler) {
  return Timer(period, period, std::move(scheduler));
}

}  // namespace qm::Observables
