// The host's tour ended in good order (SIGTERM) in the middle of each of its steps: in the
// start-up road that the first step watches, while the menu replaces the loading screen, and in
// each press of the menu. The host exits with 0 within a bounded time, with no report of the
// sanitizers it was built with, and the next tour on the same phone passes its first steps.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "host_kill_harness.h"
#include "kill_points.h"

#ifdef QM_E2E_HOST

namespace qm::testing {
namespace {

using std::chrono::microseconds;

TEST(TourStopTest, ATourEndedInTheMiddleOfAnyStepEndsTheHostInGoodOrder) {
  TempFolder scratch;
  // The step lines are printed once a step is done: the next step is then under way.
  const std::vector<KillPoint> points = {
      {.after = "will download", .delay = microseconds(20'000)},
      {.after = "[FsmUnZip] zipPath:"},
      {.after = "step 1:"},
      {.after = "step 3:"},
      {.after = "step 4:", .delay = microseconds(10'000)},
      {.after = "step 5:"},
  };
  int phones = 0;
  for (const auto& point : points) {
    const PhoneFolder phone(scratch / ("phone-" + std::to_string(phones++)));
    {
      ChildProcess host(QM_E2E_HOST, {"--device", phone.Device().string(), "--tour"},
                        ChildProcess::Output::Merged);
      ASSERT_TRUE(host.WaitForLine(point.after, std::chrono::seconds(60)))
          << point.Describe() << "\n"
          << host.Tail();
      host.ReadFor(point.delay);
      const int status = host.Terminate(std::chrono::seconds(20));
      EXPECT_EQ(status, 0) << point.Describe() << "\n" << host.Tail(60);
      EXPECT_EQ(host.LineWith("FAILED"), "") << point.Describe();
      EXPECT_EQ(host.LineWith("Sanitizer"), "") << point.Describe();
    }
    ChildProcess again(QM_E2E_HOST, {"--device", phone.Device().string(), "--tour"},
                       ChildProcess::Output::Merged);
    ASSERT_TRUE(again.WaitForLine("step 6:", std::chrono::seconds(60))) << point.Describe() << "\n"
                                                                        << again.Tail();
    EXPECT_EQ(again.LineWith("FAILED"), "") << point.Describe() << "\n" << again.Tail();
    // The rest of the tour is the feature tours' own (the tour runs of the tests check them);
    // this one ends it in good order too, with the status of the steps that ran.
    const int status = again.Terminate(std::chrono::seconds(20));
    EXPECT_EQ(again.LineWith("Sanitizer"), "") << point.Describe();
    if (again.LineWith("FAILED").empty()) EXPECT_EQ(status, 0) << again.Tail();
  }
}

}  // namespace
}  // namespace qm::testing

#endif  // QM_E2E_HOST
