#pragma once

// Waiting and combining tasks, on the runtime's clock.
//
// `Delay` completes on the clock's timer thread (awaiters on the main thread come back there);
// it ends cancelled when its token is cancelled or the runtime ends first. `WithTimeout` fails
// with `TimeoutError` when the task takes too long, and leaves the task itself running.
// `WhenAll` and `WhenAny` complete on the thread that completes the last or first task.

#include <atomic>
#include <coroutine>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/async/timer_service.h"
#include "platform/time/clock.h"

namespace qm {

Task<void> Delay(Clock::Duration delay, CancellationToken cancel = CancellationToken::None());

// `co_await Yield()`: on the main thread, resumes at the next `RunPending`; elsewhere, on a
// pool worker.
class YieldAwaiter {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> frame) const;
  void await_resume() const noexcept {}
};
inline YieldAwaiter Yield() {
  return {};
}

// `co_await SwitchToPool()`: resumes on a pool worker. `co_await StayOnPool()` goes on at once
// when it is on a worker already, and resumes on one otherwise.
class PoolAwaiter {
 public:
  explicit PoolAwaiter(bool stayOnWorker = false) : stayOnWorker_(stayOnWorker) {}
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> frame) const;
  void await_resume() const noexcept {}

 private:
  bool stayOnWorker_;
};
inline PoolAwaiter SwitchToPool() {
  return PoolAwaiter();
}
inline PoolAwaiter StayOnPool() {
  return PoolAwaiter(true);
}

// `co_await SwitchToMainThread()`: resumes on the main thread, at once when already there.
class MainThreadAwaiter {
 public:
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> frame) const;
  void await_resume() const noexcept {}
};
inline MainThreadAwaiter SwitchToMainThread() {
  return {};
}

namespace detail {

// Copies the outcome of `from` into `to`.
template <class T>
void CompleteFrom(const Task<T>& from, TaskCompletionSource<T>& to) {
  if (from.IsSucceeded()) {
    if constexpr (std::is_void_v<T>) {
      to.TrySetResult();
    } else {
      to.TrySetResult(from.Get());
    }
  } else if (from.IsCanceled()) {
    to.TrySetCanceled(from.Exception());
  } else {
    to.TrySetException(from.Exception());
  }
}

std::exception_ptr MakeTimeoutError(Clock::Duration after);
std::exception_ptr RuntimeEndedError();

// For `WhenAll`, once every task is done: ends `source` with the first fault in order, else with
// the first cancellation, and says whether it did. Every failure counts as seen, not only the one
// passed on.
template <class T, class R>
bool PassFirstFailure(std::vector<Task<T>>& all, TaskCompletionSource<R>& source) {
  std::exception_ptr canceled;
  std::exception_ptr fault;
  for (auto& each : all) {
    if (each.IsFaulted() && !fault) fault = each.Exception();
    each.Exception();
    if (each.IsCanceled() && !canceled) canceled = each.Exception();
  }
  if (fault) {
    source.TrySetException(fault);
    return true;
  }
  if (canceled) {
    source.TrySetCanceled(canceled);
    return true;
  }
  return false;
}

}  // namespace detail

// Completes when every task has: with their values in order, or with the first failure in order
// (a fault before a cancellation). An empty set completes at once.
template <class T>
  requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
  TaskCompletionSource<std::vector<T>> source;
  if (tasks.empty()) {
    source.SetResult({});
    return source.Task();
  }
  auto left = std::make_shared<std::atomic<std::size_t>>(tasks.size());
  auto all = std::make_shared<std::vector<Task<T>>>(tasks);
  for (auto& task : tasks) {
    task.OnCompleted([left, all, source]() mutable {
      if (left->fetch_sub(1) != 1) return;
      if (detail::PassFirstFailure(*all, source)) return;
      std::vector<T> values;
      values.reserve(all->size());
      for (auto& each : *all)
        values.push_back(each.Get());
      source.TrySetResult(std::move(values));
    });
  }
  return source.Task();
}

Task<void> WhenAll(std::vector<Task<void>> tasks);

// Completes with the first task to complete (which may have failed); the others run on.
// Throws `ArgumentError` for an empty set.
template <class T>
Task<Task<T>> WhenAny(std::vector<Task<T>> tasks) {
  if (tasks.empty()) throw ArgumentError("WhenAny needs at least one task");
  TaskCompletionSource<Task<T>> source;
  for (auto& task : tasks) {
    task.OnCompleted([task, source]() mutable { source.TrySetResult(task); });
  }
  return source.Task();
}

// Completes with the index of the first of `tasks` to complete; the tasks may differ in type.
template <class... Ts>
Task<std::size_t> WhenAnyIndex(const Task<Ts>&... tasks) {
  static_assert(sizeof...(Ts) > 0, "WhenAnyIndex needs at least one task");
  TaskCompletionSource<std::size_t> source;
  std::size_t index = 0;
  (tasks.OnCompleted([source, i = index++]() mutable { source.TrySetResult(i); }), ...);
  return source.Task();
}

// The task's outcome, or `TimeoutError` when `timeout` passes first. The task is not cancelled.
template <class T>
Task<T> WithTimeout(Task<T> task, Clock::Duration timeout) {
  if (task.IsDone()) return task;
  TaskCompletionSource<T> source;
  auto timer = TimerService::Current().Start(timeout, [source, timeout](bool fired) mutable {
    if (fired) {
      source.TrySetException(detail::MakeTimeoutError(timeout));
    } else {
      source.TrySetCanceled(detail::RuntimeEndedError());
    }
  });
  task.OnCompleted([task, source, timer]() mutable {
    detail::CompleteFrom(task, source);
    timer.Cancel();
  });
  return source.Task();
}

}  // namespace qm
