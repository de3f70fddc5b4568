#pragma once

// The entry to the distribution configuration. On first use it reads "distroConfig.bytes" from
// the streaming assets, deciphers it with the configuration key text of the settings and parses
// it into the process's one `GameConfig`, which every reader shares; the project file
// "project.bytes" likewise into a `ProjectConfig`.
//
// A missing distribution file throws `ArgumentError` on every get. A file that is empty, does not
// decipher or does not parse logs an error and gives null, and the next get tries again: readers
// test for null. Once loaded, the configuration is never reloaded.
//
// The caches are a runtime slot; any thread may read. The first reader is the agent hub, on the
// main thread at start-up; the streaming-asset read blocks the caller.

#include <memory>
#include <string>
#include <string_view>

#include "sdk_foundation/config/game_config.h"
#include "sdk_foundation/config/project_config.h"
#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Config {

inline constexpr std::string_view kMissingGameConfigText =
    "没有配置游戏配置，请勾选配置完的渠道并点击同步Editor配置按钮";

class SdkConfigManager {
 public:
  static std::shared_ptr<GameConfig> gameConfig();
  static void LoadGameConfig();
  // A default `ProjectConfig` when the file is missing; null (retried) when it does not load.
  static std::shared_ptr<ProjectConfig> projectConfig();

  // Writes `config` in the form of the distribution file, enciphered with the configuration
  // key. For the authoring side: a streaming-asset path is refused.
  template <class T>
  static void SaveConfig(const T& config, std::string_view filePath) {
    Util::JsonUtil::SaveJsonWithCrypt(config, filePath, secretKey());
  }

  static std::string GameConfigPath();
  static std::string ProjectConfigPath();

 private:
  static std::string secretKey();
  static void LoadProjectConfig();
};

}  // namespace ZaraDuz::Config
