#pragma once

// Blocking waits that give up on a cancellation token or after a time on the runtime's clock
// (so a test steps the clock to end them). The base of the semaphore, the signal and the
// blocking queue. Internal. The waiting thread calls; another thread ends the wait.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/async/cancellation.h"
#include "platform/async/timer_service.h"
#include "platform/time/clock.h"

namespace qm::detail {

struct WaitCore {
  std::mutex mutex;
  std::condition_variable changed;
};

// Why a wait ended early; written and read under the core's lock.
struct WaitEnd {
  bool timedOut = false;
  bool canceled = false;
};

// Arms a time-out and a cancellation that wake the core's waiters. Made without the core's
// lock; `Disarm` may run with it held, since a disarmed guard no longer takes it.
class WaitGuards {
 public:
  WaitGuards(const std::shared_ptr<WaitCore>& core, const std::shared_ptr<WaitEnd>& end,
             std::optional<Clock::Duration> timeout, const CancellationToken& cancel);
  ~WaitGuards() { Disarm(); }
  WaitGuards(const WaitGuards&) = delete;
  WaitGuards& operator=(const WaitGuards&) = delete;

  void Disarm();

 private:
  std::shared_ptr<std::atomic<bool>> disarmed_ = std::make_shared<std::atomic<bool>>(false);
  Subscription registration_;
  TimerService::Timer timer_;
};

// Waits with `lock` (on `core->mutex`) held until `ready()`. False when `timeout` passed first;
// throws `OperationCanceledError` when `cancel` was cancelled first. No time-out: waits for ever.
template <class Ready>
bool WaitUntil(const std::shared_ptr<WaitCore>& core, std::unique_lock<std::mutex>& lock,
               Ready ready, std::optional<Clock::Duration> timeout,
               const CancellationToken& cancel) {
  if (ready()) return true;
  cancel.ThrowIfCancellationRequested();
  if (timeout && *timeout <= Clock::Duration::zero()) return false;
  auto end = std::make_shared<WaitEnd>();
  lock.unlock();
  WaitGuards guards(core, end, timeout, cancel);
  lock.lock();
  core->changed.wait(lock, [&] { return ready() || end->timedOut || end->canceled; });
  guards.Disarm();
  if (ready()) return true;
  if (end->canceled) throw OperationCanceledError();
  return false;
}

}  // namespace qm::detail
