// The host as a process, killed with SIGKILL at chosen moments of an update and started again on
// the same phone: every next start enters the newer module, and at no moment does the package
// folder offer a module that is not whole, nor is the app's preferences file ever damaged.
//
// The normal run takes a handful of kill points. QM_E2E_LONG=1 takes many more (QM_E2E_KILLS,
// 60 by default), at random delays after each line of the start-up road and from the start, on
// fresh and previous phones, and kills chains of starts in a row; QM_E2E_SEED=N repeats the
// random choices of an earlier run (the seed is printed).

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host_kill_harness.h"
#include "kill_points.h"
#include "package_checks.h"

// The thread-sanitizer build has no host.
#ifdef QM_E2E_HOST

namespace qm::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::microseconds;

HostScenario Update() {
  // The time limit only bounds a host that hangs; every run here is killed long before.
  return {.arguments = {"--headless", "--quit-after", "120"},
          .settledLine = kEntry,
          .settledText = std::string("Update ") + QM_E2E_UPDATE_VERSION,
          .damage = PackageDamage,
          .unsettled = PackageUnsettled,
          .settledLines = LoadedModule,
          .orSettled = {},
          .observe = nullptr};
}

// The lines of the update's road, with the time within which the next thing happens after each.
const std::vector<RoadLine> kUpdateRoad = {
    {"--> Builtin.Runtime.FsmNode.FsmInit", 600'000},
    {"--> Builtin.Runtime.FsmNode.FsmCleanCache", 20'000},
    {"--> Builtin.Runtime.FsmNode.FsmGetConfig", 120'000},
    {"--> Builtin.Runtime.FsmNode.FsmDownload", 150'000},
    {"will download", 150'000},
    {"--> Builtin.Runtime.FsmNode.FsmUnZip", 30'000},
    {"[FsmUnZip] zipPath:", 30'000},
    {"解压完成", 10'000},
    {"LoadFromPath", 30'000},
    {"准备执行热更函数", 5'000},
};

TEST(UpdateKillTest, EveryKillOfAnUpdateIsFollowedByAStartThatEntersTheWholeNewerModule) {
  // On a fresh phone: in the download, between the download and the unpack, in the unpack,
  // after it; on a phone that holds the package: while it loads, and after the entry; and two
  // starts in a row killed early.
  HostKillHarness(QM_E2E_HOST, Update())
      .Run({
          {.after = "--> Builtin.Runtime.FsmNode.FsmDownload", .freshPhone = true},
          {.after = "will download", .delay = microseconds(40'000), .freshPhone = true},
          {.after = "--> Builtin.Runtime.FsmNode.FsmUnZip", .freshPhone = true},
          {.after = "[FsmUnZip] zipPath:", .delay = microseconds(4'000), .freshPhone = true},
          {.after = "解压完成", .freshPhone = true},
          {.after = "LoadFromPath", .freshPhone = false},
          {.after = kEntry, .freshPhone = false},
          {.after = "", .delay = microseconds(300'000), .freshPhone = true, .chain = 2},
      });
}

TEST(UpdateKillTest, RandomKillsThroughTheRoad) {
  if (!LongRun()) GTEST_SKIP() << "QM_E2E_LONG=1 runs the random kill points";
  const unsigned seed = KillSeed();
  std::printf("kill seed %u (QM_E2E_SEED=%u repeats it)\n", seed, seed);
  std::mt19937 random(seed);
  HostKillHarness(QM_E2E_HOST, Update())
      .Run(RandomKillPoints(random, KillCount(60), kUpdateRoad, microseconds(1'500'000)));
}

// The host ended in good order (SIGTERM, read between frames) at the same points: the runtime
// ends in the middle of each step, and the host exits with 0 within a bounded time, with no
// report of the sanitizers it was built with (leaks are checked at its exit).
TEST(UpdateKillTest, AHostEndedInGoodOrderAtAnyStepExitsCleanly) {
  TempFolder scratch;
  const PhoneFolder fresh(scratch / "fresh");
  const PhoneFolder warm(scratch / "warm");
  {
    ChildProcess host(QM_E2E_HOST, {"--device", warm.Device().string(), "--headless"});
    ASSERT_TRUE(host.WaitForLine(kEntry, std::chrono::seconds(60))) << host.Tail();
  }
  std::vector<std::pair<const PhoneFolder*, KillPoint>> points;
  for (const char* line : {"--> Builtin.Runtime.FsmNode.FsmInit", "will download",
                           "[FsmUnZip] zipPath:", "准备执行热更函数"})
    points.push_back({&fresh, {.after = line}});
  for (const char* line : {"--> Builtin.Runtime.FsmNode.FsmInit", "LoadFromPath"})
    points.push_back({&warm, {.after = line}});
  points.push_back({&fresh, {.after = "", .delay = microseconds(200'000)}});
  for (const auto& [phone, point] : points) {
    ChildProcess host(QM_E2E_HOST,
                      {"--device", phone->Device().string(), "--headless", "--quit-after", "120"});
    if (host.WaitForAny({point.after, kEntry}, std::chrono::seconds(60)) < 0 &&
        !point.after.empty()) {
      ADD_FAILURE() << point.Describe() << ": neither the line nor the entry came\n" << host.Tail();
    }
    host.ReadFor(point.delay);
    const int status = host.Terminate(std::chrono::seconds(20));
    EXPECT_EQ(status, 0) << point.Describe() << (phone == &warm ? " (warm)" : " (fresh)") << "\n"
                         << host.Tail(60);
    EXPECT_EQ(host.LineWith("Sanitizer"), "") << point.Describe();
    EXPECT_EQ(PackageDamage(*phone), "") << point.Describe();
  }
}

}  // namespace
}  // namespace qm::testing

#endif  // QM_E2E_HOST
