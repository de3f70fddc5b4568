#pragma once

// Operators that reshape items: map, filter, flat-map, side effects, clean-up, limits, threads,
// and the way back to a task. Definitions of `Observable<T>`'s members; include observable.h.

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/async/observable.h"

namespace qm {
namespace detail {

// A selector's result as an observable: tasks become hot single-item streams.
template <class R>
auto AsObservable(R result) {
  if constexpr (IsObservable<R>::value) {
    return result;
  } else {
    return Observables::FromTask(std::move(result));
  }
}

}  // namespace detail

template <class T>
template <class F>
auto Observable<T>::Select(F selector) const -> Observable<std::invoke_result_t<F&, const T&>> {
  using U = std::invoke_result_t<F&, const T&>;
  return Observable<U>(
      [source = *this, selector = std::move(selector)](const ObserverPtr<U>& down) {
        detail::Attach(source, down, detail::Forwarding<T>(down, [down, selector](const T& value) {
                         std::optional<U> mapped;
                         try {
                           mapped.emplace(selector(value));
                         } catch (...) {
                           down->OnError(std::current_exception());
                           return;
                         }
                         down->OnNext(*mapped);
                       }));
      });
}

template <class T>
template <class F>
Observable<T> Observable<T>::Where(F predicate) const {
  return Observable<T>(
      [source = *this, predicate = std::move(predicate)](const ObserverPtr<T>& down) {
        detail::Attach(source, down, detail::Forwarding<T>(down, [down, predicate](const T& value) {
                         bool pass = false;
                         try {
                           pass = predicate(value);
                         } catch (...) {
                           down->OnError(std::current_exception());
                           return;
                         }
                         if (pass) down->OnNext(value);
                       }));
      });
}

template <class T>
template <class F>
auto Observable<T>::SelectMany(F selector) const {
  using Inner = decltype(detail::AsObservable(std::declval<std::invoke_result_t<F&, const T&>>()));
  using U = typename Inner::ValueType;
  return Observable<U>(
      [source = *this, selector = std::move(selector)](const ObserverPtr<U>& down) {
        struct State {
          std::recursive_mutex gate;
          int active = 1;  // the outer stream counts as one
        };
        auto state = std::make_shared<State>();
        auto finishOne = [down, state] {
          std::lock_guard lock(state->gate);
          if (--state->active == 0) down->OnCompleted();
        };
        auto failed = [down, state](std::exception_ptr error) {
          std::lock_guard lock(state->gate);
          down->OnError(std::move(error));
        };
        auto up = MakeObserver<T>(
            [down, state, selector, finishOne, failed](const T& value) {
              std::optional<Inner> inner;
              try {
                inner.emplace(detail::AsObservable(selector(value)));
              } catch (...) {
                failed(std::current_exception());
                return;
              }
              {
                std::lock_guard lock(state->gate);
                ++state->active;
              }
              // A finished inner stream gives back its place, so that a long-lived outer stream
              // does not pile them up.
              auto id = std::make_shared<std::atomic<typename Observer<U>::ResourceId>>(0);
              auto each = MakeObserver<U>(
                  [down, state](const U& item) {
                    std::lock_guard lock(state->gate);
                    down->OnNext(item);
                  },
                  failed,
                  [down, finishOne, id] {
                    finishOne();
                    down->Release(id->load());
                  });
              id->store(down->Add(DisposeOf(each)));
              inner->SubscribeObserver(each);
            },
            failed, finishOne);
        detail::Attach(source, down, up);
      });
}

template <class T>
Observable<T> Observable<T>::Do(std::function<void(const T&)> onNext,
                                std::function<void(std::exception_ptr)> onError,
                                std::function<void()> onCompleted) const {
  return Observable<T>([source = *this, onNext, onError, onCompleted](const ObserverPtr<T>& down) {
    auto up = MakeObserver<T>(
        [down, onNext](const T& value) {
          try {
            if (onNext) onNext(value);
          } catch (...) {
            down->OnError(std::current_exception());
            return;
          }
          down->OnNext(value);
        },
        [down, onError](std::exception_ptr error) {
          try {
            if (onError) onError(error);
          } catch (...) {
            error = std::current_exception();
          }
          down->OnError(std::move(error));
        },
        [down, onCompleted] {
          try {
            if (onCompleted) onCompleted();
          } catch (...) {
            down->OnError(std::current_exception());
            return;
          }
          down->OnCompleted();
        });
    detail::Attach(source, down, up);
  });
}

template <class T>
Observable<T> Observable<T>::Finally(std::function<void()> action) const {
  return Observable<T>([source = *this, action](const ObserverPtr<T>& down) {
    // Added first, so it runs last: after the source has been let go.
    down->Add(Subscription([action] {
      try {
        action();
      } catch (...) {
        Log::Exception(std::current_exception(), "a Finally action failed");
      }
    }));
    detail::Attach(source, down, detail::PassTo(down));
  });
}

template <class T>
Observable<T> Observable<T>::DefaultIfEmpty(T fallback) const {
  return Observable<T>([source = *this, fallback](const ObserverPtr<T>& down) {
    auto any = std::make_shared<std::atomic<bool>>(false);
    auto up = MakeObserver<T>(
        [down, any](const T& value) {
          any->store(true);
          down->OnNext(value);
        },
        [down](std::exception_ptr error) { down->OnError(std::move(error)); },
        [down, any, fallback] {
          if (!any->load()) down->OnNext(fallback);
          down->OnCompleted();
        });
    detail::Attach(source, down, up);
  });
}

template <class T>
Observable<T> Observable<T>::Take(std::int64_t count) const {
  return Observable<T>([source = *this, count](const ObserverPtr<T>& down) {
    if (count <= 0) {
      down->OnCompleted();
      return;
    }
    auto left = std::make_shared<std::atomic<std::int64_t>>(count);
    detail::Attach(source, down, detail::Forwarding<T>(down, [down, left](const T& value) {
                     const auto before = left->fetch_sub(1);
                     if (before <= 0) return;
                     down->OnNext(value);
                     if (before == 1) down->OnCompleted();
                   }));
  });
}

template <class T>
Observable<T> Observable<T>::First() const {
  return Observable<T>([source = *this](const ObserverPtr<T>& down) {
    auto up = MakeObserver<T>(
        [down](const T& value) {
          down->OnNext(value);
          down->OnCompleted();
        },
        [down](std::exception_ptr error) { down->OnError(std::move(error)); },
        [down] {
          down->OnError(
              std::make_exception_ptr(InvalidOperationError("the sequence has no items")));
        });
    detail::Attach(source, down, up);
  });
}

template <class T>
template <class U>
Observable<T> Observable<T>::TakeUntil(Observable<U> other) const {
  return Observable<T>([source = *this, other = std::move(other)](const ObserverPtr<T>& down) {
    auto stop = MakeObserver<U>([down](const U&) { down->OnCompleted(); },
                                [down](std::exception_ptr error) { down->OnError(error); }, {});
    detail::Attach(other, down, stop);
    if (down->IsStopped()) return;
    detail::Attach(source, down, detail::PassTo(down));
  });
}

template <class T>
Observable<T> Observable<T>::Merge(Observable<T> other) const {
  return Observables::Merge(std::vector<Observable<T>>{*this, std::move(other)});
}

template <class T>
Observable<T> Observable<T>::ObserveOn(SchedulerPtr scheduler) const {
  return Observable<T>([source = *this, scheduler](const ObserverPtr<T>& down) {
    // One queue per subscription keeps the order, whatever the scheduler does.
    struct Relay : std::enable_shared_from_this<Relay> {
      SchedulerPtr scheduler;
      ObserverPtr<T> down;
      std::mutex mutex;
      std::deque<std::function<void()>> queue;
      bool draining = false;

      void Push(std::function<void()> notice) {
        {
          std::lock_guard lock(mutex);
          queue.push_back(std::move(notice));
          if (draining) return;
          draining = true;
        }
        scheduler->Schedule([self = this->shared_from_this()] { self->Drain(); }).Detach();
      }
      void Drain() {
        for (;;) {
          std::function<void()> next;
          {
            std::lock_guard lock(mutex);
            if (queue.empty()) {
              draining = false;
              return;
            }
            next = std::move(queue.front());
            queue.pop_front();
          }
          next();
        }
      }
    };
    auto relay = std::make_shared<Relay>();
    relay->scheduler = scheduler;
    relay->down = down;
    auto up = MakeObserver<T>(
        [relay](const T& value) {
          relay->Push([down = relay->down, value] { down->OnNext(value); });
        },
        [relay](std::exception_ptr error) {
          relay->Push([down = relay->down, error] { down->OnError(error); });
        },
        [relay] { relay->Push([down = relay->down] { down->OnCompleted(); }); });
    detail::Attach(source, down, up);
  });
}

template <class T>
Observable<T> Observable<T>::SubscribeOn(SchedulerPtr scheduler) const {
  return Observable<T>([source = *this, scheduler](const ObserverPtr<T>& down) {
    down->Add(scheduler->Schedule([source, down] {
      if (!down->IsStopped()) detail::Attach(source, down, detail::PassTo(down));
    }));
  });
}

template <class T>
Task<T> Observable<T>::ToTask() const {
  TaskCompletionSource<T> result;
  auto last = std::make_shared<std::optional<T>>();
  Subscribe([last](const T& value) { *last = value; },
            [result](std::exception_ptr error) mutable {
              if (detail::IsCancellation(error)) {
                result.TrySetCanceled(error);
              } else {
                result.TrySetException(error);
              }
            },
            [result, last]() mutable {
              if (*last) {
                result.TrySetResult(**last);
              } else {
                result.TrySetException(
                    std::make_exception_ptr(InvalidOperationError("the sequence has no items")));
              }
            })
      .Detach();
  return result.Task();
}

}  // namespace qm
