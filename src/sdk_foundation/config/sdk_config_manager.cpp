#include "sdk_foundation/config/sdk_config_manager.h"

#include <mutex>

#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/util/file_util.h"

namespace ZaraDuz::Config {

namespace {

struct Caches {
  std::mutex mutex;
  std::shared_ptr<GameConfig> game;
  std::shared_ptr<ProjectConfig> project;
  std::shared_ptr<ProjectConfig> projectOwn;  // `ProjectConfig::config()`
};

Caches& State() {
  return qm::Slot<Caches>();
}

template <class T>
std::shared_ptr<T> Shared(std::optional<T> value) {
  return value ? std::make_shared<T>(std::move(*value)) : nullptr;
}

std::shared_ptr<ProjectConfig> LoadProjectFile() {
  return Shared(Util::JsonUtil::LoadJsonWithCrypt<ProjectConfig>(
      SdkConfigManager::ProjectConfigPath(), qm::Settings::Current().projectKey));
}

}  // namespace

std::string SdkConfigManager::GameConfigPath() {
  return qm::engine::StreamingAssetsPath() + "/distroConfig.bytes";
}

std::string SdkConfigManager::ProjectConfigPath() {
  return qm::engine::StreamingAssetsPath() + "/project.bytes";
}

std::string SdkConfigManager::secretKey() {
  return qm::Settings::Current().configKey;
}

std::shared_ptr<GameConfig> SdkConfigManager::gameConfig() {
  {
    std::lock_guard lock(State().mutex);
    if (State().game) return State().game;
  }
  LoadGameConfig();
  std::lock_guard lock(State().mutex);
  return State().game;
}

void SdkConfigManager::LoadGameConfig() {
  const std::string path = GameConfigPath();
  if (!Util::FileUtil::Exists(path)) throw qm::ArgumentError(std::string(kMissingGameConfigText));
  // Loaded outside the lock: the load logs, and a log handler may read the configuration.
  auto loaded = Shared(Util::JsonUtil::LoadJsonWithCrypt<GameConfig>(path, secretKey()));
  std::lock_guard lock(State().mutex);
  State().game = std::move(loaded);
}

std::shared_ptr<ProjectConfig> SdkConfigManager::projectConfig() {
  {
    std::lock_guard lock(State().mutex);
    if (State().project) return State().project;
  }
  LoadProjectConfig();
  std::lock_guard lock(State().mutex);
  return State().project;
}

void SdkConfigManager::LoadProjectConfig() {
  auto loaded = Util::FileUtil::Exists(ProjectConfigPath()) ? LoadProjectFile()
                                                            : std::make_shared<ProjectConfig>();
  std::lock_guard lock(State().mutex);
  State().project = std::move(loaded);
}

std::shared_ptr<ProjectConfig> ProjectConfig::config() {
  {
    std::lock_guard lock(State().mutex);
    if (State().projectOwn) return State().projectOwn;
  }
  if (!Util::FileUtil::Exists(SdkConfigManager::ProjectConfigPath())) return nullptr;
  auto loaded = LoadProjectFile();
  std::lock_guard lock(State().mutex);
  State().projectOwn = std::move(loaded);
  return State().projectOwn;
}

}  // namespace ZaraDuz::Config
