/*
 * Draws random numbers and bytes from the 64-bit Mersenne Twister that each Random owns. The
 * engine starts from system entropy or from a given seed, which makes its sequence repeatable.
 * NextDouble, NextInt and Fill advance the same engine under `mutex_`, so the order of calls
 * decides what each one gets.
 */
#include "platform/text/random.h"

#include <array>
#include <cstring>

#include "platform/base/errors.h"
#include "platform/base/runtime.h"

namespace qm {
namespace {

std::mt19937_64 SeededFromEntropy() {
  std::random_device device;
  std::array<std::uint32_t, 8> words{};
  for (auto& word : words)
    word = device();
  std::seed_seq seed(words.begin(), words.end());
  return std::mt19937_64(seed);
}

}  // namespace

Random::Random() : engine_(SeededFromEntropy()) {}

Random::Random(std::uint64_t seed) : engine_(seed) {}

Random& Random::Current() {
  return Slot<Random>();
}

double Random::NextDouble() {
  std::lock_guard lock(mutex_);
  // 53 random bits over 2^53: every value in [0, 1) is a multiple of 2^-53 and 1 never occurs.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double Random::NextDouble(double min, double max) {
  // No lock here: NextDouble() takes `mutex_`, and one thread must not lock a std::mutex twice.
  return min + (max - min) * NextDouble();
}

std::int64_t Random::NextInt(std::int64_t min, std::int64_t max) {
  if (min > max) throw ArgumentError("Random::NextInt: min is above max");
  std::lock_guard lock(mutex_);
  return std::uniform_int_distribution<std::int64_t>(min, max)(engine_);
}

void Random::Fill(std::span<std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    const std::uint64_t word = engine_();
    // The last copy may be shorter: 10 bytes take 8 from one draw and 2 from the next.
    std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(8, bytes.size() - at));
  }
}

}  // namespace qm
