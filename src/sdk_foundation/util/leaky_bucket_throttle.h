#pragma once

// One token bucket per group name. Each bucket holds at most `maxTokens` tokens and refills
// continuously at `maxTokens` a second, in fractions; a call takes one token or is refused.
// When the device clock goes back, a bucket refills to full. A sweep every 15 minutes of the
// runtime's clock removes buckets idle for longer than the expiry (30 minutes unless given).
// The throttle disposes of its sweep when the agent hub is destroyed, and when it is destroyed
// itself; its buckets stay usable after that.
//
// Any thread may call `TryAcquire`; the sweep runs on a pool worker.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/event.h"

namespace ZaraDuz::Utils::CommonUtils {

class LeakyBucketThrottle {
 public:
  explicit LeakyBucketThrottle(
      int maxTokensPerSecond,
      std::optional<std::chrono::nanoseconds> bucketExpiryTime = std::nullopt);
  ~LeakyBucketThrottle();
  LeakyBucketThrottle(const LeakyBucketThrottle&) = delete;
  LeakyBucketThrottle& operator=(const LeakyBucketThrottle&) = delete;

  // True when a token was taken for the group.
  bool TryAcquire(std::string_view group);
  // The sweep that the timer runs.
  void CleanupExpiredBuckets();
  // Runs one sweep and stops the timer.
  void Dispose();

  std::size_t BucketCount() const;

  class State;

 private:
  std::shared_ptr<State> state_;
  qm::Subscription destroyHook_;
};

}  // namespace ZaraDuz::Utils::CommonUtils
