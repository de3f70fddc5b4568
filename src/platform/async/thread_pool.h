#pragma once

// A fixed set of worker threads for work that must not run on the main thread: hashing,
// unpacking, parsing, blocking calls. Any thread may post. Work runs in order of posting on
// whichever worker is free; a failure in posted work is logged. `Run` answers with a task that
// completes on the worker.
//
// When the runtime ends, queued work is dropped (its tasks end cancelled) and the workers are
// joined after their current item.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/async/complete_from.h"
#include "platform/async/task.h"

namespace qm {

class Runtime;

namespace detail {
template <class R>
struct IsTask : std::false_type {};
template <class R>
struct IsTask<Task<R>> : std::true_type {};
}  // namespace detail

class ThreadPool {
 public:
  class Core;

  static constexpr int kDefaultWorkers = 4;

  explicit ThreadPool(Runtime& runtime);
  explicit ThreadPool(int workers);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Dropped silently once the pool has stopped.
  void Post(std::function<void()> work);

  // Runs `work` on a worker. A `Task` that `work` returns is awaited in turn.
  template <class F>
  auto Run(F work) {
    using R = std::invoke_result_t<F&>;
    if constexpr (detail::IsTask<R>::value) {
      using V = typename R::ValueType;
      TaskCompletionSource<V> source;
      Post([source, work = std::move(work)]() mutable {
        R inner;
        try {
          inner = work();
        } catch (...) {
          source.TrySetException(std::current_exception());
          return;
        }
        Forward(inner, source);
      });
      return source.Task();
    } else {
      TaskCompletionSource<R> source;
      Post([source, work = std::move(work)]() mutable { detail::CompleteFrom(source, work); });
      return source.Task();
    }
  }

  int WorkerCount() const;
  bool IsWorkerThread() const;

  // How much work the pool has taken and how much of it has run (or was dropped), for tests that
  // wait between frames until the work a frame started has run out. Work that posts more counts
  // as finished only after its post, so two equal readings with every other source of work idle
  // in between mean that nothing is left. Any thread; not for the runtime's own decisions.
  struct WorkCounts {
    std::uint64_t posted = 0;
    std::uint64_t finished = 0;
    bool operator==(const WorkCounts&) const = default;
  };
  WorkCounts Counts() const;

  // Drops queued work and joins the workers.
  void Stop();

  static ThreadPool& Current();

 private:
  template <class V>
  static void Forward(const Task<V>& inner, TaskCompletionSource<V> source) {
    inner.OnCompleted([inner, source]() mutable {
      if (inner.IsSucceeded()) {
        if constexpr (std::is_void_v<V>) {
          source.TrySetResult();
        } else {
          source.TrySetResult(inner.Get());
        }
      } else if (inner.IsCanceled()) {
        source.TrySetCanceled(inner.Exception());
      } else {
        source.TrySetException(inner.Exception());
      }
    });
  }

  std::shared_ptr<Core> core_;
  std::vector<std::thread> workers_;
};

// Runs `work` on the current runtime's pool.
template <class F>
auto RunOnPool(F work) {
  return ThreadPool::Current().Run(std::move(work));
}

// `task`, whose continuations never run on the thread that completes it unless that is a pool
// worker: an await on the main thread resumes there, every other continuation on a worker. For
// operations that may end on a thread that must not run their callers' code, such as the HTTP
// I/O thread, without a hop to the pool when only the main thread waits. Call it before the
// task is handed out.
template <class T>
Task<T> ContinueOnPool(Task<T> task) {
  task.Shared()->ContinueOnPool();
  return task;
}

}  // namespace qm
