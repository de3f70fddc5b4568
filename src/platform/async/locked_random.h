#pragma once

// A random number generator that any thread may share. Not for keys or secrets.

#include <cstdint>
#include <mutex>
#include <random>

namespace qm {

class LockedRandom {
 public:
  // Seeded from the system's entropy source.
  LockedRandom();
  explicit LockedRandom(std::uint64_t seed) : engine_(seed) {}

  // In [0, 1).
  double NextDouble();
  // In [minInclusive, maxExclusive); `minInclusive` when the range is empty.
  std::int64_t Next(std::int64_t minInclusive, std::int64_t maxExclusive);

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace qm
