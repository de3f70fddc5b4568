/*
 * Limits how often an action tagged by name may be repeated. A check records the click, splits the
 * recent clicks into time windows and reports a freeze when one window holds too many.
 * FreshFreezeTime must set up a tag before it is checked. The click list is saved through
 * DataHelper, while the freeze lengths and unfreeze times live in the runtime's state.
 */
#include "accounts/frequent_check_util.h"

#include <chrono>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/json/binder.h"
#include "service_core/core/data_helper.h"

namespace Quillmarsh::Services::Accounts::Utils {
namespace {

using Libs = Core::Libs::DataHelper;

std::string CacheKey(const std::string& tag) {
  return "FrequentCheckCache_" + tag;
}

std::string Text(const qm::DateTime& time) {
  return time.ToString();
}

std::string Join(const std::vector<qm::DateTime>& list, const char* separator) {
  std::string text;
  for (const auto& time : list) {
    if (!text.empty()) text += separator;
    text += Text(time);
  }
  return text;
}

void Save(const std::string& tag, const std::vector<qm::DateTime>& list) {
  qm::json::Options options;
  Libs::Instance().SetString(CacheKey(tag), qm::json::Write(list, options));
}

// The stored list is read on the first use of a tag; after that the copy in memory is the one
// used, and Save writes it back.
std::vector<qm::DateTime>& Clicks(const std::string& tag) {
  auto& data = FrequentCheckUtil::Data().clickData;
  if (auto found = data.find(tag); found != data.end()) return found->second;
  const auto stored = Libs::Instance().GetString(CacheKey(tag), "");
  qm::Log::Info(tag + " cache is " + stored);
  std::vector<qm::DateTime> list;
  if (!stored.empty()) {
    try {
      qm::json::Options options;
      list = qm::json::Read<std::vector<qm::DateTime>>(stored, options);
    } catch (const std::exception& e) {
      // A damaged list must not block the action for good.
      qm::Log::Warning(tag + " cache does not read and starts empty: " + e.what());
      list.clear();
    }
  }
  return data.emplace(tag, std::move(list)).first->second;
}

const FrequentCheckUtil::FrequentCheckConfig& ConfigOf(const std::string& tag) {
  const auto& configs = FrequentCheckUtil::Data().FrequentCheckConfigDic;
  const auto found = configs.find(tag);
  if (found == configs.end()) {
    throw qm::MissingObjectError("the frequency check has no configuration for " + tag);
  }
  return found->second;
}

// Widens to double before scaling, so fractions of a second survive: 1.5 becomes 1500
// milliseconds.
qm::DateTime Later(const qm::DateTime& from, float seconds) {
  return from + qm::TimeSpan::FromMilliseconds(static_cast<double>(seconds) * 1000.0);
}

}  // namespace

FrequentCheckUtil::State& FrequentCheckUtil::Data() {
  return qm::Runtime::Current().Get<State>();
}

// Calling this again puts the freeze length back to its starting value, undoing earlier increases,
// but leaves recorded clicks and the unfreeze time alone.
void FrequentCheckUtil::FreshFreezeTime(const std::string& tag, float freezeTime, float factorial,
                                        std::int32_t millSeconds, std::int32_t checkLockCount,
                                        std::int32_t cache) {
  auto& data = Data();
  data.FrequentCheckConfigDic[tag] = {freezeTime, factorial, millSeconds, checkLockCount, cache};
  data.FreezeTimeDic[tag] = freezeTime;
}

std::pair<bool, float> FrequentCheckUtil::CheckFrequent(const std::string& tag) {
  const auto config = ConfigOf(tag);
  auto& list = Clicks(tag);
  const auto now = qm::DateTime::Now();
  // The click is recorded before any judgement and without looking at a freeze already running, so
  // attempts made while frozen count too.
  list.push_back(now);
  qm::Log::Info("clickData  " + Join(list, ",") + ", add value is-" + Text(now));
  // Trimming waits until the list passes twice CacheCount: with 10, it grows to 20 and the 21st
  // click cuts it to 10. Negative counts act as 0.
  if (list.size() > 2 * static_cast<std::size_t>(std::max(config.CacheCount, 0))) {
    list = TakeLast(list, static_cast<std::size_t>(std::max(config.CacheCount, 0)));
  }
  Save(tag, list);
  const auto groups = Throttle(list, config.ThrottleMillSeconds);
  std::string sizes;
  bool frozen = false;
  for (const auto& group : groups) {
    if (!sizes.empty()) sizes += " ";
    sizes += std::to_string(group.size());
    // The limit itself is still allowed: with CheckLockCount 3, a window of three clicks passes
    // and a fourth freezes.
    if (group.size() > static_cast<std::size_t>(std::max(config.CheckLockCount, 0))) frozen = true;
  }
  qm::Log::Info(tag + " throttleData is " + sizes);
  auto& data = Data();
  if (frozen) {
    // Keeps just as many clicks as are allowed. With a limit of 3, the next click freezes again if
    // it falls in the same window as those three, but not if it starts a new one.
    list = TakeLast(list, static_cast<std::size_t>(std::max(config.CheckLockCount, 0)));
    Save(tag, list);
    qm::Log::Info(tag + " saveData is " + Join(list, " "));
    const float freeze = GetFreezeTime(tag, true);
    data.UnFreezeTimeDic[tag] = Later(now, freeze);
    return {true, freeze};
  }
  // An unfreeze time is written on this path as well, so finding one through GetUnFreezeTime shows
  // that a check has run, not that it froze.
  data.UnFreezeTimeDic[tag] = Later(now, GetFreezeTime(tag, false));
  return {false, 0.0f};
}

std::pair<bool, qm::DateTime> FrequentCheckUtil::GetUnFreezeTime(const std::string& tag) {
  const auto& times = Data().UnFreezeTimeDic;
  if (auto found = times.find(tag); found != times.end()) return {true, found->second};
  return {false, qm::DateTime()};
}

// Returns the length before raising it, so an increase applies from the next freeze: starting at
// 30 with Factorial 10, successive freezes last 30, 40 and 50 seconds.
float FrequentCheckUtil::GetFreezeTime(const std::string& tag, bool addFactorial) {
  const auto config = ConfigOf(tag);
  auto& freeze = Data().FreezeTimeDic[tag];
  const float current = freeze;
  if (addFactorial) freeze += config.Factorial;
  return current;
}

std::vector<std::vector<qm::DateTime>> FrequentCheckUtil::Throttle(
    const std::vector<qm::DateTime>& dateTimes, std::int32_t millisecond) {
  std::vector<std::vector<qm::DateTime>> groups;
  std::vector<qm::DateTime> current;
  for (const auto& time : dateTimes) {
    // Distance is measured from the window's first entry, not from the previous one. With 1000
    // milliseconds, times 0, 600 and 1200 give two groups, {0, 600} and {1200}; exactly 1000 would
    // still join the first.
    if (current.empty() ||
        (time - current.front()).TotalMilliseconds() <= static_cast<double>(millisecond)) {
      current.push_back(time);
    } else {
      groups.push_back(std::move(current));
      current = {time};
    }
  }
  // The last window is still open when the loop ends. Empty input therefore yields one empty
  // group, not none.
  groups.push_back(std::move(current));
  return groups;
}

// Input is in seconds but the window is in milliseconds, so with whole seconds a window of 1500
// groups just as 1000 does.
std::vector<std::vector<std::int64_t>> FrequentCheckUtil::Throttle(
    const std::vector<std::int64_t>& unixLongData, std::int32_t millisecond) {
  std::vector<qm::DateTime> times;
  for (auto seconds : unixLongData) {
    times.push_back(qm::DateTimeOffset::FromUnixSeconds(seconds).LocalDateTime());
  }
  std::vector<std::vector<std::int64_t>> groups;
  for (const auto& group : Throttle(times, millisecond)) {
    auto& out = groups.emplace_back();
    for (const auto& time : group)
      out.push_back(time.ToUnixSeconds());
  }
  return groups;
}

}  // namespace Quillmarsh::Services::Accounts::Utils
