#pragma once

// The settings of one engine-side SDK bundle (its Android build dependencies), and the cache of
// them that the packaging step keeps in "Build/nuvra_sdk_configs.json" under the persistent data
// path, keyed by the bundle kind's name. The cache is a runtime slot; main thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "sdk_foundation/config/agent_types.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

struct NuvraSdkConfig {
  NuvraSdkType sdkType = NuvraSdkType::None;
  std::vector<std::string> gradleDependencies;

  // The cached entry of the kind; none for `None` or an unknown kind. Reads the cache file into
  // an empty cache first. A cache file that does not parse throws.
  static std::optional<NuvraSdkConfig> GetConfig(NuvraSdkType type);
  // Rewrites the cache file with every kind that the cache holds.
  static void CacheConfigBeforeBuild();

  static std::string CachePath();
  static std::string CacheFile();

  static constexpr auto kFields =
      json::Fields(json::Optional("sdkType", &NuvraSdkConfig::sdkType).ByName(),
                   json::Optional("gradleDependencies", &NuvraSdkConfig::gradleDependencies))
          .Named("ZaraDuz.Config.NuvraSdkConfig");
};

}  // namespace ZaraDuz::Config
