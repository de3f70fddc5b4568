/*
 * Moves a stepped clock frame by frame and checks what the shared server clock reads before it is
 * initialized, while it steps on local time, while it is paused and when it fetches. Each test
 * builds its own runtime before it asks for the clock, and the sync function is handed over before
 * Initialize. All times lie on one day in UTC+8.
 */
#include "realname/core/server_time_poller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/async/observable_sources.h"
#include "platform/async/subject.h"
#include "realname_fixture.h"

namespace {

using namespace std::chrono_literals;
using Quillmarsh::RealName::Utils::ServerTimePoller;

qm::DateTimeOffset At(int hour, int minute, int second) {
  return qm::DateTimeOffset(2026, 3, 6, hour, minute, second, qm::TimeSpan::FromParts(0, 8, 0, 0));
}

TEST(ServerTimePollerTest, BeforeInitializeTheFirstReadHoldsAndASetTimeStandsUnchanged) {
  realname_test::RealNameRuntime runtime;
  auto& clock = ServerTimePoller::Instance();
  const auto first = clock.GetCurrentTime();
  runtime.Frames(600);
  EXPECT_EQ(clock.GetCurrentTime(), first);
  EXPECT_TRUE(runtime.Logged("CurrentTime is default"));

  std::vector<std::int64_t> raised;
  auto subscription =
      clock.OnSyncServerTimeSuccess.Subscribe([&](std::int64_t t) { raised.push_back(t); });
  clock.SetServerTime(At(20, 0, 0));
  runtime.Frames(600);
  EXPECT_EQ(clock.GetCurrentTime(), At(20, 0, 0));
  EXPECT_EQ(raised, std::vector<std::int64_t>{At(20, 0, 0).ToUnixSeconds()});
  EXPECT_EQ(&ServerTimePoller::Instance(), &clock);
  EXPECT_TRUE(runtime.Engine().Find("ServerTimePoller"));
}

TEST(ServerTimePollerTest, MovesInLocalStepsFromInitializeAndHoldsWhilePaused) {
  realname_test::RealNameRuntime runtime;
  auto& clock = ServerTimePoller::Instance();
  clock.Initialize(true, At(20, 59, 0), 5, 60);
  // The second call is logged and changes nothing: the clock goes on from 20:59:00, not 01:00:00.
  clock.Initialize(true, At(1, 0, 0), 1, 1);
  EXPECT_TRUE(runtime.Logged("[MT]ServerTimePoller: Already Initialized"));
  runtime.Frame(3s);
  EXPECT_EQ(clock.GetCurrentTime(), At(20, 59, 0));  // first recalculation not due yet
  runtime.Frame(3s);
  // With a step of 5 s, 3 s are too few; at 6 s the clock moves to about 20:59:06.
  const auto stepped = clock.GetCurrentTime();
  EXPECT_GE(stepped, At(20, 59, 5));
  EXPECT_LE(stepped, At(20, 59, 7));

  clock.Pause();
  runtime.Frames(30, 1s);
  EXPECT_EQ(clock.GetCurrentTime(), stepped);
  clock.Resume();
  runtime.Frame(100ms);
  // Paused time is caught up on resuming: 6 s + 30 s + 0.1 s after 20:59:00 is just past 20:59:36.
  EXPECT_GE(clock.GetCurrentTime(), At(20, 59, 36));
}

TEST(ServerTimePollerTest, FetchesOnlyWhenNotCustomAndAfterOneIntervalOfApplicationTime) {
  realname_test::RealNameRuntime runtime;
  int asked = 0;
  ServerTimePoller::SetAutoSyncServerTimeFunc([&] {
    ++asked;
    return qm::Observables::Return(At(12, 0, 0));
  });
  auto& clock = ServerTimePoller::Instance();
  clock.Initialize(false, At(10, 0, 0), 5, 60);
  // The fetch interval is 60 s: nothing is asked after 50 s, once after 62 s.
  runtime.Frames(50, 1s);
  EXPECT_EQ(asked, 0);
  runtime.Frames(12, 1s);
  EXPECT_EQ(asked, 1);
  runtime.Frame(100ms);
  EXPECT_TRUE(runtime.Logged("[MT]ServerTimePoller: Get ServerTime Success:"));
  EXPECT_LT(clock.GetCurrentTime() - At(12, 0, 0), qm::TimeSpan::FromSeconds(6));
  runtime.Frames(61, 1s);
  EXPECT_EQ(asked, 2);
}

}  // namespace
