/*
 * Runs the current `MainThreadQueue` in passes, either until a condition holds within a real-time
 * limit or until a pass runs nothing.
 */
#include "support/async_pump.h"

#include <thread>

#include "platform/async/main_thread.h"

namespace qm::testing {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto& queue = MainThreadQueue::Current();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    queue.RunPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Another thread has the work; give it the processor rather than spin.
    std::this_thread::yield();
  }
}

std::size_t DrainMainThread() {
  auto& queue = MainThreadQueue::Current();
  std::size_t total = 0;
  // The bound keeps work that queues itself again on each pass from hanging the test.
  for (int round = 0; round < 1000; ++round) {
    const auto ran = queue.RunPending();
    if (ran == 0) break;
    total += ran;
  }
  return total;
}

}  // namespace qm::testing
