#pragma once

// The distribution configuration: which channel a build serves and how the SDK behaves there.
// `SdkConfigManager::gameConfig()` loads the one `GameConfig` of the process, which every
// reader shares and some change in place (the service core, the account and real-name
// subsystems); the records are not locked.
// Plain records without a lock: any thread, one writer at a time.
//
// JSON: a missing key keeps the default, JSON null sets null (a null nested record then throws
// `MissingObjectError` when read through), unknown keys are ignored, keys match exactly and
// then ignoring case. Lists and maps whose default is empty read null as empty. Text fields
// whose default is null hold empty text: no reader tells the two apart.

#include <optional>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "sdk_foundation/config/grant_types.h"
#include "sdk_foundation/config/pay_types.h"
#include "sdk_foundation/config/profiles.h"
#include "sdk_foundation/config/realname_config.h"
#include "sdk_foundation/config/sdk_config.h"
#include "sdk_foundation/config/sdk_types.h"
#include "sdk_foundation/util/ordered_map.h"
#include "sdk_foundation/util/ref.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

struct SubDistroInfo {
  std::string Id;
  std::string Name;

  static constexpr auto kFields = json::Fields(json::Optional("id", &SubDistroInfo::Id),
                                               json::Optional("name", &SubDistroInfo::Name))
                                      .Named("ZaraDuz.Config.SubDistroInfo");
};

struct AdditionalRules {
  bool ShowCloudInfoButton = false;
  bool ShouldRealNameAuth = false;
  bool ShouldAntiAddictionAuth = false;
  bool ShouldLinkPhoneNumber = false;
  bool ShouldLimitRegiste = false;
  std::string LimitRegisteMsg;
  Util::OrderedMap<bool> AllowUserProfileModified;
  // The start-up consent step is enabled.
  bool ShowPrivacyPolicy = false;
  bool UseComplexPasswordCheck = false;

  static constexpr auto kFields =
      json::Fields(
          json::Optional("showCloudInfoButton", &AdditionalRules::ShowCloudInfoButton),
          json::Optional("shouldRealNameAuth", &AdditionalRules::ShouldRealNameAuth),
          json::Optional("shouldAntiAddictionAuth", &AdditionalRules::ShouldAntiAddictionAuth),
          json::Optional("shouldLinkPhoneNumber", &AdditionalRules::ShouldLinkPhoneNumber),
          json::Optional("shouldLimitRegiste", &AdditionalRules::ShouldLimitRegiste),
          json::Optional("limitRegisteMsg", &AdditionalRules::LimitRegisteMsg),
          json::Optional("allowUserProfileModified", &AdditionalRules::AllowUserProfileModified),
          json::Optional("showPrivacyPolicy", &AdditionalRules::ShowPrivacyPolicy),
          json::Optional("useComplexPasswordCheck", &AdditionalRules::UseComplexPasswordCheck))
          .Named("ZaraDuz.Config.AdditionalRules");
};

struct DistroInfo {
  std::string Id;    // sent with every request; a blend replaces it with the sub-distribution's
  std::string Name;  // quoted in configuration errors
  std::string DeliveryPlatform;
  // In order of preference; the first is the default. Null when the document has none.
  std::optional<GrantTypeList> GrantTypes;
  std::optional<PayTypeList> PayTypes;
  Util::Ref<Config::Profiles> Profiles;
  Util::Ref<Config::RealNameChannelConfig> RealNameChannelConfig;
  Util::Ref<Config::AntiAddictionChannelConfig> AntiAddictionChannelConfig;
  // Sub-distributions of a blend, keyed by the channel id that the Android side reports.
  Util::OrderedMap<SubDistroInfo> SubDistroInfos;
  PrivacyPolicyKind ShowPrivacyPolicy = PrivacyPolicyKind::None;
  Util::Ref<Config::AdditionalRules> AdditionalRules;
  Util::Ref<SdkConfigBuild> BuildConfig = Util::Ref<SdkConfigBuild>::Make();

  const Util::Ref<SdkConfigBuild>& getSdkConfigBuild() const { return BuildConfig; }
  void setSdkConfigBuild(Util::Ref<SdkConfigBuild> build) { BuildConfig = std::move(build); }
  bool IsBlendDistro() const { return !SubDistroInfos.empty(); }

  static constexpr auto kFields =
      json::Fields(
          json::Optional("id", &DistroInfo::Id), json::Optional("name", &DistroInfo::Name),
          json::Optional("deliveryPlatform", &DistroInfo::DeliveryPlatform),
          json::Optional("grantTypes", &DistroInfo::GrantTypes).Using<GrantTypeConverter>(),
          json::Optional("payTypes", &DistroInfo::PayTypes).Using<PayTypeConverter>(),
          json::Optional("profiles", &DistroInfo::Profiles),
          json::Optional("realNameConfig", &DistroInfo::RealNameChannelConfig),
          json::Optional("antiAddictionConfig", &DistroInfo::AntiAddictionChannelConfig),
          json::Optional("subDistroIds", &DistroInfo::SubDistroInfos),
          json::Optional("showPrivacyPolicy", &DistroInfo::ShowPrivacyPolicy).ByNumber(),
          json::Optional("additionalRules", &DistroInfo::AdditionalRules),
          json::Optional("buildConfig", &DistroInfo::BuildConfig))
          .Named("ZaraDuz.Config.DistroInfo");
};

struct GameConfig {
  std::string Id;  // the game id
  std::string Name;
  std::string Version;
  Util::Ref<DistroInfo> Distro = Util::Ref<DistroInfo>::Make();

  // The kind of the first grant type; `Unknown` without one.
  UniversalSdkType GetDefaultGrantTypeKey() const;
  // The kind of every grant type, in order; none when there is no list.
  std::optional<std::vector<UniversalSdkType>> GetAllGrantTypeKey() const;
  // The kind of the first pay type; `Unknown` without one.
  UniversalSdkType GetDefaultPayTypeKey() const;

  static UniversalSdkType GetSdkTypeFromGrantType(const IGrantType* grantType);
  static UniversalSdkType GetSdkTypeFromPayType(const IPayType* payType);

  // Trims `Id`, `Name` and `Version`; nested records are left alone.
  void Trim();

  static constexpr auto kFields =
      json::Fields(json::Optional("id", &GameConfig::Id), json::Optional("name", &GameConfig::Name),
                   json::Optional("version", &GameConfig::Version),
                   json::Optional("distro", &GameConfig::Distro))
          .Named("ZaraDuz.Config.GameConfig");
};

}  // namespace ZaraDuz::Config
