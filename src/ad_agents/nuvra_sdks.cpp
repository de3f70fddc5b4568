/*
 * Answers lookups in the distribution's build configuration, which is fetched again for each
 * question and not cached here.
 */
#include "ad_agents/nuvra_sdks.h"

#include "platform/text/enum_names.h"
#include "sdk_foundation/config/sdk_config_manager.h"

namespace ZaraDuz::Wrapper {

namespace {

// The build configuration, or null when the distribution has none.
std::shared_ptr<Config::SdkConfigBuild> BuildConfig() {
  try {
    const auto game = Config::SdkConfigManager::gameConfig();
    if (!game || !game->Distro || !game->Distro->BuildConfig) return nullptr;
    // Shared ownership keeps the lists valid while the caller walks them.
    return game->Distro->BuildConfig.Shared();
  } catch (const std::exception&) {
    // A configuration that throws while being read counts as absent.
    return nullptr;
  }
}

}  // namespace

bool NuvraSdkListed(Config::NuvraSdkType type) {
  const auto build = BuildConfig();
  if (!build) return false;
  for (const auto& sdk : build->nuvraSdks) {
    if (sdk.sdkType == type) return true;
  }
  return false;
}

std::optional<std::string> AppParam(const std::string& key) {
  const auto build = BuildConfig();
  if (!build) return std::nullopt;
  // `Find` gives a pointer, so the value is copied out while `build` still holds the
  // configuration.
  if (const auto* value = build->appParams.Find(key)) return *value;
  return std::nullopt;
}

std::string NuvraSdkName(Config::NuvraSdkType type) {
  return qm::EnumName(type);
}

}  // namespace ZaraDuz::Wrapper
