#pragma once

// What every budget measurement shares: repeated samples reduced to their median, and the one
// line that `scripts/bench` prints for a budget: its name, our figure, the yardstick's figure,
// their ratio, the budget and whether it holds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace qm::bench {

inline double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One line on standard output; everything else a measurement says goes to standard error.
inline void PrintBudget(const std::string& name, const std::string& ours,
                        const std::string& yardstick, double ratio, const std::string& budget,
                        bool ok) {
  std::printf("%-22s ours %-24s yardstick %-24s ratio %7.4g  budget %-34s %s\n", name.c_str(),
              ours.c_str(), yardstick.c_str(), ratio, budget.c_str(), ok ? "ok" : "MISSED");
  std::fflush(stdout);
}

inline std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace qm::bench
