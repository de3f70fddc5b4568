#pragma once

// `Observable<T>`: a stream of items that ends with at most one error or completion. It does
// nothing until subscribed (a cold source runs its work for each subscriber), except where an
// operator says otherwise (`FromTask`, `Publish`, subjects: hot). Operators return new
// observables; the chain is what a subscription runs.
//
// Threads: items arrive on the thread the source emits on, unless `ObserveOn` moves them. Time
// operators wait on the runtime's clock and by default deliver on the main thread. Unsubscribing
// (resetting the subscription) stops delivery and runs `Finally` actions, but never cancels
// the work behind a task or request: it only stops listening. Errors are `std::exception_ptr`;
// an error nobody handles is logged.
//
// A subscription is a `Subscription` token: dropping it unsubscribes; `Detach()` keeps the chain
// running until it ends by itself.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/async/observer.h"
#include "platform/async/scheduler.h"
#include "platform/async/task.h"
#include "platform/time/clock.h"

namespace qm {

// The item of streams that only signal.
struct Unit {
  bool operator==(const Unit&) const = default;
};

template <class T>
class Observable;
template <class T>
class ConnectableObservable;

namespace detail {
template <class R>
struct IsObservable : std::false_type {};
template <class R>
struct IsObservable<Observable<R>> : std::true_type {};
}  // namespace detail

template <class T>
class Observable {
 public:
  using ValueType = T;
  // Wires `observer` to the source; what must end with the subscription goes to `observer->Add`.
  using SubscribeFunction = std::function<void(const ObserverPtr<T>&)>;

  // An observable that never emits.
  Observable() = default;
  explicit Observable(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

  [[nodiscard]] Subscription Subscribe(
      typename Observer<T>::NextHandler onNext = {},
      typename Observer<T>::ErrorHandler onError = {},
      typename Observer<T>::CompletedHandler onCompleted = {}) const {
    auto observer = MakeObserver<T>(std::move(onNext), std::move(onError), std::move(onCompleted));
    SubscribeObserver(observer);
    return DisposeOf(observer);
  }

  // Subscribes an observer made elsewhere (operators do this).
  void SubscribeObserver(const ObserverPtr<T>& observer) const {
    if (!subscribe_ || observer->IsStopped()) return;
    try {
      subscribe_(observer);
    } catch (...) {
      observer->OnError(std::current_exception());
    }
  }

  // --- Items ---
  template <class F>
  auto Select(F selector) const -> Observable<std::invoke_result_t<F&, const T&>>;
  template <class F>
  Observable<T> Where(F predicate) const;
  // Maps each item to an observable (or task) and merges what they all emit, as it comes.
  template <class F>
  auto SelectMany(F selector) const;
  Observable<T> Do(std::function<void(const T&)> onNext,
                   std::function<void(std::exception_ptr)> onError = {},
                   std::function<void()> onCompleted = {}) const;
  // Runs `action` once, after the error or completion has been delivered or on unsubscribe.
  Observable<T> Finally(std::function<void()> action) const;
  Observable<T> DefaultIfEmpty(T value) const;
  Observable<T> Take(std::int64_t count) const;
  // The first item, then completion; `InvalidOperationError` when there is none.
  Observable<T> First() const;
  // Completes when `other` emits its first item.
  template <class U>
  Observable<T> TakeUntil(Observable<U> other) const;
  Observable<T> Merge(Observable<T> other) const;

  // --- Errors ---
  // Continues with `handler(error)` when the error is an `E`; other errors pass.
  template <class E, class F>
  Observable<T> Catch(F handler) const;
  // Subscribes again after an error, up to `retryCount` times more (negative: for ever), after
  // `delay` on `scheduler` each time.
  Observable<T> Retry(int retryCount = -1, Clock::Duration delay = {},
                      SchedulerPtr scheduler = nullptr) const;
  // Calls `onError` for each `E`; with `retryCount` attempts in all, subscribes again after
  // `initialDelay`, then twice as long each time, and ends with the last `E`. Other errors pass.
  template <class E>
  Observable<T> OnErrorExponentialRetry(std::function<void(const E&)> onError, int retryCount,
                                        Clock::Duration initialDelay,
                                        SchedulerPtr delayScheduler = nullptr) const;

  // --- Time (on the runtime's clock; the scheduler defaults to the main thread) ---
  // Fails with `TimeoutError` when no item arrives within `dueTime` of the subscription or of
  // the last item. The source is unsubscribed, not cancelled.
  Observable<T> Timeout(Clock::Duration dueTime, SchedulerPtr scheduler = nullptr) const;
  // Shifts items and completion by `dueTime`; an error passes at once.
  Observable<T> Delay(Clock::Duration dueTime, SchedulerPtr scheduler = nullptr) const;
  Observable<T> DelaySubscription(Clock::Duration dueTime, SchedulerPtr scheduler = nullptr) const;
  // Passes an item, then drops items for `window`.
  Observable<T> ThrottleFirst(Clock::Duration window, SchedulerPtr scheduler = nullptr) const;

  // --- Threads ---
  Observable<T> ObserveOn(SchedulerPtr scheduler) const;
  Observable<T> ObserveOnMainThread() const { return ObserveOn(Schedulers::MainThread()); }
  Observable<T> SubscribeOn(SchedulerPtr scheduler) const;
  Observable<T> SubscribeOnMainThread() const { return SubscribeOn(Schedulers::MainThread()); }

  // --- Sharing ---
  // One subscription to the source, shared by all subscribers from `Connect()` on.
  ConnectableObservable<T> Publish() const;
  // `Publish().RefCount()`.
  Observable<T> Share() const;

  // --- Tasks ---
  // The last item, when the source completes; `InvalidOperationError` when it had none.
  // Subscribes at once.
  Task<T> ToTask() const;
  auto operator co_await() const { return ToTask().operator co_await(); }

 private:
  SubscribeFunction subscribe_;
};

namespace detail {

// An upstream observer that forwards the ending to `down` and items to `onNext`.
template <class T, class U, class Next>
ObserverPtr<T> Forwarding(const ObserverPtr<U>& down, Next onNext) {
  return MakeObserver<T>(
      std::move(onNext), [down](std::exception_ptr error) { down->OnError(std::move(error)); },
      [down] { down->OnCompleted(); });
}

// Subscribes `up` to `source` for as long as `down` lives.
template <class T, class U>
void Attach(const Observable<T>& source, const ObserverPtr<U>& down, const ObserverPtr<T>& up) {
  down->Add(DisposeOf(up));
  source.SubscribeObserver(up);
}

template <class T>
ObserverPtr<T> PassTo(const ObserverPtr<T>& down) {
  return Forwarding<T>(down, [down](const T& value) { down->OnNext(value); });
}

}  // namespace detail

}  // namespace qm

#include "platform/async/observable_errors.h"
#include "platform/async/observable_sharing.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_time.h"
#include "platform/async/observable_transforms.h"
