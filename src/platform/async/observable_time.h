#pragma once

// Operators on the runtime's clock: time-out, delay, delayed subscription and throttling.
// Definitions of `Observable<T>`'s members; include observable.h. Without a scheduler they
// deliver on the main thread.

#include <mutex>

#include "platform/async/observable.h"

namespace qm {
namespace detail {

inline SchedulerPtr OrTimeBased(SchedulerPtr scheduler) {
  return scheduler ? std::move(scheduler) : Schedulers::TimeBased();
}

std::exception_ptr MakeTimeoutError(Clock::Duration after);

}  // namespace detail

template <class T>
Observable<T> Observable<T>::Timeout(Clock::Duration dueTime, SchedulerPtr scheduler) const {
  return Observable<T>([source = *this, dueTime,
                        scheduler = detail::OrTimeBased(scheduler)](const ObserverPtr<T>& down) {
    struct Watch {
      std::mutex mutex;
      std::uint64_t generation = 0;
      bool over = false;
      Subscription timer;
    };
    auto watch = std::make_shared<Watch>();
    // Arms a timer for `generation`; it counts only while no item came after it.
    auto arm = [watch, down, dueTime, scheduler](std::uint64_t generation) {
      auto timer = scheduler->Schedule(dueTime, [watch, down, dueTime, generation] {
        {
          std::lock_guard lock(watch->mutex);
          if (watch->over || watch->generation != generation) return;
          watch->over = true;
        }
        down->OnError(detail::MakeTimeoutError(dueTime));
      });
      std::lock_guard lock(watch->mutex);
      if (!watch->over && watch->generation == generation) std::swap(timer, watch->timer);
    };
    auto end = [watch] {
      Subscription timer;
      std::lock_guard lock(watch->mutex);
      watch->over = true;
      std::swap(timer, watch->timer);
    };
    down->Add(Subscription(end));
    auto up = MakeObserver<T>(
        [watch, down, arm](const T& value) {
          std::uint64_t generation;
          {
            std::lock_guard lock(watch->mutex);
            if (watch->over) return;
            generation = ++watch->generation;
          }
          arm(generation);
          down->OnNext(value);
        },
        [end, down](std::exception_ptr error) {
          end();
          down->OnError(std::move(error));
        },
        [end, down] {
          end();
          down->OnCompleted();
        });
    arm(0);
    detail::Attach(source, down, up);
  });
}

template <class T>
Observable<T> Observable<T>::Delay(Clock::Duration dueTime, SchedulerPtr scheduler) const {
  return Observable<T>([source = *this, dueTime,
                        scheduler = detail::OrTimeBased(scheduler)](const ObserverPtr<T>& down) {
    auto up = MakeObserver<T>(
        [down, dueTime, scheduler](const T& value) {
          // The place is taken before the timer exists, so that a fired item can give it back.
          const auto id = down->Add({});
          down->Replace(id, scheduler->Schedule(dueTime, [down, value, id] {
            down->OnNext(value);
            down->Release(id);
          }));
        },
        [down](std::exception_ptr error) { down->OnError(std::move(error)); },
        [down, dueTime, scheduler] {
          down->Add(scheduler->Schedule(dueTime, [down] { down->OnCompleted(); }));
        });
    detail::Attach(source, down, up);
  });
}

template <class T>
Observable<T> Observable<T>::DelaySubscription(Clock::Duration dueTime,
                                               SchedulerPtr scheduler) const {
  return Observable<T>([source = *this, dueTime,
                        scheduler = detail::OrTimeBased(scheduler)](const ObserverPtr<T>& down) {
    down->Add(scheduler->Schedule(dueTime, [source, down] {
      if (!down->IsStopped()) detail::Attach(source, down, detail::PassTo(down));
    }));
  });
}

template <class T>
Observable<T> Observable<T>::ThrottleFirst(Clock::Duration window, SchedulerPtr scheduler) const {
  return Observable<T>([source = *this, window,
                        scheduler = detail::OrTimeBased(scheduler)](const ObserverPtr<T>& down) {
    struct Gate {
      std::mutex mutex;
      std::optional<Clock::Duration> opened;
    };
    auto gate = std::make_shared<Gate>();
    detail::Attach(source, down,
                   detail::Forwarding<T>(down, [down, gate, window, scheduler](const T& value) {
                     const auto now = scheduler->Now();
                     {
                       std::lock_guard lock(gate->mutex);
                       if (gate->opened && now - *gate->opened < window) return;
                       gate->opened = now;
                     }
                     down->OnNext(value);
                   }));
  });
}

}  // namespace qm
