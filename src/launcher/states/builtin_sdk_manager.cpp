#include "launcher/states/builtin_sdk_manager.h"

#include "platform/base/errors.h"
#include "sdk_foundation/config/sdk_config_manager.h"

namespace Builtin::Common {

namespace {

using ZaraDuz::Config::ChannelType;

// A distribution that does not load is an error here, as every read through a missing part is.
// The caller holds the record it reads, also when the configuration is loaded again meanwhile.
std::shared_ptr<const ZaraDuz::Config::SdkConfigBuild> Build() {
  const auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
  if (!config) throw qm::MissingObjectError("ZaraDuz.Config.SdkConfigManager.gameConfig");
  config->Distro->BuildConfig.Get();  // throws when it is missing
  return config->Distro->BuildConfig.Shared();
}

}  // namespace

bool BuiltinSdkManager::IsiOS() {
  return Build()->channelType == ChannelType::IOS;
}

bool BuiltinSdkManager::IsGooglePlay() {
  return Build()->channelType == ChannelType::GooglePlay;
}

bool BuiltinSdkManager::IsChinaMainland() {
  return Build()->channelType == ChannelType::PingXX;
}

bool BuiltinSdkManager::HasTag(ChannelTag tag) {
  return Build()->HasTag(qm::EnumName(tag));
}

bool BuiltinSdkManager::TryGetParams(std::string_view key, std::string& value) {
  const auto build = Build();
  const auto* found = build->appParams.Find(key);
  if (!found) return false;
  value = *found;
  return true;
}

}  // namespace Builtin::Common
