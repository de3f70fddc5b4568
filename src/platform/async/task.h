#pragma once

// `Task<T>`: the result of an asynchronous operation, and the coroutine type that makes one.
//
// A coroutine returning `Task<T>` starts at the call and runs until it first waits. Its task may
// be awaited, read or waited for any number of times. Awaited on the main thread, the awaiting
// coroutine resumes on the main thread, through its queue; awaited on any other thread, it
// resumes on the thread that completes the task. `ResumeAnywhere()` skips the trip to the main
// thread, and `TakeAnywhere()` also moves the value out for a task's one reader. `OnCompleted`
// callbacks run on the completing thread.
//
// A coroutine that throws `OperationCanceledError` ends cancelled; any other exception faults
// it. A task that nobody can complete any more (its last completion source was dropped, or its
// coroutine frame was destroyed while it waited) ends cancelled, so nothing waits for ever.
// A failure that nobody awaits, reads or detaches is logged when the task is released.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/async/async_errors.h"
#include "platform/async/main_thread.h"
#include "platform/async/task_state.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"

namespace qm {

template <class T>
class Task;
template <class T>
class TaskCompletionSource;

namespace detail {

template <class T>
class TaskPromise;

// Keeps the outcome of a coroutine until its frame is gone, then completes the task: the
// frame's arguments are released before anyone resumes.
template <class T>
struct TaskFinalAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<TaskPromise<T>> frame) noexcept;
  void await_resume() const noexcept {}
};

template <class T>
class TaskPromiseBase {
 public:
  TaskPromiseBase() : state_(std::make_shared<TaskState<T>>()) {}
  TaskPromiseBase(const TaskPromiseBase&) = delete;
  ~TaskPromiseBase() {
    // Destroyed before it completed: whoever waits sees it cancelled.
    if (state_) state_->TrySetCanceled(BrokenPromiseError());
  }

  std::suspend_never initial_suspend() noexcept { return {}; }
  TaskFinalAwaiter<T> final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error_ = std::current_exception(); }

 protected:
  friend struct TaskFinalAwaiter<T>;
  std::shared_ptr<TaskState<T>> state_;
  std::exception_ptr error_;
  std::optional<typename TaskState<T>::Stored> value_;
};

template <class T>
class TaskPromise : public TaskPromiseBase<T> {
 public:
  Task<T> get_return_object();
  template <class U = T>
  void return_value(U&& value) {
    this->value_.emplace(std::forward<U>(value));
  }
};

template <>
class TaskPromise<void> : public TaskPromiseBase<void> {
 public:
  Task<void> get_return_object();
  void return_void() { value_.emplace(); }
};

bool IsCancellation(const std::exception_ptr& error);

template <class T>
void TaskFinalAwaiter<T>::await_suspend(std::coroutine_handle<TaskPromise<T>> frame) noexcept {
  auto& promise = frame.promise();
  auto state = std::move(promise.state_);
  auto error = std::move(promise.error_);
  auto value = std::move(promise.value_);
  frame.destroy();
  if (error) {
    if (IsCancellation(error)) {
      state->TrySetCanceled(std::move(error));
    } else {
      state->TrySetException(std::move(error));
    }
  } else {
    state->TrySetValue(std::move(*value));
  }
}

// `co_await task`: resumes on the main thread when awaited there, unless `anywhere`. With
// `take`, the value is moved out of the task rather than copied.
template <class T>
class TaskAwaiter {
 public:
  TaskAwaiter(std::shared_ptr<TaskState<T>> state, bool anywhere, bool take = false)
      : state_(std::move(state)), anywhere_(anywhere), take_(take) {}

  bool await_ready() const noexcept { return state_->IsDone(); }
  bool await_suspend(std::coroutine_handle<> frame) {
    Continuation next(frame,
                      anywhere_ ? MainThreadQueue::Handle() : MainThreadHandleIfOnMainThread());
    if (state_->TryAdd(next)) return true;
    next.Release();
    return false;
  }
  T await_resume() const {
    if constexpr (std::is_void_v<T>) {
      state_->Value();
    } else {
      if (take_) return state_->TakeValue();
      return state_->Value();
    }
  }

 private:
  std::shared_ptr<TaskState<T>> state_;
  bool anywhere_;
  bool take_;
};

}  // namespace detail

template <class T = void>
class Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using ValueType = T;

  // An empty task: every use but assignment throws `MissingObjectError`.
  Task() = default;
  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  bool Valid() const { return state_ != nullptr; }
  bool IsDone() const { return State().IsDone(); }
  bool IsSucceeded() const { return State().Status() == detail::TaskStatus::Succeeded; }
  bool IsFaulted() const { return State().Status() == detail::TaskStatus::Faulted; }
  bool IsCanceled() const { return State().Status() == detail::TaskStatus::Canceled; }

  // Blocks the calling thread until done; returns the value or rethrows the failure. On the
  // main thread this must not wait for work that needs the main thread.
  T Get() const {
    if constexpr (std::is_void_v<T>) {
      State().Value();
    } else {
      return State().Value();
    }
  }
  void Wait() const { State().Wait(); }

  // The failure of a faulted or cancelled task; null while running or after success.
  std::exception_ptr Exception() const { return State().Error(); }

  // Runs `callback` on the completing thread, or at once when done already. What it throws is
  // logged.
  void OnCompleted(std::function<void()> callback) const {
    State().Add(detail::Continuation(std::move(callback)));
  }

  // Nobody awaits this task: a failure is logged with `context`; cancellation is not.
  void Detach(std::string context) const {
    State().MarkObserved();
    OnCompleted([state = state_, context = std::move(context)] {
      if (state->Status() == detail::TaskStatus::Faulted) Log::Exception(state->Error(), context);
    });
  }

  auto operator co_await() const { return detail::TaskAwaiter<T>(Shared(), false); }
  // Awaits without coming back to the main thread: resumes on the completing thread.
  auto ResumeAnywhere() const { return detail::TaskAwaiter<T>(Shared(), true); }
  // As `ResumeAnywhere()`, for the one reader of a task whose only handle this is, such as a
  // call's own result awaited at once: the value is moved out rather than copied, so nothing
  // may read it after. The task is left empty.
  auto TakeAnywhere() && {
    State();
    return detail::TaskAwaiter<T>(std::move(state_), true, true);
  }

  template <class U = T>
    requires(!std::is_void_v<U>)
  static Task FromResult(U value) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetValue(std::move(value));
    return Task(std::move(state));
  }
  static Task FromResult()
    requires std::is_void_v<T>
  {
    return Completed();
  }
  static Task Completed()
    requires std::is_void_v<T>
  {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetValue({});
    return Task(std::move(state));
  }
  static Task FromException(std::exception_ptr error) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetException(std::move(error));
    return Task(std::move(state));
  }
  static Task Canceled(std::exception_ptr error = {}) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->TrySetCanceled(std::move(error));
    return Task(std::move(state));
  }

  const std::shared_ptr<detail::TaskState<T>>& Shared() const {
    State();
    return state_;
  }

 private:
  detail::TaskState<T>& State() const {
    if (!state_) throw MissingObjectError("the task is empty");
    return *state_;
  }

  std::shared_ptr<detail::TaskState<T>> state_;
};

// A completed `Task<void>`.
inline Task<void> CompletedTask() {
  return Task<void>::Completed();
}

template <class T>
Task<T> detail::TaskPromise<T>::get_return_object() {
  return Task<T>(this->state_);
}

inline Task<void> detail::TaskPromise<void>::get_return_object() {
  return Task<void>(state_);
}

// Completes a task from outside: the bridge from callbacks to tasks. Copies share one task.
// Any thread may complete it; continuations run on that thread. When the last copy is dropped
// before the task is complete, the task ends cancelled ("broken promise").
template <class T = void>
class TaskCompletionSource {
 public:
  using Stored = typename detail::TaskState<T>::Stored;

  TaskCompletionSource() : owner_(std::make_shared<Owner>()) {}

  qm::Task<T> Task() const { return qm::Task<T>(owner_->state); }
  bool IsDone() const { return owner_->state->IsDone(); }

  template <class U = T>
    requires(!std::is_void_v<U>)
  bool TrySetResult(U value) {
    return owner_->state->TrySetValue(std::move(value));
  }
  bool TrySetResult()
    requires std::is_void_v<T>
  {
    return owner_->state->TrySetValue({});
  }
  bool TrySetException(std::exception_ptr error) {
    return owner_->state->TrySetException(std::move(error));
  }
  bool TrySetCanceled(std::exception_ptr error = {}) {
    return owner_->state->TrySetCanceled(std::move(error));
  }

  // Throw `InvalidOperationError` when the task is complete already.
  template <class U = T>
    requires(!std::is_void_v<U>)
  void SetResult(U value) {
    Check(TrySetResult(std::move(value)));
  }
  void SetResult()
    requires std::is_void_v<T>
  {
    Check(TrySetResult());
  }
  void SetException(std::exception_ptr error) { Check(TrySetException(std::move(error))); }
  void SetCanceled(std::exception_ptr error = {}) { Check(TrySetCanceled(std::move(error))); }

 private:
  struct Owner {
    std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
    Owner() = default;
    Owner(const Owner&) = delete;
    ~Owner() {
      // Most tasks are complete by now: no error need be made for them.
      if (!state->IsDone()) state->TrySetCanceled(detail::BrokenPromiseError());
    }
  };

  static void Check(bool set) {
    if (!set) throw InvalidOperationError("the task has been completed already");
  }

  std::shared_ptr<Owner> owner_;
};

}  // namespace qm
