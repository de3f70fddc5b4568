#pragma once

// Operators over a stream's error: typed catch, fixed-delay retry and exponential retry.
// Definitions of `Observable<T>`'s members; include observable.h.
// Threads as for `Observable<T>` (observable.h).

#include <atomic>
#include <cmath>

#include "platform/async/observable.h"

namespace qm {
namespace detail {

// Calls `onMatch` with the error when it is an `E`; false when it is something else.
template <class E, class F>
bool MatchError(const std::exception_ptr& error, F&& onMatch) {
  try {
    std::rethrow_exception(error);
  } catch (const E& typed) {
    onMatch(typed);
    return true;
  } catch (...) {
    return false;
  }
}

// One subscription's retries: each attempt subscribes a fresh upstream observer.
template <class T>
class RetryRun : public std::enable_shared_from_this<RetryRun<T>> {
 public:
  // Decides, for each error, whether and after how long to try again.
  using Decide = std::function<std::optional<Clock::Duration>(const std::exception_ptr&)>;

  RetryRun(Observable<T> source, ObserverPtr<T> down, Decide decide, SchedulerPtr scheduler)
      : source_(std::move(source)),
        down_(std::move(down)),
        decide_(std::move(decide)),
        scheduler_(std::move(scheduler)) {}

  void Attempt() {
    if (down_->IsStopped()) return;
    auto self = this->shared_from_this();
    auto up = MakeObserver<T>([down = down_](const T& value) { down->OnNext(value); },
                              [self](std::exception_ptr error) { self->Failed(std::move(error)); },
                              [down = down_] { down->OnCompleted(); });
    // One attempt and one wait at a time: an endless retry holds no more than the first.
    down_->Release(attempt_.exchange(down_->Add(DisposeOf(up))));
    source_.SubscribeObserver(up);
  }

 private:
  void Failed(std::exception_ptr error) {
    std::optional<Clock::Duration> wait;
    try {
      wait = decide_(error);
    } catch (...) {
      error = std::current_exception();
      wait.reset();
    }
    if (!wait) {
      down_->OnError(std::move(error));
      return;
    }
    // The next attempt goes through the trampoline, so that a source that fails at once
    // retries in a loop rather than ever deeper.
    auto again = [self = this->shared_from_this()] {
      Schedulers::CurrentThread()->Schedule([self] { self->Attempt(); }).Detach();
    };
    const auto id = down_->Add({});
    down_->Release(wait_.exchange(id));
    down_->Replace(id, *wait > Clock::Duration::zero()
                           ? scheduler_->Schedule(*wait, again)
                           : Schedulers::CurrentThread()->Schedule(again));
  }

  Observable<T> source_;
  ObserverPtr<T> down_;
  Decide decide_;
  SchedulerPtr scheduler_;
  std::atomic<typename Observer<T>::ResourceId> attempt_{0};
  std::atomic<typename Observer<T>::ResourceId> wait_{0};
};

}  // namespace detail

template <class T>
template <class E, class F>
Observable<T> Observable<T>::Catch(F handler) const {
  return Observable<T>([source = *this, handler = std::move(handler)](const ObserverPtr<T>& down) {
    auto up = MakeObserver<T>([down](const T& value) { down->OnNext(value); },
                              [down, handler](std::exception_ptr error) {
                                std::optional<Observable<T>> next;
                                bool matched = false;
                                try {
                                  matched = detail::MatchError<E>(
                                      error, [&](const E& typed) { next = handler(typed); });
                                } catch (...) {
                                  down->OnError(std::current_exception());
                                  return;
                                }
                                if (!matched) {
                                  down->OnError(std::move(error));
                                  return;
                                }
                                detail::Attach(*next, down, detail::PassTo(down));
                              },
                              [down] { down->OnCompleted(); });
    detail::Attach(source, down, up);
  });
}

template <class T>
Observable<T> Observable<T>::Retry(int attempts, Clock::Duration delay,
                                   SchedulerPtr scheduler) const {
  return Observable<T>([source = *this, attempts, delay, scheduler](const ObserverPtr<T>& down) {
    auto failures = std::make_shared<int>(0);
    auto decide = [attempts, delay, failures](const std::exception_ptr&) {
      ++*failures;
      return attempts >= 0 && *failures >= attempts ? std::nullopt
                                                    : std::optional<Clock::Duration>(delay);
    };
    auto run = std::make_shared<detail::RetryRun<T>>(
        source, down, decide, scheduler ? scheduler : Schedulers::TimeBased());
    run->Attempt();
  });
}

template <class T>
template <class E>
Observable<T> Observable<T>::OnErrorExponentialRetry(std::function<void(const E&)> onError,
                                                     int retryCount, Clock::Duration initialDelay,
                                                     SchedulerPtr delayScheduler) const {
  return Observable<T>([source = *this, onError, retryCount, initialDelay,
                        delayScheduler](const ObserverPtr<T>& down) {
    auto count = std::make_shared<int>(0);
    const auto dueTime = std::max(initialDelay, Clock::Duration::zero());
    auto decide = [onError, retryCount, dueTime,
                   count](const std::exception_ptr& error) -> std::optional<Clock::Duration> {
      bool matched = detail::MatchError<E>(error, [&](const E& typed) {
        if (!onError) throw InvalidOperationError("OnErrorExponentialRetry needs an error handler");
        onError(typed);
      });
      if (!matched) return std::nullopt;
      ++*count;
      if (*count >= retryCount) return std::nullopt;
      const double ms =
          std::chrono::duration<double, std::milli>(dueTime).count() * std::pow(2.0, *count - 1);
      return std::chrono::milliseconds(std::llround(ms));
    };
    auto run = std::make_shared<detail::RetryRun<T>>(
        source, down, decide, delayScheduler ? delayScheduler : Schedulers::TimeBased());
    run->Attempt();
  });
}

}  // namespace qm
