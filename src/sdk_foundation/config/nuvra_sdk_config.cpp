/*
 * Serves bundle settings from a mutex-guarded map in a runtime slot, loaded from the JSON cache
 * file on demand, and rewrites that file through the same lookups.
 */
#include "sdk_foundation/config/nuvra_sdk_config.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Config {

namespace {

using CacheMap = std::map<NuvraSdkType, NuvraSdkConfig>;

struct Cache {
  // Recursive because CacheConfigBeforeBuild calls GetConfig while holding it; a plain mutex would
  // lock up there.
  std::recursive_mutex mutex;
  CacheMap configs;
};

Cache& State() {
  return qm::Slot<Cache>();
}

}  // namespace

std::string NuvraSdkConfig::CachePath() {
  return qm::engine::PersistentDataPath() + "/Build";
}

std::string NuvraSdkConfig::CacheFile() {
  return CachePath() + "/nuvra_sdk_configs.json";
}

std::optional<NuvraSdkConfig> NuvraSdkConfig::GetConfig(NuvraSdkType type) {
  if (type == NuvraSdkType::None) return std::nullopt;
  auto& cache = State();
  std::lock_guard lock(cache.mutex);
  // An empty map counts as not loaded, so a missing or empty file is looked for again on each
  // call.
  if (cache.configs.empty() && Util::FileUtil::Exists(CacheFile())) {
    cache.configs = Util::JsonUtil::LoadJson<CacheMap>(CacheFile()).value_or(CacheMap{});
  }
  const auto found = cache.configs.find(type);
  if (found == cache.configs.end()) return std::nullopt;
  return found->second;
}

void NuvraSdkConfig::CacheConfigBeforeBuild() {
  std::filesystem::create_directories(Util::FileUtil::HostPath(CachePath()));
  auto& cache = State();
  std::lock_guard lock(cache.mutex);
  // With the map emptied, the first lookup below for a kind other than None reloads it from the
  // file, so entries held only in memory are dropped.
  cache.configs.clear();
  CacheMap collected;
  for (const auto& entry : qm::EnumEntries<NuvraSdkType>()) {
    if (auto config = GetConfig(entry.value)) collected.insert_or_assign(entry.value, *config);
  }
  cache.configs = collected;
  Util::JsonUtil::SaveJson(collected, CacheFile());
}

}  // namespace ZaraDuz::Config
