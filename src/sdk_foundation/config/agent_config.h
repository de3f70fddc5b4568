#pragma once

// The configuration of one agent: the login or pay kind it serves, the Java agent it links to,
// the parameters handed to that agent, and the agent class to create (`nuvraAgent`, one
// enumeration per kind). The agent hub creates one agent per configuration, and a kind's
// `Empty()` configuration when the kind has none.
// Plain records without a lock: any thread, one writer at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/json/fields.h"
#include "sdk_foundation/config/agent_types.h"
#include "sdk_foundation/config/sdk_types.h"
#include "sdk_foundation/util/ordered_map.h"
#include "sdk_foundation/util/ref.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

struct AndroidAgentInfo {
  AndroidAgentType androidAgent = AndroidAgentType::None;
  std::string version;  // of the Java agent bundle

  // "com.quillmarsh.sdk.agent:<type in lower case>:<version>"; empty for `None`.
  std::string packageNameWithVersion() const;

  static constexpr auto kFields =
      json::Fields(json::Optional("androidAgent", &AndroidAgentInfo::androidAgent).ByName(),
                   json::Optional("version", &AndroidAgentInfo::version))
          .Named("ZaraDuz.Config.AndroidAgentInfo");

 private:
  std::string GetAndroidPackageName() const;
};

struct AdConfig {
  AdType adType = AdType::RewardVideo;
  std::string adName;   // the slot name
  std::string adId;     // the ad or slot id at the ad network
  std::string sceneId;  // the ad scene id

  static constexpr auto kFields = json::Fields(json::Optional("adType", &AdConfig::adType).ByName(),
                                               json::Optional("adName", &AdConfig::adName),
                                               json::Optional("adId", &AdConfig::adId),
                                               json::Optional("sceneId", &AdConfig::sceneId))
                                      .Named("ZaraDuz.Config.AdConfig");
};

// An agent enumeration value: its number and, when it has one, its member name.
struct AgentEnumValue {
  std::int32_t number = 0;
  std::optional<std::string_view> name;
};

struct AgentConfig {
  virtual ~AgentConfig() = default;

  UniversalSdkType universalType = UniversalSdkType::Unknown;
  Util::Ref<AndroidAgentInfo> androidAgentInfo;
  Util::OrderedMap<std::string> sdkParams;

  // The kind's `nuvraAgent` value; none for the base.
  virtual std::optional<AgentEnumValue> nuvraAgentEnum() const { return std::nullopt; }
  // The member name of `nuvraAgentEnum` ("GooglePlayPayAgent"), or empty text.
  std::string nuvraAgentName() const;

  template <class T>
  static std::shared_ptr<T> GetEmptyConfig();
};

template <class E>
AgentEnumValue MakeAgentEnumValue(E value) {
  return {static_cast<std::int32_t>(value), qm::FindEnumName(value)};
}

struct AccountAgentConfig : AgentConfig {
  NuvraAccountAgent nuvraAgent = NuvraAccountAgent::AndroidAccountAgent;

  std::optional<AgentEnumValue> nuvraAgentEnum() const override {
    return MakeAgentEnumValue(nuvraAgent);
  }
  static std::shared_ptr<AccountAgentConfig> Empty();

  static constexpr auto kFields =
      json::Fields(json::Optional("universalType", &AccountAgentConfig::universalType).ByName(),
                   json::Optional("androidAgentInfo", &AccountAgentConfig::androidAgentInfo),
                   json::Optional("sdkParams", &AccountAgentConfig::sdkParams),
                   json::Optional("nuvraAgent", &AccountAgentConfig::nuvraAgent).ByName())
          .Named("ZaraDuz.Config.AccountAgentConfig");
};

struct PayAgentConfig : AgentConfig {
  NuvraPayAgent nuvraAgent = NuvraPayAgent::AndroidPayAgent;

  std::optional<AgentEnumValue> nuvraAgentEnum() const override {
    return MakeAgentEnumValue(nuvraAgent);
  }
  static std::shared_ptr<PayAgentConfig> Empty();

  static constexpr auto kFields =
      json::Fields(json::Optional("universalType", &PayAgentConfig::universalType).ByName(),
                   json::Optional("androidAgentInfo", &PayAgentConfig::androidAgentInfo),
                   json::Optional("sdkParams", &PayAgentConfig::sdkParams),
                   json::Optional("nuvraAgent", &PayAgentConfig::nuvraAgent).ByName())
          .Named("ZaraDuz.Config.PayAgentConfig");
};

struct AdAgentConfig : AgentConfig {
  NuvraAdAgent nuvraAgent = NuvraAdAgent::AndroidAdAgent;
  std::vector<AdConfig> ads;  // the ad slots

  std::optional<AgentEnumValue> nuvraAgentEnum() const override {
    return MakeAgentEnumValue(nuvraAgent);
  }
  static std::shared_ptr<AdAgentConfig> Empty();

  static constexpr auto kFields =
      json::Fields(json::Optional("universalType", &AdAgentConfig::universalType).ByName(),
                   json::Optional("androidAgentInfo", &AdAgentConfig::androidAgentInfo),
                   json::Optional("sdkParams", &AdAgentConfig::sdkParams),
                   json::Optional("nuvraAgent", &AdAgentConfig::nuvraAgent).ByName(),
                   json::Optional("ads", &AdAgentConfig::ads))
          .Named("ZaraDuz.Config.AdAgentConfig");
};

struct SpecialAgentConfig : AgentConfig {
  NuvraSpecialAgent nuvraAgent = NuvraSpecialAgent::AndroidSpecialAgent;

  std::optional<AgentEnumValue> nuvraAgentEnum() const override {
    return MakeAgentEnumValue(nuvraAgent);
  }
  static std::shared_ptr<SpecialAgentConfig> Empty();

  static constexpr auto kFields =
      json::Fields(json::Optional("universalType", &SpecialAgentConfig::universalType).ByName(),
                   json::Optional("androidAgentInfo", &SpecialAgentConfig::androidAgentInfo),
                   json::Optional("sdkParams", &SpecialAgentConfig::sdkParams),
                   json::Optional("nuvraAgent", &SpecialAgentConfig::nuvraAgent).ByName())
          .Named("ZaraDuz.Config.SpecialAgentConfig");
};

template <class T>
std::shared_ptr<T> AgentConfig::GetEmptyConfig() {
  if constexpr (std::is_same_v<T, AccountAgentConfig> || std::is_same_v<T, PayAgentConfig> ||
                std::is_same_v<T, AdAgentConfig> || std::is_same_v<T, SpecialAgentConfig>) {
    return T::Empty();
  } else {
    return nullptr;
  }
}

}  // namespace ZaraDuz::Config
