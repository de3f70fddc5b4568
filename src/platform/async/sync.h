#pragma once

// Blocking synchronisation for worker threads: a counting semaphore and a manual-reset signal.
// Waits may give up after a time on the runtime's clock, or on a cancellation token
// (`OperationCanceledError`). Any thread may release or set. The main thread must not wait on
// them for work that needs the network.

#include <chrono>
#include <memory>
#include <optional>

#include "platform/async/blocking_wait.h"
#include "platform/async/cancellation.h"

namespace qm {

class Semaphore {
 public:
  explicit Semaphore(int initialCount = 0, int maxCount = INT32_MAX);

  // Takes one unit, waiting for ever (or until `cancel`).
  void Wait(CancellationToken cancel = CancellationToken::None());
  // Takes one unit; false when `timeout` passed first.
  bool Wait(Clock::Duration timeout, CancellationToken cancel = CancellationToken::None());
  // Gives back `count` units; throws `InvalidOperationError` past the maximum. Returns the count
  // before.
  int Release(int count = 1);
  int CurrentCount() const;

 private:
  std::shared_ptr<detail::WaitCore> core_ = std::make_shared<detail::WaitCore>();
  int count_;
  const int max_;
};

// Open or closed; waiters pass while it is open.
class ManualResetSignal {
 public:
  explicit ManualResetSignal(bool open = false) : open_(open) {}

  void Set();
  void Reset();
  void Wait(CancellationToken cancel = CancellationToken::None());
  bool Wait(Clock::Duration timeout, CancellationToken cancel = CancellationToken::None());

 private:
  std::shared_ptr<detail::WaitCore> core_ = std::make_shared<detail::WaitCore>();
  bool open_;
};

}  // namespace qm
