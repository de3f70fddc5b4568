#include "sdk_foundation/util/throttle_utils.h"

#include <cmath>

#include "platform/base/runtime.h"
#include "platform/time/clock.h"

namespace ZaraDuz::Util {

namespace {

// a - b on 32 bits, wrapping as the clock does.
std::int32_t Since(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Counters and lock lengths are 32-bit and wrap: a tag locked for the life of the process must
// not overflow into undefined behaviour.
std::int32_t Wrap(std::int64_t value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace

ThrottleUtils::Table& ThrottleUtils::State() {
  return qm::Slot<Table>();
}

std::int32_t ThrottleUtils::GetTime() {
  const double milliseconds = qm::Clock::Current().SecondsSinceStart() * 1000.0;
  if (!(milliseconds < 2147483648.0) || !(milliseconds > -2147483649.0)) return INT32_MIN;
  return static_cast<std::int32_t>(std::trunc(milliseconds));
}

void ThrottleUtils::AddThrottleMethod(const ThrottleConfig& config) {
  auto& table = State();
  std::lock_guard lock(table.mutex);
  table.throttles.insert_or_assign(config.Tag, config);
}

void ThrottleUtils::Refresh(ThrottleConfig& config, ReFreshThrottleType type) {
  config.CurrentCounts = 0;
  config.IsLocked = false;
  if (type == ReFreshThrottleType::Complete) config.HasLockedCounts = 0;
}

bool ThrottleUtils::CanExecute(std::string_view tag) {
  auto& table = State();
  std::lock_guard lock(table.mutex);
  ThrottleConfig* config = table.throttles.Find(tag);
  if (config == nullptr) return true;
  const std::int32_t now = GetTime();
  if (config->IsLocked) {
    if (Since(now, config->LastLockedTime) < config->LockTimes) return false;
    Refresh(*config, ReFreshThrottleType::Current);
  }
  if (config->CurrentCounts == 0) config->CurrentLifeStartTime = now;
  config->CurrentCounts = Wrap(std::int64_t{config->CurrentCounts} + 1);
  if (config->CurrentCounts <= config->LimitCounts) return true;
  config->IsLocked = true;
  config->HasLockedCounts = Wrap(std::int64_t{config->HasLockedCounts} + 1);
  config->LockTimes = Wrap(std::int64_t{config->BaseLockTime} +
                           std::int64_t{config->DeltaTimes} * config->HasLockedCounts);
  config->LastLockedTime = now;
  return false;
}

void ThrottleUtils::ReFreshThrottleMethod(std::string_view tag, ReFreshThrottleType type) {
  auto& table = State();
  std::lock_guard lock(table.mutex);
  if (ThrottleConfig* config = table.throttles.Find(tag)) Refresh(*config, type);
}

void ThrottleUtils::RemoveThrottleMethod(std::string_view tag) {
  auto& table = State();
  std::lock_guard lock(table.mutex);
  table.throttles.Remove(tag);
}

void ThrottleUtils::StartNewLife(ThrottleConfig& config) {
  config.CurrentCounts = 0;
  config.CurrentLifeStartTime = GetTime();
}

void ThrottleUtils::Update() {
  auto& table = State();
  std::lock_guard lock(table.mutex);
  for (auto& [tag, config] : table.throttles) {
    if (Since(GetTime(), config.LastLockedTime) > config.LockTimes &&
        config.CurrentLifeStartTime > 0 &&
        Since(GetTime(), config.CurrentLifeStartTime) > config.DetectTimes) {
      StartNewLife(config);
    }
  }
}

std::optional<ThrottleConfig> ThrottleUtils::Find(std::string_view tag) {
  auto& table = State();
  std::lock_guard lock(table.mutex);
  if (const ThrottleConfig* config = table.throttles.Find(tag)) return *config;
  return std::nullopt;
}

}  // namespace ZaraDuz::Util
