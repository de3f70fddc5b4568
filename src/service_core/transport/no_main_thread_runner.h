#pragma once

// One background thread with a first-in-first-out queue, on which the HTTP-DNS IPv4 lookups run
// one at a time. A runtime slot (`Instance()`); its thread starts at the first `Init()` and is
// joined when the runtime ends.
//
// Any thread may queue work; the work runs on the runner's thread, and its task completes there.
// A failure of the work faults its task. Work still queued when the runner stops, and work queued
// after that, ends cancelled, so nobody waits for it for ever. `Init()` after `Stop()` starts
// nothing.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/async/task.h"
#include "platform/async/worker_thread.h"

namespace AliPDNS {

class NoMainThreadRunner {
 public:
  NoMainThreadRunner() = default;
  ~NoMainThreadRunner();
  NoMainThreadRunner(const NoMainThreadRunner&) = delete;
  NoMainThreadRunner& operator=(const NoMainThreadRunner&) = delete;

  // The current runtime's runner, made on first use.
  static NoMainThreadRunner& Instance();

  void Init();

  // The task of `work`: `Task<bool>` (true once it ran) for work that returns nothing, else the
  // task of its result.
  template <class F>
  auto RunAsync(F work) {
    using R = std::invoke_result_t<F&>;
    using V = std::conditional_t<std::is_void_v<R>, bool, R>;
    qm::TaskCompletionSource<V> source;
    auto task = source.Task();
    Queue([source, work = std::move(work)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          work();
          source.TrySetResult(true);
        } else {
          source.TrySetResult(work());
        }
      } catch (...) {
        source.TrySetException(std::current_exception());
      }
    });
    return task;
  }

  // Stops taking work, cancels what is queued and joins the thread after its current work.
  void Stop();
  void Dispose();
  bool IsRunning() const;

 private:
  // Drops `work` (and so cancels its task) once stopped.
  void Queue(std::function<void()> work);

  mutable std::mutex syncRoot_;
  std::unique_ptr<qm::WorkerThread> workerThread_;
  std::deque<std::function<void()>> pending_;  // queued before `Init()`
  bool isRunning_ = true;
  bool isInit_ = false;
  bool disposed_ = false;
};

}  // namespace AliPDNS
