/*
 * Carries a task from running to its one final state and gets its continuations run. Continuations
 * gather in a list under the mutex; completion stores the outcome, takes the list and runs it
 * after unlocking, so a continuation may use the task again. Errors stay in the state for later
 * readers, and a fault that nobody looked at is logged when the state dies.
 */
#include "platform/async/task_state.h"

#include "platform/base/console.h"

namespace qm::detail {

void Continuation::Run() {
  // Ownership of the frame ends before it resumes. Otherwise the destructor would destroy a frame
  // that is running elsewhere or has already ended.
  if (auto frame = std::exchange(frame_, nullptr)) {
    if (toMainThread_) {
      // When the main thread's queue has ended, the handle destroys the frame.
      mainThread_.PostResume(frame);
    } else {
      frame.resume();
    }
    return;
  }
  if (work_) work_();
}

TaskStateBase::~TaskStateBase() {
  // A failure that nobody awaited, read or detached would otherwise vanish.
  if (status_.load(std::memory_order_relaxed) == TaskStatus::Faulted &&
      !observed_.load(std::memory_order_relaxed)) {
    Log::Exception(error_, "a task failed and nobody observed it");
  }
}

void TaskStateBase::Wait() const {
  if (IsDone()) return;
  std::unique_lock lock(mutex_);
  // The status is tested under the mutex that completion holds while storing it, so the wake-up
  // cannot fall between the test and the sleep.
  done_.wait(lock, [&] { return status_.load(std::memory_order_relaxed) != TaskStatus::Running; });
}

// Completion takes the list under this same mutex, so a continuation is either in the list it
// takes or refused here; none is lost. `next` is moved from only on success, because an awaiter
// that is refused still has to release its frame and carry on without suspending.
bool TaskStateBase::TryAdd(Continuation& next) {
  std::lock_guard lock(mutex_);
  if (status_.load(std::memory_order_relaxed) != TaskStatus::Running) return false;
  continuations_.push_back(std::move(next));
  return true;
}

void TaskStateBase::Add(Continuation next) {
  if (TryAdd(next)) return;
  try {
    next.Run();
  } catch (...) {
    Log::Exception(std::current_exception(), "a task continuation failed");
  }
}

bool TaskStateBase::TrySetException(std::exception_ptr error) {
  // The lambda runs only for the first completion; a later call returns false and its error is
  // discarded.
  return Complete(TaskStatus::Faulted, [&] { error_ = std::move(error); });
}

bool TaskStateBase::TrySetCanceled(std::exception_ptr error) {
  // A cancelled task needs a non-null error, since `ThrowIfFailed` rethrows it and rethrowing null
  // is undefined.
  if (!error) error = std::make_exception_ptr(TaskCanceledError());
  return Complete(TaskStatus::Canceled, [&] { error_ = std::move(error); });
}

std::exception_ptr TaskStateBase::Error() const {
  if (!IsDone()) return {};
  MarkObserved();
  return error_;
}

// Does not mark the failure as observed; `Value` and `TakeValue` do that before calling it.
void TaskStateBase::ThrowIfFailed() const {
  if (Status() == TaskStatus::Faulted || Status() == TaskStatus::Canceled) {
    std::rethrow_exception(error_);
  }
}

// Splits the list in two. Given main, other, main, both main-thread frames are posted from here
// and the other one goes to the pool; order holds within each group but not between them.
void TaskStateBase::RunOnPool(std::vector<Continuation>& waiting) {
  std::vector<Continuation> elsewhere;
  for (auto& next : waiting) {
    if (!next.ToMainThread()) {
      elsewhere.push_back(std::move(next));
      continue;
    }
    try {
      next.Run();
    } catch (...) {
      Log::Exception(std::current_exception(), "a task continuation failed");
    }
  }
  if (!elsewhere.empty()) RunContinuationsOnPool(std::move(elsewhere));
}

void RunContinuations(std::vector<Continuation>& waiting) {
  for (auto& next : waiting) {
    // Caught one by one, so a continuation that throws does not keep the rest from running.
    try {
      next.Run();
    } catch (...) {
      Log::Exception(std::current_exception(), "a task continuation failed");
    }
  }
}

std::exception_ptr BrokenPromiseError() {
  return std::make_exception_ptr(
      TaskCanceledError("the task was abandoned before it completed (broken promise)"));
}

}  // namespace qm::detail

namespace qm::detail {

// Rethrows to learn the type, so `error` must not be null; the final awaiter asks only after
// checking that.
bool IsCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const OperationCanceledError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace qm::detail
