#pragma once

// The shared state behind `Task<T>`: status, value or error, and the continuations that wait.
// Internal to tasks; callers use task.h.

#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/async/async_errors.h"
#include "platform/async/main_thread.h"

namespace qm::detail {

enum class TaskStatus { Running, Succeeded, Faulted, Canceled };

// What runs when a task completes: a function on the completing thread, or a coroutine frame
// resumed there or on the main thread. It owns the frame until it resumes it, so a continuation
// that never runs destroys the frame instead of leaking it.
class Continuation {
 public:
  explicit Continuation(std::function<void()> work) : work_(std::move(work)) {}
  Continuation(std::coroutine_handle<> frame, MainThreadQueue::Handle mainThread)
      : frame_(frame), mainThread_(std::move(mainThread)), toMainThread_(mainThread_.Valid()) {}
  Continuation(Continuation&& other) noexcept
      : work_(std::move(other.work_)),
        frame_(std::exchange(other.frame_, nullptr)),
        mainThread_(std::move(other.mainThread_)),
        toMainThread_(other.toMainThread_) {}
  Continuation& operator=(Continuation&&) = delete;
  ~Continuation() {
    if (frame_) frame_.destroy();
  }

  // Gives up the frame without resuming or destroying it.
  void Release() { frame_ = nullptr; }
  void Run();
  // Running it only posts the frame to the main thread's queue.
  bool ToMainThread() const { return frame_ && toMainThread_; }

 private:
  std::function<void()> work_;
  std::coroutine_handle<> frame_;
  MainThreadQueue::Handle mainThread_;
  bool toMainThread_ = false;
};

// Runs each in turn on this thread; what one throws is logged.
void RunContinuations(std::vector<Continuation>& waiting);
// Runs them on a pool worker of the current runtime: at once when this thread is one, else
// posted together. Dropped with the pool's queue, they destroy their frames.
void RunContinuationsOnPool(std::vector<Continuation> waiting);

class TaskStateBase {
 public:
  TaskStateBase() = default;
  TaskStateBase(const TaskStateBase&) = delete;
  TaskStateBase& operator=(const TaskStateBase&) = delete;
  ~TaskStateBase();

  TaskStatus Status() const { return status_.load(std::memory_order_acquire); }
  bool IsDone() const { return Status() != TaskStatus::Running; }

  void Wait() const;

  // Adds `next` to run at completion. False when the task is done already; `next` is untouched.
  bool TryAdd(Continuation& next);
  // Runs `next` at completion, or at once when the task is done already.
  void Add(Continuation next);

  bool TrySetException(std::exception_ptr error);
  bool TrySetCanceled(std::exception_ptr error = {});

  // The error of a faulted or cancelled task; marks it as seen.
  std::exception_ptr Error() const;
  void MarkObserved() const { observed_.store(true, std::memory_order_relaxed); }
  // Rethrows the error of a faulted or cancelled task.
  void ThrowIfFailed() const;

  // From now on the completion runs no continuation on a thread that is not a pool worker:
  // those that resume on the main thread are posted to its queue as ever, the others run on a
  // pool worker. Set before the task is handed out.
  void ContinueOnPool() { continueOnPool_.store(true, std::memory_order_relaxed); }

 protected:
  // Completes with `status`; `store` runs under the lock to keep the value.
  template <class Store>
  bool Complete(TaskStatus status, Store&& store) {
    std::vector<Continuation> waiting;
    bool toPool = false;
    {
      std::lock_guard lock(mutex_);
      if (status_.load(std::memory_order_relaxed) != TaskStatus::Running) return false;
      store();
      status_.store(status, std::memory_order_release);
      waiting.swap(continuations_);
      toPool = continueOnPool_.load(std::memory_order_relaxed);
    }
    done_.notify_all();
    if (toPool) {
      RunOnPool(waiting);
    } else {
      RunContinuations(waiting);
    }
    return true;
  }

 private:
  static void RunOnPool(std::vector<Continuation>& waiting);

  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
  std::atomic<TaskStatus> status_{TaskStatus::Running};
  std::exception_ptr error_;
  std::vector<Continuation> continuations_;
  mutable std::atomic<bool> observed_{false};
  std::atomic<bool> continueOnPool_{false};
};

struct NoValue {};

template <class T>
class TaskState : public TaskStateBase {
 public:
  using Stored = std::conditional_t<std::is_void_v<T>, NoValue, T>;

  bool TrySetValue(Stored value) {
    return Complete(TaskStatus::Succeeded, [&] { value_.emplace(std::move(value)); });
  }

  // The value of a task that succeeded; rethrows otherwise. Blocks until done.
  const Stored& Value() const {
    Wait();
    MarkObserved();
    ThrowIfFailed();
    return *value_;
  }

  // The value moved out, for the one reader of a task that nobody else reads; rethrows
  // otherwise. Blocks until done.
  Stored TakeValue() {
    Wait();
    MarkObserved();
    ThrowIfFailed();
    return std::move(*value_);
  }

 private:
  std::optional<Stored> value_;
};

std::exception_ptr BrokenPromiseError();

}  // namespace qm::detail
