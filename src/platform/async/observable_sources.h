#pragma once

// Where streams come from: values, errors, callbacks, tasks, timers, and combinations of other
// streams. `Observables::Return(1)` reads like the call it makes.

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/async/observable.h"
#include "platform/async/subject.h"

namespace qm::Observables {

// One item, then completion, at once on the subscribing thread.
template <class T>
Observable<T> Return(T value) {
  return Observable<T>([value = std::move(value)](const ObserverPtr<T>& observer) {
    observer->OnNext(value);
    observer->OnCompleted();
  });
}

inline Observable<Unit> ReturnUnit() {
  return Return(Unit{});
}

template <class T>
Observable<T> Empty() {
  return Observable<T>([](const ObserverPtr<T>& observer) { observer->OnCompleted(); });
}

template <class T>
Observable<T> Never() {
  return Observable<T>();
}

template <class T>
Observable<T> Throw(std::exception_ptr error) {
  return Observable<T>([error](const ObserverPtr<T>& observer) { observer->OnError(error); });
}

template <class T, class E>
  requires std::is_base_of_v<std::exception, E>
Observable<T> Throw(E error) {
  return Throw<T>(std::make_exception_ptr(std::move(error)));
}

// Runs `subscribe(observer)` for each subscriber; the subscription it returns ends with the
// subscriber's. What `subscribe` throws becomes the stream's error.
template <class T, class F>
Observable<T> Create(F subscribe) {
  return Observable<T>([subscribe = std::move(subscribe)](const ObserverPtr<T>& observer) {
    if constexpr (std::is_same_v<std::invoke_result_t<const F&, ObserverPtr<T>>, void>) {
      subscribe(observer);
    } else {
      observer->Add(subscribe(observer));
    }
  });
}

// Calls `factory` for each subscriber and subscribes to what it returns.
template <class F>
auto Defer(F factory) {
  using O = std::invoke_result_t<const F&>;
  using T = typename O::ValueType;
  return Observable<T>([factory = std::move(factory)](const ObserverPtr<T>& observer) {
    factory().SubscribeObserver(observer);
  });
}

// The task's value, then completion (or its failure). Hot: it listens to the task at once and
// replays the outcome to subscribers that come later. Unsubscribing does not cancel the task.
template <class T>
Observable<T> FromTask(Task<T> task) {
  AsyncSubject<T> subject;
  task.OnCompleted([task, subject]() mutable {
    if (task.IsSucceeded()) {
      subject.OnNext(task.Get());
      subject.OnCompleted();
    } else {
      subject.OnError(task.Exception());
    }
  });
  return subject.AsObservable();
}

inline Observable<Unit> FromTask(Task<void> task) {
  AsyncSubject<Unit> subject;
  task.OnCompleted([task, subject]() mutable {
    if (task.IsSucceeded()) {
      subject.OnNext(Unit{});
      subject.OnCompleted();
    } else {
      subject.OnError(task.Exception());
    }
  });
  return subject.AsObservable();
}

// Starts `factory()`'s task for each subscriber (cold), unlike `FromTask`.
template <class F>
auto DeferTask(F factory) {
  return Defer([factory = std::move(factory)] { return FromTask(factory()); });
}

// The item 0 after `dueTime`, then completion; with a `period`, the items 0, 1, 2... one every
// period after the first.
Observable<std::int64_t> Timer(Clock::Duration dueTime, SchedulerPtr scheduler = nullptr);
Observable<std::int64_t> Timer(Clock::Duration dueTime, Clock::Duration period,
                               SchedulerPtr scheduler = nullptr);
Observable<std::int64_t> Interval(Clock::Duration period, SchedulerPtr scheduler = nullptr);

// Every item of every source, as it comes; completes when all have.
template <class T>
Observable<T> Merge(std::vector<Observable<T>> sources) {
  return Observable<T>([sources = std::move(sources)](const ObserverPtr<T>& observer) {
    if (sources.empty()) {
      observer->OnCompleted();
      return;
    }
    struct State {
      std::recursive_mutex gate;
      std::size_t left;
    };
    auto state = std::make_shared<State>();
    state->left = sources.size();
    for (const auto& source : sources) {
      auto inner = MakeObserver<T>(
          [observer, state](const T& value) {
            std::lock_guard lock(state->gate);
            observer->OnNext(value);
          },
          [observer, state](std::exception_ptr error) {
            std::lock_guard lock(state->gate);
            observer->OnError(error);
          },
          [observer, state] {
            std::lock_guard lock(state->gate);
            if (--state->left == 0) observer->OnCompleted();
          });
      observer->Add(DisposeOf(inner));
      source.SubscribeObserver(inner);
    }
  });
}

// The last item of each source, in order, once all have completed. An empty set emits an empty
// list at once. A source that completes without an item ends the stream without one.
template <class T>
Observable<std::vector<T>> WhenAll(std::vector<Observable<T>> sources) {
  using List = std::vector<T>;
  return Observable<List>([sources = std::move(sources)](const ObserverPtr<List>& observer) {
    if (sources.empty()) {
      observer->OnNext({});
      observer->OnCompleted();
      return;
    }
    struct State {
      std::mutex gate;
      std::vector<std::optional<T>> last;
      std::size_t left;
      bool finished = false;
    };
    auto state = std::make_shared<State>();
    state->last.resize(sources.size());
    state->left = sources.size();
    for (std::size_t i = 0; i < sources.size(); ++i) {
      auto inner = MakeObserver<T>(
          [state, i](const T& value) {
            std::lock_guard lock(state->gate);
            state->last[i] = value;
          },
          [observer](std::exception_ptr error) { observer->OnError(error); },
          [observer, state, i] {
            std::optional<List> all;
            {
              std::lock_guard lock(state->gate);
              if (state->finished) return;
              if (state->last[i] && --state->left == 0) {
                all.emplace();
                for (auto& value : state->last)
                  all->push_back(*value);
              }
              state->finished = all || !state->last[i];
              if (!state->finished) return;
            }
            if (all) observer->OnNext(*all);
            observer->OnCompleted();
          });
      observer->Add(DisposeOf(inner));
      sources[i].SubscribeObserver(inner);
    }
  });
}

// Lists of the n-th items of all sources; completes when a source that has completed has no
// item left to pair. An empty set emits one empty list, then completes.
template <class T>
Observable<std::vector<T>> Zip(std::vector<Observable<T>> sources) {
  using List = std::vector<T>;
  return Observable<List>([sources = std::move(sources)](const ObserverPtr<List>& observer) {
    if (sources.empty()) {
      observer->OnNext({});
      observer->OnCompleted();
      return;
    }
    struct State {
      std::recursive_mutex gate;
      std::vector<std::deque<T>> queues;
      std::vector<bool> done;
    };
    auto state = std::make_shared<State>();
    state->queues.resize(sources.size());
    state->done.assign(sources.size(), false);
    auto finishedWithNothingLeft = [](State& s) {
      for (std::size_t k = 0; k < s.queues.size(); ++k) {
        if (s.done[k] && s.queues[k].empty()) return true;
      }
      return false;
    };
    for (std::size_t i = 0; i < sources.size(); ++i) {
      auto inner = MakeObserver<T>(
          [observer, state, i, finishedWithNothingLeft](const T& value) {
            std::lock_guard lock(state->gate);
            state->queues[i].push_back(value);
            for (const auto& queue : state->queues) {
              if (queue.empty()) return;
            }
            List row;
            for (auto& queue : state->queues) {
              row.push_back(std::move(queue.front()));
              queue.pop_front();
            }
            observer->OnNext(row);
            if (finishedWithNothingLeft(*state)) observer->OnCompleted();
          },
          [observer, state](std::exception_ptr error) {
            std::lock_guard lock(state->gate);
            observer->OnError(error);
          },
          [observer, state, i, finishedWithNothingLeft] {
            std::lock_guard lock(state->gate);
            state->done[i] = true;
            if (finishedWithNothingLeft(*state)) observer->OnCompleted();
          });
      observer->Add(DisposeOf(inner));
      sources[i].SubscribeObserver(inner);
    }
  });
}

}  // namespace qm::Observables
