#pragma once

// Where a test ends a process: after a line of its standard error (or its start) and a delay;
// and what the long runs choose from. QM_E2E_LONG=1 asks for the long runs, QM_E2E_KILLS=N for
// their number of kill points, QM_E2E_SEED=N for their random choices.

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace qm::testing {

struct KillPoint {
  std::string after;  // the line that starts the delay; the process's start when empty
  std::chrono::microseconds delay{0};
  bool freshPhone = true;  // a new device folder, else the one the previous point left
  int chain = 1;           // kills in a row before the start that must succeed

  std::string Describe() const {
    return "kill " + std::to_string(delay.count()) + " us after " +
           (after.empty() ? std::string("the start") : "\"" + after + "\"") +
           (freshPhone ? " on a fresh phone" : " on the previous phone") +
           (chain > 1 ? ", " + std::to_string(chain) + " times in a row" : "");
  }
};

// A line of a road, with the time within which the next thing happens after it.
struct RoadLine {
  std::string text;
  int spreadMicroseconds;
};

inline bool LongRun() {
  const char* value = std::getenv("QM_E2E_LONG");
  return value && std::string(value) == "1";
}

inline int KillCount(int fallback) {
  const char* value = std::getenv("QM_E2E_KILLS");
  return value ? std::max(1, std::atoi(value)) : fallback;
}

inline unsigned KillSeed() {
  if (const char* value = std::getenv("QM_E2E_SEED"))
    return static_cast<unsigned>(std::atoll(value));
  return std::random_device{}();
}

}  // namespace qm::testing
