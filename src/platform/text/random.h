#pragma once

// The runtime's random source: one locked generator, seeded from the system's entropy, that a
// test may replace with a seeded one (`Runtime::Set<Random>`). Any thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <span>

namespace qm {

class Random {
 public:
  // Seeded from the system's entropy.
  Random();
  explicit Random(std::uint64_t seed);

  static Random& Current();

  // Uniform in [0, 1).
  double NextDouble();
  // Uniform in [min, max).
  double NextDouble(double min, double max);
  // Uniform in [min, max]; throws `ArgumentError` when min > max.
  std::int64_t NextInt(std::int64_t min, std::int64_t max);
  void Fill(std::span<std::uint8_t> bytes);

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace qm
