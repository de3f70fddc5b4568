#pragma once

// Throttles repeated actions per tag (registration, login, password-reset clicks, SMS codes).
// Click times are kept across restarts under "FrequentCheckCache_<tag>"; a tag that gets more than
// `CheckLockCount` clicks within one window (anchored at the window's first click) is frozen for
// its freeze time, which grows by `Factorial` with each freeze until the process ends.
//
// Main thread only; the maps are one runtime slot.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/time/date_time.h"

namespace Quillmarsh::Services::Accounts::Utils {

struct FrequentCheckUtil {
  struct FrequentCheckConfig {
    float FreezeTime = 0;  // seconds
    float Factorial = 0;   // seconds added after every freeze
    std::int32_t ThrottleMillSeconds = 0;
    std::int32_t CheckLockCount = 0;
    std::int32_t CacheCount = 0;
  };

  struct State {
    std::map<std::string, std::vector<qm::DateTime>> clickData;
    std::map<std::string, FrequentCheckConfig> FrequentCheckConfigDic;
    std::map<std::string, float> FreezeTimeDic;
    std::map<std::string, qm::DateTime> UnFreezeTimeDic;
  };

  static void FreshFreezeTime(const std::string& tag, float freezeTime, float factorial,
                              std::int32_t millSeconds, std::int32_t checkLockCount,
                              std::int32_t cache);
  // Records a click now: (true, freeze seconds) when the tag is now frozen, else (false, 0). An
  // unconfigured tag is a `MissingObjectError`.
  static std::pair<bool, float> CheckFrequent(const std::string& tag);
  static std::pair<bool, qm::DateTime> GetUnFreezeTime(const std::string& tag);
  static float GetFreezeTime(const std::string& tag, bool addFactorial);
  static std::vector<std::vector<qm::DateTime>> Throttle(const std::vector<qm::DateTime>& dateTimes,
                                                         std::int32_t millisecond);
  static std::vector<std::vector<std::int64_t>> Throttle(
      const std::vector<std::int64_t>& unixLongData, std::int32_t millisecond);
  template <class T>
  static std::vector<T> TakeLast(const std::vector<T>& source, std::size_t N) {
    if (source.size() <= N) return source;
    return std::vector<T>(source.end() - static_cast<std::ptrdiff_t>(N), source.end());
  }

  static State& Data();
};

}  // namespace Quillmarsh::Services::Accounts::Utils
