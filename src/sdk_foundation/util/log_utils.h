#pragma once

// The SDK's module logger and the switches of its local log cache.
//
// `ShowLog(module, msg)` writes "[MT] <module> <msg>" unless the module is switched off; modules
// that were never switched count as on, and "NuvraIAP" and "Payment" start switched off. The
// one-argument `ShowLog` writes only while the host has turned it on. The cache (log_cache.h)
// copies every console message into "mt" below the persistent data folder; nothing is written
// unless the game module starts it.
//
// Any thread. `StopLogCache` and `ClearLogCache` block their caller until the cache's writer has
// ended (a write in progress is finished first).

#include <cstdint>
#include <string>
#include <string_view>

namespace ZaraDuz::Util {

class LogUtils {
 public:
  static constexpr std::int64_t kDefaultMaxLogSize = 10485760;

  // Switches a module on or off, adding it when absent.
  static void SetLogEnbale(const std::string& moduleName, bool state);
  static bool IsModuleEnabled(const std::string& moduleName);
  static void ShowLog(const std::string& moduleName, std::string_view msg);

  // The unprefixed form, off until the host turns it on.
  static void SetShowLogEnabled(bool enabled);
  static void ShowLog(std::string_view msg);

  // Milliseconds between writes and the size limit (2 bytes a UTF-16 unit written). A second
  // start while running only replaces the two values.
  static void StartLogCache(std::int32_t cacheInterval, std::int64_t cacheSize);
  static void StopLogCache();
  // Stops the cache, then deletes "mt" and "mt_last".
  static void ClearLogCache();
};

}  // namespace ZaraDuz::Util
