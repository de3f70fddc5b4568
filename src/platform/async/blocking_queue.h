#pragma once

// A first-in, first-out queue between threads. Producers add from any thread; a consumer takes
// or peeks, blocking until an item comes, the token is cancelled (`OperationCanceledError`), or
// a time on the runtime's clock passes.

#include <deque>
#include <memory>
#include <optional>

#include "platform/async/blocking_wait.h"

namespace qm {

template <class T>
class BlockingQueue {
 public:
  void Add(T item) {
    {
      std::lock_guard lock(core_->mutex);
      items_.push_back(std::move(item));
    }
    core_->changed.notify_all();
  }

  // Removes and returns the first item, waiting for one.
  T Take(CancellationToken cancel = CancellationToken::None()) {
    std::unique_lock lock(core_->mutex);
    detail::WaitUntil(core_, lock, [&] { return !items_.empty(); }, std::nullopt, cancel);
    return PopLocked();
  }
  std::optional<T> TryTake(Clock::Duration timeout = {},
                           CancellationToken cancel = CancellationToken::None()) {
    std::unique_lock lock(core_->mutex);
    if (!detail::WaitUntil(core_, lock, [&] { return !items_.empty(); }, timeout, cancel)) {
      return std::nullopt;
    }
    return PopLocked();
  }

  // A copy of the first item, left in the queue, waiting for one.
  T Peek(CancellationToken cancel = CancellationToken::None()) const {
    std::unique_lock lock(core_->mutex);
    detail::WaitUntil(core_, lock, [&] { return !items_.empty(); }, std::nullopt, cancel);
    return items_.front();
  }
  std::optional<T> TryPeek(Clock::Duration timeout = {},
                           CancellationToken cancel = CancellationToken::None()) const {
    std::unique_lock lock(core_->mutex);
    if (!detail::WaitUntil(core_, lock, [&] { return !items_.empty(); }, timeout, cancel)) {
      return std::nullopt;
    }
    return items_.front();
  }

  std::size_t Count() const {
    std::lock_guard lock(core_->mutex);
    return items_.size();
  }
  void Clear() {
    std::deque<T> dropped;
    std::lock_guard lock(core_->mutex);
    dropped.swap(items_);
  }

 private:
  T PopLocked() {
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }

  std::shared_ptr<detail::WaitCore> core_ = std::make_shared<detail::WaitCore>();
  std::deque<T> items_;
};

}  // namespace qm
