#pragma once

// The project file "project.bytes" in the streaming assets: the game's id, name (real-name
// verification goes by it), age rating and tags, enciphered with the project key text of the
// settings. `ProjectConfig::config()` keeps its own cache, apart from
// `SdkConfigManager::projectConfig()`: it stays null while the file is missing.
// Plain records without a lock: any thread, one writer at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/json/fields.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

struct ProjectConfig {
  std::string gameId;
  std::string gameName;
  std::int32_t ageCADPA = 0;
  std::vector<std::string> tags;

  // Loads the file on each call while the cache is null and the file exists.
  static std::shared_ptr<ProjectConfig> config();

  static constexpr auto kFields = json::Fields(json::Optional("gameId", &ProjectConfig::gameId),
                                               json::Optional("gameName", &ProjectConfig::gameName),
                                               json::Optional("ageCADPA", &ProjectConfig::ageCADPA),
                                               json::Optional("tags", &ProjectConfig::tags))
                                      .Named("ZaraDuz.Config.ProjectConfig");
};

}  // namespace ZaraDuz::Config
