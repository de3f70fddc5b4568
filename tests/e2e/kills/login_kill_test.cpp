// The host as a process, killed with SIGKILL at chosen moments of a login and started again on the
// same phone: the next start enters the whole module and signs the player in, renewing the kept
// session when the killed start had kept one, and never loses it ("did not renew"), nor is the
// app's preferences file ever damaged. The tour plays the player (global: a guest).
//
// The normal run takes a handful of kill points. QM_E2E_LONG=1 takes many more (QM_E2E_KILLS,
// 40 by default) at random delays after each line of the login's road, on fresh and previous
// phones, some in chains; QM_E2E_SEED=N repeats the random choices of an earlier run.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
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

using std::chrono::microseconds;

const std::string kSignedIn = "[Orvane] signed in with Guest";
const std::string kRenewed = "[Orvane] the kept Guest session is renewed";

// The settled start took the road that its phone called for, and lost nothing on the way.
std::string SignedInCleanly(const ChildProcess& host) {
  std::string wrong;
  for (const char* failure :
       {"the kept session did not renew", "the kept session cannot be renewed",
        "[Orvane] cannot sign in with", "Sanitizer"}) {
    if (const auto line = host.LineWith(failure); !line.empty()) wrong += line + "; ";
  }
  // A phone that kept a session renews it; it does not ask the player again.
  if (!host.LineWith("[Orvane] renewing the kept").empty() && host.LineWith(kRenewed).empty())
    wrong += "a kept session was not renewed; ";
  return wrong;
}

HostScenario Login() {
  // The tour signs in on a fresh phone and renews on a kept one; each start is killed once it
  // has, long before the tour's other steps end.
  return {.arguments = {"--tour", "--distro", "global"},
          .settledLine = kSignedIn,
          .settledText = "",
          .damage = PackageDamage,
          .unsettled = PackageUnsettled,
          .settledLines = SignedInCleanly,
          .orSettled = {kRenewed},
          .observe = nullptr};
}

// The road of a guest's first login and of a kept session's renewal, with the time within which
// the next thing happens after each line.
const std::vector<RoadLine> kLoginRoad = {
    {"AccountStateManager initialized", 200'000},
    {"[Orvane] signing in with Guest", 40'000},
    {"[UserAuthClient] received response: OK", 10'000},
    {"login success, type: Guest", 10'000},
    {"call AccountStateManager.Login reply.NativeUser is null: False", 10'000},
    {kSignedIn, 5'000},
    {"[Orvane] renewing the kept Guest session", 40'000},
};

TEST(LoginKillTest, EveryKillOfALoginIsFollowedByAStartThatSignsInAndKeepsTheSession) {
  // On fresh phones: before the login, while it is asked, when the reply has come, while it is
  // kept, once it is; then on that phone (which may keep a session) in its renewal; and two
  // starts in a row killed inside the login.
  HostKillHarness(QM_E2E_HOST, Login())
      .Run({
          {.after = "AccountStateManager initialized", .freshPhone = true},
          {.after = "[Orvane] signing in with Guest", .freshPhone = true},
          {.after = "[UserAuthClient] received response: OK", .freshPhone = true},
          {.after = "login success, type: Guest", .freshPhone = true},
          {.after = "call AccountStateManager.Login reply.NativeUser is null: False",
           .delay = microseconds(1'000),
           .freshPhone = true},
          {.after = kSignedIn, .freshPhone = true},
          {.after = "[Orvane] renewing the kept Guest session", .freshPhone = false},
          {.after = "[Orvane] signing in with Guest",
           .delay = microseconds(2'000),
           .freshPhone = true,
           .chain = 2},
      });
}

TEST(LoginKillTest, RandomKillsThroughTheLogin) {
  if (!LongRun()) GTEST_SKIP() << "QM_E2E_LONG=1 runs the random kill points";
  const unsigned seed = KillSeed();
  std::printf("kill seed %u (QM_E2E_SEED=%u repeats it)\n", seed, seed);
  std::mt19937 random(seed);
  HostKillHarness(QM_E2E_HOST, Login())
      .Run(RandomKillPoints(random, KillCount(40), kLoginRoad, microseconds(2'500'000)));
}

}  // namespace
}  // namespace qm::testing

#endif  // QM_E2E_HOST
