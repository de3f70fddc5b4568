#include "platform/async/blocking_wait.h"

namespace qm::detail {

WaitGuards::WaitGuards(const std::shared_ptr<WaitCore>& core, const std::shared_ptr<WaitEnd>& end,
                       std::optional<Clock::Duration> timeout, const CancellationToken& cancel) {
  auto wake = [weak = std::weak_ptr<WaitCore>(core), end, disarmed = disarmed_](bool timedOut) {
    if (disarmed->load()) return;
    auto alive = weak.lock();
    if (!alive) return;
    {
      std::lock_guard lock(alive->mutex);
      (timedOut ? end->timedOut : end->canceled) = true;
    }
    alive->changed.notify_all();
  };
  if (timeout) {
    // When the runtime ends, the timer is cancelled: the wait ends as if it had timed out.
    timer_ = TimerService::Current().Start(*timeout, [wake](bool) { wake(true); });
  }
  registration_ = cancel.Register([wake] { wake(false); });
}

void WaitGuards::Disarm() {
  if (disarmed_->exchange(true)) return;
  registration_.Reset();
  timer_.Cancel();
}

}  // namespace qm::detail
