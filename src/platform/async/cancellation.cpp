/*
 * Carries a cancel request from a source to its tokens through one shared state, which changes to
 * requested once and never back. Callbacks registered earlier run on the thread that cancels,
 * later ones at once on the registering thread. The mutex guards the callbacks and the timer, and
 * callbacks run outside it, so they may call back into the state.
 */
#include "platform/async/cancellation.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/async/timer_service.h"
#include "platform/base/console.h"

namespace qm {
namespace detail {

class CancellationState : public std::enable_shared_from_this<CancellationState> {
 public:
  ~CancellationState() {
    if (timer_) timer_->Cancel();
  }

  bool Requested() const { return requested_.load(std::memory_order_acquire); }

  void Cancel() {
    std::map<std::uint64_t, std::function<void()>> callbacks;
    std::optional<TimerService::Timer> timer;
    {
      std::lock_guard lock(mutex_);
      if (requested_.load(std::memory_order_relaxed)) return;
      requested_.store(true, std::memory_order_release);
      // Taken out under the lock, so each callback runs at most once. Dropping a `Subscription`
      // after this point no longer stops its callback.
      callbacks.swap(callbacks_);
      timer.swap(timer_);
    }
    if (timer) timer->Cancel();
    for (auto& [id, callback] : callbacks) {
      try {
        callback();
      } catch (...) {
        Log::Exception(std::current_exception(), "a cancellation callback failed");
      }
    }
  }

  Subscription Register(std::function<void()> callback) {
    std::uint64_t id;
    {
      std::lock_guard lock(mutex_);
      // Checked under the lock, so a callback is either stored before `Cancel` swaps the map or
      // run below, never missed.
      if (!requested_.load(std::memory_order_relaxed)) {
        id = ++lastId_;
        callbacks_.emplace(id, std::move(callback));
        return Subscription([weak = weak_from_this(), id] {
          if (auto state = weak.lock()) state->Remove(id);
        });
      }
    }
    callback();
    return {};
  }

  void CancelAfter(Clock::Duration delay) {
    if (Requested()) return;
    auto timer = TimerService::Current().Start(delay, [weak = weak_from_this()](bool fired) {
      if (!fired) return;
      if (auto state = weak.lock()) state->Cancel();
    });
    std::optional<TimerService::Timer> previous;
    {
      std::lock_guard lock(mutex_);
      // The latest call wins: 10 seconds followed by 30 leaves only the 30. If `Cancel` came
      // first, it already took the old timer, and the new one is stopped instead.
      previous.swap(timer_);
      if (requested_.load(std::memory_order_relaxed)) {
        previous = timer;
      } else {
        timer_ = timer;
      }
    }
    if (previous) previous->Cancel();
  }

 private:
  void Remove(std::uint64_t id) {
    // Declared before the lock so that it is destroyed after the unlock; destroying its captures
    // may re-enter this state.
    std::function<void()> removed;
    std::lock_guard lock(mutex_);
    auto it = callbacks_.find(id);
    if (it == callbacks_.end()) return;
    removed = std::move(it->second);
    callbacks_.erase(it);
  }

  std::mutex mutex_;
  std::atomic<bool> requested_{false};
  std::map<std::uint64_t, std::function<void()>> callbacks_;
  std::uint64_t lastId_ = 0;
  std::optional<TimerService::Timer> timer_;
};

}  // namespace detail

bool CancellationToken::IsCancellationRequested() const {
  return state_ && state_->Requested();
}

void CancellationToken::ThrowIfCancellationRequested() const {
  if (IsCancellationRequested()) throw OperationCanceledError();
}

Subscription CancellationToken::Register(std::function<void()> callback) const {
  // A token without a state can never be cancelled, so the callback is dropped.
  if (!state_) return {};
  return state_->Register(std::move(callback));
}

CancellationSource::CancellationSource() : state_(std::make_shared<detail::CancellationState>()) {}

bool CancellationSource::IsCancellationRequested() const {
  return state_->Requested();
}

void CancellationSource::Cancel() {
  state_->Cancel();
}

void CancellationSource::CancelAfter(Clock::Duration delay) {
  state_->CancelAfter(delay);
}

}  // namespace qm
