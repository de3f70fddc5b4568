#pragma once

// Cooperative cancellation. A `CancellationSource` requests it; the `CancellationToken`s it hands
// out let work notice it, by polling or by a registered callback.
//
// Any thread may cancel, register or poll. Callbacks run on the thread that cancels, in order of
// registration, or at once on the registering thread when cancellation was requested already.
// What a callback throws is logged. `CancelAfter` times out on the runtime's clock.

#include <chrono>
#include <functional>
#include <memory>

#include "platform/async/async_errors.h"
#include "platform/base/event.h"
#include "platform/time/clock.h"

namespace qm {

namespace detail {
class CancellationState;
}

class CancellationToken {
 public:
  // A token that is never cancelled, like `None()`.
  CancellationToken() = default;
  explicit CancellationToken(std::shared_ptr<detail::CancellationState> state)
      : state_(std::move(state)) {}

  static CancellationToken None() { return {}; }

  bool CanBeCanceled() const { return state_ != nullptr; }
  bool IsCancellationRequested() const;
  // Throws `OperationCanceledError` when cancellation was requested.
  void ThrowIfCancellationRequested() const;

  // Runs `callback` on cancellation; resetting the subscription removes it. Runs it at once
  // when cancellation was requested already.
  [[nodiscard]] Subscription Register(std::function<void()> callback) const;

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

class CancellationSource {
 public:
  CancellationSource();

  CancellationToken Token() const { return CancellationToken(state_); }
  bool IsCancellationRequested() const;

  // Requests cancellation and runs the callbacks on this thread; later calls do nothing.
  void Cancel();
  // Cancels once `delay` has passed on the runtime's clock; a later call replaces the time.
  void CancelAfter(Clock::Duration delay);

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace qm
