/*
 * Keeps a count or an open flag under the mutex of a shared wait core and hands the blocking
 * itself to `detail::WaitUntil`. A waiter passes a predicate over that state; `Release` and `Set`
 * change the state under the same mutex, then wake everyone to test it again. Passing the
 * semaphore uses up a unit, while passing the signal changes nothing.
 */
#include "platform/async/sync.h"

#include <string>

#include "platform/base/errors.h"

namespace qm {

Semaphore::Semaphore(int initialCount, int maxCount) : count_(initialCount), max_(maxCount) {
  if (initialCount < 0 || maxCount <= 0 || initialCount > maxCount) {
    throw ArgumentError("semaphore counts: initial " + std::to_string(initialCount) + ", max " +
                        std::to_string(maxCount));
  }
}

void Semaphore::Wait(CancellationToken cancel) {
  std::unique_lock lock(core_->mutex);
  // No timeout is given, so the wait ends with a unit or by cancellation. The unit is taken under
  // the mutex that guards `count_`, which keeps two waiters from taking the same one.
  detail::WaitUntil(core_, lock, [&] { return count_ > 0; }, std::nullopt, cancel);
  --count_;
}

bool Semaphore::Wait(Clock::Duration timeout, CancellationToken cancel) {
  std::unique_lock lock(core_->mutex);
  if (!detail::WaitUntil(core_, lock, [&] { return count_ > 0; }, timeout, cancel)) return false;
  --count_;
  return true;
}

int Semaphore::Release(int count) {
  int before;
  {
    std::lock_guard lock(core_->mutex);
    // Subtracting avoids the overflow that `count_ + count` could hit: with a maximum of 10 and 8
    // units free, 2 may be released and 3 throws, leaving the count as it was.
    if (count < 1 || count > max_ - count_) {
      throw InvalidOperationError("releasing the semaphore would pass its maximum count");
    }
    before = count_;
    count_ += count;
  }
  // Several units may have come back, so all waiters wake; those that find the count at zero again
  // go on waiting.
  core_->changed.notify_all();
  return before;
}

int Semaphore::CurrentCount() const {
  std::lock_guard lock(core_->mutex);
  return count_;
}

void ManualResetSignal::Set() {
  {
    std::lock_guard lock(core_->mutex);
    open_ = true;
  }
  core_->changed.notify_all();
}

// Closes the signal for later tests of `open_`. A waiter that has not yet tested it since `Set`
// finds it closed and keeps waiting.
void ManualResetSignal::Reset() {
  std::lock_guard lock(core_->mutex);
  open_ = false;
}

void ManualResetSignal::Wait(CancellationToken cancel) {
  std::unique_lock lock(core_->mutex);
  detail::WaitUntil(core_, lock, [&] { return open_; }, std::nullopt, cancel);
}

bool ManualResetSignal::Wait(Clock::Duration timeout, CancellationToken cancel) {
  std::unique_lock lock(core_->mutex);
  return detail::WaitUntil(core_, lock, [&] { return open_; }, timeout, cancel);
}

}  // namespace qm
