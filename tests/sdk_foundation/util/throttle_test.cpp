/*
 * Drives two rate limiters with a test clock, so no case waits for real time to pass.
 * ThrottleUtils keeps one entry per tag: CanExecute() counts calls and starts a lock once the
 * limit is passed, and Update() ends windows that have run out. LeakyBucketThrottle keeps a token
 * bucket per group, refills it as the clock moves and owns a sweep timer that drops idle buckets.
 * That timer stops when the hub's destroy hook is raised or the throttle is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/async/timer_service.h"
#include "sdk_foundation/util/hub_destroy_hook.h"
#include "sdk_foundation/util/leaky_bucket_throttle.h"
#include "sdk_foundation/util/throttle_utils.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Util {
namespace {

using namespace std::chrono_literals;
using Utils::CommonUtils::LeakyBucketThrottle;

// Builds a config with all times in milliseconds. Counters are left at their defaults, so a test
// that needs a used entry sets them itself before adding it.
ThrottleConfig Throttle(std::string tag, int detect, int limit, int base, int delta) {
  ThrottleConfig config;
  config.Tag = std::move(tag);
  config.DetectTimes = detect;
  config.LimitCounts = limit;
  config.BaseLockTime = base;
  config.DeltaTimes = delta;
  return config;
}

class ThrottleTest : public ::testing::Test {
 protected:
  // A window opened at clock 0 is never ended by the fixed-step check, so start a little later.
  ThrottleTest() { runtime_.Clock().Advance(1s); }
  // Moves only the clock. It does not call ThrottleUtils::Update(), so a test that wants a window
  // to end must call that too.
  void Step(std::chrono::milliseconds time) { runtime_.Clock().Advance(time); }
  qm::testing::TestRuntime runtime_;
};

TEST_F(ThrottleTest, PayLocksLongerEachTime) {
  // Lock number n lasts 3000 + n x 3000 ms, which gives 6000 for the first and 9000 for the
  // second.
  ThrottleUtils::AddThrottleMethod(Throttle("Pay", 1000, 3, 3000, 3000));
  EXPECT_TRUE(ThrottleUtils::CanExecute("Pay"));
  EXPECT_TRUE(ThrottleUtils::CanExecute("Pay"));
  EXPECT_TRUE(ThrottleUtils::CanExecute("Pay"));
  EXPECT_FALSE(ThrottleUtils::CanExecute("Pay"));
  Step(5999ms);
  // A refused call does not prolong the lock: 1 ms later, exactly 6000 ms after it began, calls
  // pass again.
  EXPECT_FALSE(ThrottleUtils::CanExecute("Pay"));
  Step(1ms);
  EXPECT_TRUE(ThrottleUtils::CanExecute("Pay")) << "the first lock lasts base + delta";
  EXPECT_TRUE(ThrottleUtils::CanExecute("Pay"));
  EXPECT_TRUE(ThrottleUtils::CanExecute("Pay"));
  // The call that passed when the lock ended was the first of a new three, so this is the fourth
  // and starts the second lock.
  EXPECT_FALSE(ThrottleUtils::CanExecute("Pay"));
  Step(8999ms);
  EXPECT_FALSE(ThrottleUtils::CanExecute("Pay"));
  Step(1ms);
  EXPECT_TRUE(ThrottleUtils::CanExecute("Pay")) << "the second lock lasts 9000 ms";
  EXPECT_EQ(ThrottleUtils::Find("Pay")->HasLockedCounts, 2);

  ThrottleUtils::ReFreshThrottleMethod("Pay", ReFreshThrottleType::Complete);
  EXPECT_EQ(ThrottleUtils::Find("Pay")->HasLockedCounts, 0);
  // A tag without an entry is never held back, and asking about it does not create one.
  EXPECT_TRUE(ThrottleUtils::CanExecute("unregistered"));
  EXPECT_FALSE(ThrottleUtils::Find("unregistered"));
}

TEST_F(ThrottleTest, WindowsEndOnlyInTheFixedStepCheck) {
  ThrottleUtils::AddThrottleMethod(Throttle("LoadAd", 1000, 1, 100, 0));
  EXPECT_TRUE(ThrottleUtils::CanExecute("LoadAd"));
  Step(1500ms);
  // The window of 1000 ms is over by the clock, but its count of 1 still stands, so this call goes
  // past the limit and starts a 100 ms lock.
  EXPECT_FALSE(ThrottleUtils::CanExecute("LoadAd")) << "no check ended the window";
  Step(100ms);
  EXPECT_TRUE(ThrottleUtils::CanExecute("LoadAd"));
  Step(1001ms);
  // The last call opened a new window; 1001 ms later the check finds it over and sets the count
  // back to 0.
  ThrottleUtils::Update();
  EXPECT_EQ(ThrottleUtils::Find("LoadAd")->CurrentCounts, 0);
  EXPECT_TRUE(ThrottleUtils::CanExecute("LoadAd"));

  ThrottleUtils::AddThrottleMethod(Throttle("Zero", 1000, 0, 10, 0));
  EXPECT_FALSE(ThrottleUtils::CanExecute("Zero")) << "a limit of 0 locks at once";
  ThrottleUtils::RemoveThrottleMethod("Zero");
  EXPECT_TRUE(ThrottleUtils::CanExecute("Zero"));
}

TEST_F(ThrottleTest, CountersWrapInsteadOfOverflowing) {
  auto config = Throttle("Long", 1000, 0, 1, 2);
  // Starts one below the wrap: the lock taken by the next call adds 1 and gives INT32_MIN. Twice
  // that is -2^32, which is 0 in 32 bits, so only the base of 1 is left as the lock time.
  config.HasLockedCounts = INT32_MAX;
  ThrottleUtils::AddThrottleMethod(config);
  EXPECT_FALSE(ThrottleUtils::CanExecute("Long"));
  const auto locked = ThrottleUtils::Find("Long");
  EXPECT_EQ(locked->HasLockedCounts, INT32_MIN);
  EXPECT_EQ(locked->LockTimes, 1) << "1 + 2 x -2147483648, on 32 bits";
}

TEST_F(ThrottleTest, BucketsRefillInFractionsAndExpire) {
  // The 2 is both the capacity and the refill per second, so 200 ms bring 0.4 tokens and 500 ms
  // bring a whole one. The refused try in between must not lose the fraction.
  LeakyBucketThrottle throttle(2);
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
  EXPECT_FALSE(throttle.TryAcquire("AcceptMailAttachments"));
  Step(200ms);  // 0.4 tokens
  EXPECT_FALSE(throttle.TryAcquire("AcceptMailAttachments"));
  Step(300ms);
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
  EXPECT_TRUE(throttle.TryAcquire("GetNotifyAttachmentsPolling")) << "groups are apart";

  // The device clock goes back: full again.
  EXPECT_FALSE(throttle.TryAcquire("AcceptMailAttachments"));
  runtime_.Clock().SetUtc(runtime_.Clock().UtcNow() - 1h);
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
}

TEST_F(ThrottleTest, IdleBucketsExpire) {
  LeakyBucketThrottle throttle(2);
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
  Step(29min);
  EXPECT_TRUE(throttle.TryAcquire("GetNotifyAttachmentsPolling"));
  // 31 idle minutes: gone at the next sweep, and a later call starts a full bucket.
  Step(2min);
  // By now the first group has been idle for 31 minutes and the second for 2, so just one bucket
  // remains.
  throttle.CleanupExpiredBuckets();
  EXPECT_EQ(throttle.BucketCount(), 1u);
  // The sweep timer may have removed it first, on a pool thread that logs a moment later.
  EXPECT_TRUE(qm::testing::PumpUntil(
      [&] { return runtime_.Logged("Log: Removing expired bucket: AcceptMailAttachments"); }));
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
  EXPECT_TRUE(throttle.TryAcquire("AcceptMailAttachments"));
}

TEST_F(ThrottleTest, TheHubsDestroyHookStopsTheSweep) {
  auto& timers = runtime_.Get().Get<qm::TimerService>();
  // Counts are compared with this starting value, so timers that the runtime may hold already do
  // not matter.
  const auto before = timers.PendingCount();
  {
    LeakyBucketThrottle throttle(2);
    EXPECT_EQ(timers.PendingCount(), before + 1) << "a sweep timer on the runtime's clock";
    HubDestroyHook::Current().Raise();
    EXPECT_EQ(timers.PendingCount(), before);
    EXPECT_TRUE(runtime_.Logged("Log: LeakyBucketThrottle disposed"));
    EXPECT_TRUE(throttle.TryAcquire("g")) << "buckets stay usable";
  }
  EXPECT_EQ(HubDestroyHook::Current().Count(), 0u) << "a destroyed throttle leaves the hook";
  {
    // No hook is raised this time, so the destructor alone has to stop the timer.
    LeakyBucketThrottle throttle(1);
    EXPECT_EQ(timers.PendingCount(), before + 1);
  }
  EXPECT_EQ(timers.PendingCount(), before) << "and stops its sweep";
}

}  // namespace
}  // namespace ZaraDuz::Util
