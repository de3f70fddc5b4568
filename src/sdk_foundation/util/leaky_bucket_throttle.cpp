/*
 * Maps group names to token buckets inside a `State` that the public class forwards to. The sweep
 * timer and the hub's destroy hook reach that `State` through weak pointers, so neither keeps it
 * alive. One lock guards the map and the timer, and each bucket has its own lock for its tokens,
 * so the map is held only for the lookup and the sweep. The time of last use is atomic because the
 * sweep reads it under the map's lock alone.
 */
#include "sdk_foundation/util/leaky_bucket_throttle.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/async/repeating_timer.h"
#include "platform/base/console.h"
#include "platform/time/clock.h"
#include "sdk_foundation/util/hub_destroy_hook.h"

namespace ZaraDuz::Utils::CommonUtils {

namespace {

using Utc = qm::Clock::UtcTime;
using namespace std::chrono_literals;

constexpr auto kSweepPeriod = 15min;
constexpr auto kDefaultExpiry = 30min;

Utc Now() {
  return qm::Clock::Current().UtcNow();
}

// `maxTokens_` is both the capacity and the refill per second. The balance is a double, so parts
// of a token add up between calls.
class Bucket {
 public:
  Bucket(int maxTokens, Utc now)
      : maxTokens_(maxTokens), currentTokens_(maxTokens), lastRefillTime_(now) {
    SetLastUsed(now);
  }

  bool TryAcquire() {
    std::lock_guard lock(mutex_);
    const Utc now = Refill();
    // A refused call counts as use too, so a group that keeps asking is not swept as idle.
    SetLastUsed(now);
    if (currentTokens_ >= 1) {
      currentTokens_ -= 1;
      return true;
    }
    return false;
  }

  // One 64-bit value written whole: the sweep reads it without the bucket's lock.
  Utc LastUsed() const { return Utc(Utc::duration(lastUsed_.load())); }
  void SetLastUsed(Utc at) { lastUsed_.store(at.time_since_epoch().count()); }

 private:
  // The caller holds `mutex_`.
  Utc Refill() {
    const Utc now = Now();
    // With the clock set back, the elapsed time would be negative and the bucket would gain
    // nothing until the clock caught up, so it starts afresh and full.
    if (now < lastRefillTime_) {
      currentTokens_ = maxTokens_;
      lastRefillTime_ = now;
      return now;
    }
    const double seconds = std::chrono::duration<double>(now - lastRefillTime_).count();
    // With 5 tokens a second, 0.3 s adds 1.5. Taking one leaves 0.5, and the next token is due 0.1
    // s later.
    const double amount = seconds / std::chrono::duration<double>(kRefillInterval).count() *
                          static_cast<double>(maxTokens_);
    if (amount > 0) {
      currentTokens_ = std::min(static_cast<double>(maxTokens_), currentTokens_ + amount);
      lastRefillTime_ = now;
    }
    return now;
  }

  static constexpr std::chrono::seconds kRefillInterval{1};

  const int maxTokens_;
  std::mutex mutex_;
  double currentTokens_;
  Utc lastRefillTime_;
  std::atomic<Utc::rep> lastUsed_{0};
};

}  // namespace

class LeakyBucketThrottle::State {
 public:
  State(int maxTokens, std::chrono::nanoseconds expiry) : maxTokens_(maxTokens), expiry_(expiry) {}

  // Separate from the constructor because the weak pointer exists only once the shared one does.
  // `State` owns the timer, so a strong capture would form a cycle and neither would be freed.
  void StartTimer(std::weak_ptr<State> self) {
    auto timer = std::make_unique<qm::RepeatingTimer>(kSweepPeriod, kSweepPeriod, [self] {
      if (auto state = self.lock()) state->Cleanup();
    });
    std::lock_guard lock(mutex_);
    timer_ = std::move(timer);
  }

  bool TryAcquire(std::string_view group) {
    std::shared_ptr<Bucket> bucket;
    const Utc now = Now();
    {
      std::lock_guard lock(mutex_);
      auto& slot = buckets_[std::string(group)];
      if (!slot) slot = std::make_shared<Bucket>(maxTokens_, now);
      // The copied pointer keeps the bucket alive if a sweep erases it after the lock is released.
      bucket = slot;
    }
    if (now < bucket->LastUsed()) bucket->SetLastUsed(now);
    return bucket->TryAcquire();
  }

  void Cleanup() {
    const Utc now = Now();
    std::vector<std::string> expired;
    {
      std::lock_guard lock(mutex_);
      if (!buckets_.empty()) {
        Utc earliest = Utc::max();
        for (const auto& [group, bucket] : buckets_)
          earliest = std::min(earliest, bucket->LastUsed());
        // The clock went back past every bucket: count their idle time from now.
        if (now < earliest) {
          for (const auto& [group, bucket] : buckets_)
            bucket->SetLastUsed(now);
        }
      }
      for (const auto& [group, bucket] : buckets_) {
        // The names are collected first because erasing inside the loop would invalidate its
        // iterator. The comparison is strict: with 30 minutes at 12:00, a last use at 11:29
        // expires and one at 11:30 stays.
        if (bucket->LastUsed() < now - expiry_) expired.push_back(group);
      }
      for (const auto& group : expired)
        buckets_.erase(group);
    }
    for (const auto& group : expired)
      qm::Log::Info("Removing expired bucket: " + group);
  }

  // Takes the timer out under the lock but stops it outside, since a running sweep needs the same
  // lock. A second call finds no timer and does nothing.
  void StopTimer() {
    std::unique_ptr<qm::RepeatingTimer> timer;
    {
      std::lock_guard lock(mutex_);
      timer = std::move(timer_);
    }
    if (timer) timer->Stop();
  }

  // Runs inside the hub's destroy event as well as on request, so exceptions are logged and not
  // passed on.
  void Dispose() {
    try {
      Cleanup();
      StopTimer();
      qm::Log::Info("LeakyBucketThrottle disposed");
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "LeakyBucketThrottle");
    }
  }

  // Includes buckets that are past their expiry but not yet swept.
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
  }

 private:
  const int maxTokens_;
  const std::chrono::nanoseconds expiry_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Bucket>> buckets_;
  std::unique_ptr<qm::RepeatingTimer> timer_;
};

LeakyBucketThrottle::LeakyBucketThrottle(int maxTokensPerSecond,
                                         std::optional<std::chrono::nanoseconds> bucketExpiryTime)
    : state_(
          std::make_shared<State>(maxTokensPerSecond, bucketExpiryTime.value_or(kDefaultExpiry))) {
  state_->StartTimer(state_);
  destroyHook_ = HubDestroyHook::Current().Subscribe([weak = std::weak_ptr<State>(state_)] {
    if (auto state = weak.lock()) state->Dispose();
  });
}

LeakyBucketThrottle::~LeakyBucketThrottle() {
  // Unsubscribes first, then stops the timer outright: a callback in progress may still hold
  // `State`, so its release cannot be relied on to end the timer here.
  destroyHook_.Reset();
  state_->StopTimer();
}

bool LeakyBucketThrottle::TryAcquire(std::string_view group) {
  return state_->TryAcquire(group);
}

void LeakyBucketThrottle::CleanupExpiredBuckets() {
  state_->Cleanup();
}

void LeakyBucketThrottle::Dispose() {
  state_->Dispose();
}

std::size_t LeakyBucketThrottle::BucketCount() const {
  return state_->Count();
}

}  // namespace ZaraDuz::Utils::CommonUtils
