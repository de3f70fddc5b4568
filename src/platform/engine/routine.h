#pragma once

// Routines: C++20 coroutines that the engine resumes across frames. A routine is a function
// returning `Routine` that awaits:
//   co_await NextFrame{};              the next frame's routine step
//   co_await EndOfFrame{};             this frame's end, after OnEndOfFrame
//   co_await WaitSeconds{1.5};         scaled game time
//   co_await WaitRealSeconds{1.5};     real time, ignoring the time scale
//   co_await WaitUntil{[] { ... }};    a test checked once a frame
//   co_await work;                     anything with IsDone() or IsCompleted(): a request, a task
//                                      (a task's co_await gives its value or rethrows)
//   co_await Other(...);               a nested routine: runs at once to its first wait; its
//                                      exception comes out of the co_await
// Start one with `Component::StartRoutine` (it ends when its object is deactivated or destroyed,
// not when only the component is disabled) or `Scheduler::Start` (no owner). Starting runs the
// routine at once up to its first wait. Routines take their arguments by value; a member routine
// may use `this` because the engine ends it before its component goes.
// An exception escaping a top-level routine is logged and ends it. Main thread only.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace qm::engine {

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
  double seconds;
};
struct WaitRealSeconds {
  double seconds;
};
struct WaitUntil {
  std::function<bool()> done;
};

template <class T>
concept DoneTestable = requires(const T& work) {
  { work.IsDone() } -> std::convertible_to<bool>;
} || requires(const T& work) {
  { work.IsCompleted() } -> std::convertible_to<bool>;
} || requires(const T& work) {
  { work->IsDone() } -> std::convertible_to<bool>;
};

template <class T>
bool IsWorkDone(const T& work) {
  if constexpr (requires { work.IsDone(); }) {
    return work.IsDone();
  } else if constexpr (requires { work.IsCompleted(); }) {
    return work.IsCompleted();
  } else {
    return work->IsDone();
  }
}

class Routine;
struct RoutineState;

// What a routine is suspended on.
struct RoutineWait {
  enum class Kind : std::uint8_t { None, NextFrame, EndOfFrame, GameTime, RealTime, Until, Child };
  Kind kind = Kind::None;
  std::int64_t frame = 0;
  double until = 0;
  std::function<bool()> done;
  std::shared_ptr<RoutineState> child;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    struct Suspend {
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    struct AwaitChild {
      promise_type* parent;
      bool await_ready() const noexcept { return false; }
      // False resumes the parent at once: the child ended without waiting.
      bool await_suspend(std::coroutine_handle<>) const;
      void await_resume() const;
    };

    Suspend await_transform(NextFrame);
    Suspend await_transform(EndOfFrame);
    Suspend await_transform(WaitSeconds wait);
    Suspend await_transform(WaitRealSeconds wait);
    Suspend await_transform(WaitUntil wait);
    // Waits until the work is done; a task then gives its value or rethrows its failure.
    template <class T>
    struct AwaitWork {
      const T* work;
      bool await_ready() const noexcept { return IsWorkDone(*work); }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      decltype(auto) await_resume() const {
        if constexpr (requires { work->Get(); }) {
          return work->Get();
        }
      }
    };
    template <DoneTestable T>
    AwaitWork<T> await_transform(const T& work) {
      const T* held = &work;  // lives in the coroutine frame until the await ends
      if (!IsWorkDone(work)) await_transform(WaitUntil{[held] { return IsWorkDone(*held); }});
      return {held};
    }
    AwaitChild await_transform(Routine child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// A running routine, as the scheduler keeps it.
struct RoutineState {
  Routine::Handle handle;
  std::weak_ptr<const void> owner;  // the component; empty for routines without one
  const void* ownerKey = nullptr;
  bool hasOwner = false;
  std::string name;
  bool running = false;
  bool stopped = false;
  bool done = false;
  std::exception_ptr error;  // of a finished child, for its parent

  ~RoutineState();
};

// Refers to a routine without keeping it. Tests and stops it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}

  bool IsRunning() const {
    auto state = state_.lock();
    return state && !state->done && !state->stopped;
  }
  bool IsDone() const { return !IsRunning(); }
  void Stop();

 private:
  std::weak_ptr<RoutineState> state_;
};

}  // namespace qm::engine
