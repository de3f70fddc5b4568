#pragma once

// A table of named throttles: a tag allows `LimitCounts` calls per window of `DetectTimes`
// milliseconds; the call past the limit locks the tag for `BaseLockTime` + `DeltaTimes` x (locks
// so far), so each lock lasts longer than the one before for the life of the process, unless a
// complete refresh forgets them. Windows end only in `Update`, which the agent hub runs on every
// fixed step of the engine. Times are milliseconds of the runtime's monotonic clock, as 32-bit
// integers whose differences wrap.
//
// The table is a runtime slot. Its callers run on the main thread; the table is locked anyway.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sdk_foundation/util/ordered_map.h"

namespace ZaraDuz::Util {

struct ThrottleConfig {
  std::string Tag;
  std::int32_t DetectTimes = 0;  // window length
  std::int32_t LimitCounts = 0;  // calls allowed in one window
  std::int32_t LockTimes = 0;    // length of the current lock (computed)
  std::int32_t DeltaTimes = 0;   // growth of the lock length per lock
  std::int32_t HasLockedCounts = 0;
  std::int32_t CurrentCounts = 0;
  std::int32_t LastLockedTime = 0;
  bool IsLocked = false;
  std::int32_t CurrentLifeStartTime = -1;
  std::int32_t BaseLockTime = 0;
};

enum class ReFreshThrottleType {
  Current = 0,   // end the lock and the window
  Complete = 1,  // also forget earlier locks
};

class ThrottleUtils {
 public:
  // Stores a copy under `config.Tag`, replacing an earlier entry of that tag in its place.
  static void AddThrottleMethod(const ThrottleConfig& config);
  // Whether the caller may go ahead now; counts the call. An unregistered tag always may.
  static bool CanExecute(std::string_view tag);
  static void ReFreshThrottleMethod(std::string_view tag, ReFreshThrottleType type);
  static void RemoveThrottleMethod(std::string_view tag);
  static void StartNewLife(ThrottleConfig& config);
  // The window check of every fixed step.
  static void Update();
  // Milliseconds since start-up, truncated to 32 bits; past the range, -2147483648.
  static std::int32_t GetTime();

  // A copy of the tag's state, for inspection.
  static std::optional<ThrottleConfig> Find(std::string_view tag);

 private:
  struct Table {
    std::mutex mutex;
    OrderedMap<ThrottleConfig> throttles;
  };
  static Table& State();
  static void Refresh(ThrottleConfig& config, ReFreshThrottleType type);
};

}  // namespace ZaraDuz::Util
