#include "platform/async/locked_random.h"

#include <cmath>

namespace qm {

LockedRandom::LockedRandom() {
  std::random_device entropy;
  engine_.seed((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
}

double LockedRandom::NextDouble() {
  std::lock_guard lock(mutex_);
  const double value = std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
  // The distribution may round up to its end; the range is half-open.
  return value < 1.0 ? value : std::nextafter(1.0, 0.0);
}

std::int64_t LockedRandom::Next(std::int64_t minInclusive, std::int64_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::lock_guard lock(mutex_);
  return std::uniform_int_distribution<std::int64_t>(minInclusive, maxExclusive - 1)(engine_);
}

}  // namespace qm
