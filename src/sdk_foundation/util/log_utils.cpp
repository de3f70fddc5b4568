#include "sdk_foundation/util/log_utils.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "sdk_foundation/util/log_cache.h"

namespace ZaraDuz::Util {
namespace {

// The per-module switches of this process.
struct LogSwitches {
  std::mutex mutex;
  std::map<std::string, bool, std::less<>> moduleState{{"NuvraIAP", false}, {"Payment", false}};
  std::atomic<bool> enabled{false};
};

LogSwitches& Switches() {
  return qm::Slot<LogSwitches>();
}

}  // namespace

void LogUtils::SetLogEnbale(const std::string& moduleName, bool state) {
  auto& switches = Switches();
  std::lock_guard lock(switches.mutex);
  switches.moduleState[moduleName] = state;
}

bool LogUtils::IsModuleEnabled(const std::string& moduleName) {
  auto& switches = Switches();
  std::lock_guard lock(switches.mutex);
  const auto found = switches.moduleState.find(moduleName);
  return found == switches.moduleState.end() || found->second;
}

void LogUtils::ShowLog(const std::string& moduleName, std::string_view msg) {
  if (!IsModuleEnabled(moduleName)) return;
  std::string line = "[MT] ";
  line += moduleName;
  line += ' ';
  line += msg;
  qm::Log::Info(line);
}

void LogUtils::SetShowLogEnabled(bool enabled) {
  Switches().enabled = enabled;
}

void LogUtils::ShowLog(std::string_view msg) {
  if (Switches().enabled) qm::Log::Info(msg);
}

void LogUtils::StartLogCache(std::int32_t cacheInterval, std::int64_t cacheSize) {
  LogCache::Current().StartCache(cacheInterval, cacheSize);
}

void LogUtils::StopLogCache() {
  LogCache::Current().StopCache();
}

void LogUtils::ClearLogCache() {
  LogCache::Current().ClearCache();
}

}  // namespace ZaraDuz::Util
