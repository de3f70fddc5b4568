/*
 * Builds tasks that end on a timer or after a set of tasks, and awaiters that move a coroutine to
 * another thread. In a running delay the timer's action alone completes the task; the token merely
 * cancels the timer, which reports through that same action. The awaiters hand over a bare frame,
 * which must be resumed or destroyed, once.
 */
#include "platform/async/delay.h"

#include <chrono>

#include "platform/async/thread_pool.h"
#include "platform/base/runtime.h"

namespace qm {

namespace detail {

std::exception_ptr MakeTimeoutError(Clock::Duration after) {
  // The cast drops the fraction: 1500 microseconds read as 1 ms.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(after).count();
  return std::make_exception_ptr(
      TimeoutError("the operation has timed out after " + std::to_string(ms) + " ms"));
}

std::exception_ptr RuntimeEndedError() {
  return std::make_exception_ptr(TaskCanceledError("the runtime ended before the wait did"));
}

}  // namespace detail

Task<void> Delay(Clock::Duration delay, CancellationToken cancel) {
  if (cancel.IsCancellationRequested()) return Task<void>::Canceled();
  if (delay <= Clock::Duration::zero()) return CompletedTask();
  TaskCompletionSource<void> source;
  // The token's registration lives until the timer's action has run, either way. The action may
  // run on the timer thread before the registration is made, so both sides take the lock.
  struct Registration {
    std::mutex mutex;
    Subscription subscription;
    bool over = false;
  };
  auto registration = std::make_shared<Registration>();
  auto timer = TimerService::Current().Start(delay, [source, registration](bool fired) mutable {
    if (fired) {
      source.TrySetResult();
    } else {
      source.TrySetCanceled(std::make_exception_ptr(TaskCanceledError("the delay was canceled")));
    }
    // Declared before the lock, so it is destroyed after the unlock and the subscription is
    // dropped with the mutex free.
    Subscription ended;
    std::lock_guard lock(registration->mutex);
    registration->over = true;
    ended = std::move(registration->subscription);
  });
  if (cancel.CanBeCanceled()) {
    // Registered before the lock is taken: a token cancelled since the first check runs the
    // callback right here, and the timer's action needs the same mutex.
    auto subscription = cancel.Register([timer] { timer.Cancel(); });
    std::lock_guard lock(registration->mutex);
    // Once the action is over, nothing would clear a stored subscription, so it stays local and
    // goes at the end of this block.
    if (!registration->over) registration->subscription = std::move(subscription);
  }
  return source.Task();
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
  TaskCompletionSource<void> source;
  if (tasks.empty()) {
    source.SetResult();
    return source.Task();
  }
  auto left = std::make_shared<std::atomic<std::size_t>>(tasks.size());
  auto all = std::make_shared<std::vector<Task<void>>>(tasks);
  for (auto& task : tasks) {
    task.OnCompleted([left, all, source]() mutable {
      // With three tasks fetch_sub returns 3, 2 and 1; the caller that gets 1 is last, so every
      // outcome can be read.
      if (left->fetch_sub(1) != 1) return;
      if (!detail::PassFirstFailure(*all, source)) source.TrySetResult();
    });
  }
  return source.Task();
}

void YieldAwaiter::await_suspend(std::coroutine_handle<> frame) const {
  auto* runtime = Runtime::TryCurrent();
  if (runtime && runtime->IsMainThread()) {
    runtime->Get<MainThreadQueue>().PostResume(frame);
  } else {
    PoolAwaiter().await_suspend(frame);
  }
}

namespace {

// Owns a frame on its way to a worker: dropped work destroys it.
struct FrameOnTheWay {
  explicit FrameOnTheWay(std::coroutine_handle<> frame) : frame(frame) {}
  FrameOnTheWay(const FrameOnTheWay&) = delete;
  ~FrameOnTheWay() {
    if (frame) frame.destroy();
  }
  std::coroutine_handle<> frame;
};

}  // namespace

bool PoolAwaiter::await_ready() const noexcept {
  return stayOnWorker_ && ThreadPool::Current().IsWorkerThread();
}

void PoolAwaiter::await_suspend(std::coroutine_handle<> frame) const {
  auto owner = std::make_shared<FrameOnTheWay>(frame);
  // The frame is taken out before it resumes, since it may finish and free itself; the owner then
  // finds null and destroys nothing.
  ThreadPool::Current().Post([owner] { std::exchange(owner->frame, nullptr).resume(); });
}

bool MainThreadAwaiter::await_ready() const noexcept {
  auto* runtime = Runtime::TryCurrent();
  return runtime && runtime->IsMainThread();
}

void MainThreadAwaiter::await_suspend(std::coroutine_handle<> frame) const {
  MainThreadQueue::Current().PostResume(frame);
}

}  // namespace qm
