// The host as a process, killed with SIGKILL at chosen moments of a purchase and started again on
// the same phone: the next start signs the player in again and recovers what was paid, so every
// order that the store charged is granted by the game exactly once, and neither the package nor
// the app's preferences are ever damaged. The tour plays the player (global: a guest who buys
// 60 gems through the Google Play stand-in).
//
// The normal run takes a handful of kill points. QM_E2E_LONG=1 takes many more (QM_E2E_KILLS,
// 30 by default) at random delays after each line of the purchase's road, on fresh and previous
// phones; QM_E2E_SEED=N repeats the random choices of an earlier run. A purchase point kills one
// start before the one that must recover, so that the restart's first grant is the recovery's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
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

const std::string kGranted = " granted: ";

// What the starts on each phone said of its orders: the ones the store charged, and how often
// the game granted each.
struct Ledger {
  std::set<std::string> paid;
  std::map<std::string, int> grants;
};
using Ledgers = std::map<std::string, Ledger>;

// The order id that follows `prefix` in `line`, or empty.
std::string OrderAfter(const std::string& line, const std::string& prefix) {
  const auto at = line.find(prefix);
  if (at == std::string::npos) return {};
  const auto start = at + prefix.size();
  return line.substr(start, line.find(' ', start) - start);
}

HostScenario Purchase(std::shared_ptr<Ledgers> ledgers) {
  return {
      .arguments = {"--tour", "--distro", "global"},
      // The first grant of a restart: the recovered order, or its own purchase when nothing was
      // left to recover (the recovery runs at the sign-in, long before the shop).
      .settledLine = "[Orvane] order ",
      .settledText = kGranted,
      .damage = PackageDamage,
      .unsettled =
          [ledgers](const PhoneFolder& phone) {
            std::string wrong = PackageDamage(phone);
            auto& ledger = (*ledgers)[phone.Device().string()];
            for (const auto& order : ledger.paid) {
              const int grants = ledger.grants[order];
              if (grants != 1)
                wrong += "order " + order + " paid, granted " + std::to_string(grants) + " times; ";
            }
            return wrong;
          },
      .settledLines =
          [](const ChildProcess& host) {
            std::string wrong;
            for (const char* failure : {"[Orvane] earlier purchases not checked", "Sanitizer"}) {
              if (const auto line = host.LineWith(failure); !line.empty()) wrong += line + "; ";
            }
            return wrong;
          },
      .orSettled = {},
      .observe =
          [ledgers](const PhoneFolder& phone, const ChildProcess& host) {
            auto& ledger = (*ledgers)[phone.Device().string()];
            for (const auto& line : host.Lines()) {
              if (line.find(" paid as ") != std::string::npos) {
                if (auto order = OrderAfter(line, "[sandbox store] order "); !order.empty())
                  ledger.paid.insert(order);
              }
              if (line.find(kGranted) != std::string::npos) {
                if (auto order = OrderAfter(line, "[Orvane] order "); !order.empty())
                  ++ledger.grants[order];
              }
            }
          },
  };
}

// The road of a purchase through the Google Play stand-in, with the time within which the next
// thing happens after each line.
const std::vector<RoadLine> kPurchaseRoad = {
    {"[Orvane] signed in with Guest", 2'000'000},
    {"Payment: order ", 20'000},
    {"unconsumed until confirmed", 10'000},
    {"paid, claiming it before the store is confirmed", 10'000},
    {"confirmed and consumed", 10'000},
    {"claimed, purchase finished", 10'000},
    {kGranted, 5'000},
};

TEST(PurchaseKillTest, EveryKillOfAPurchaseIsFollowedByAStartThatGrantsWhatWasPaidOnce) {
  // On fresh phones: once the order is made, once the store charged it, while it is claimed,
  // once it is; on the previous phone, as the game grants it; and a kill soon after the sign-in.
  auto ledgers = std::make_shared<Ledgers>();
  HostKillHarness(QM_E2E_HOST, Purchase(ledgers))
      .Run({
          {.after = "Payment: order ", .freshPhone = true},
          {.after = "unconsumed until confirmed", .freshPhone = true},
          {.after = "paid, claiming it before the store is confirmed", .freshPhone = true},
          {.after = "paid, claiming it before the store is confirmed",
           .delay = microseconds(3'000),
           .freshPhone = false},
          {.after = "claimed, purchase finished", .freshPhone = true},
          {.after = kGranted, .freshPhone = false},
          {.after = "[Orvane] signed in with Guest",
           .delay = microseconds(400'000),
           .freshPhone = true},
      });
  // The kills after the store's charge left orders for the restarts to recover.
  std::size_t paid = 0;
  for (const auto& [phone, ledger] : *ledgers)
    paid += ledger.paid.size();
  EXPECT_GE(paid, 5u);
}

TEST(PurchaseKillTest, RandomKillsThroughThePurchase) {
  if (!LongRun()) GTEST_SKIP() << "QM_E2E_LONG=1 runs the random kill points";
  const unsigned seed = KillSeed();
  std::printf("kill seed %u (QM_E2E_SEED=%u repeats it)\n", seed, seed);
  std::mt19937 random(seed);
  auto points = RandomKillPoints(random, KillCount(30), kPurchaseRoad, microseconds(6'000'000));
  for (auto& point : points)
    point.chain = 1;
  auto ledgers = std::make_shared<Ledgers>();
  HostKillHarness(QM_E2E_HOST, Purchase(ledgers)).Run(points);
}

}  // namespace
}  // namespace qm::testing

#endif  // QM_E2E_HOST
