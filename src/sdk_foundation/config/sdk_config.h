#pragma once

// The channel SDK configuration of a distribution ("buildConfig"): the channel, the HTTP-DNS
// switch, free-form app parameters, behaviour tags, the agents to create and the SDK bundles.
// `SdkConfigBuild` adds packaging settings that nothing reads at run time. Any thread.
//
// `HasTag` computes the final tag set (the configured tags plus the channel's default tags) on
// first use and keeps it, so later changes of `tags` or `channelType` no longer count; inside
// the authoring editor it computes it afresh each time. Records are shared among readers and
// are not locked; the tag set is.

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "sdk_foundation/config/agent_config.h"
#include "sdk_foundation/config/channel_type.h"
#include "sdk_foundation/config/nuvra_sdk_info.h"
#include "sdk_foundation/util/ordered_map.h"
#include "sdk_foundation/util/ref.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

// The frozen tag set of one configuration; copies take the set as it stands.
class TagCache {
 public:
  TagCache() = default;
  TagCache(const TagCache& other) : tags_(other.Get()) {}
  TagCache& operator=(const TagCache& other) {
    if (this != &other) Set(other.Get());
    return *this;
  }

  std::shared_ptr<const std::set<std::string>> Get() const {
    std::lock_guard lock(mutex_);
    return tags_;
  }
  void Set(std::shared_ptr<const std::set<std::string>> tags) const {
    std::lock_guard lock(mutex_);
    tags_ = std::move(tags);
  }

 private:
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const std::set<std::string>> tags_;
};

struct SdkConfig {
  virtual ~SdkConfig() = default;

  ChannelType channelType = ChannelType::None;
  bool usePDns = false;
  std::string packageName;
  // Readers include "CAPolicy", "isConsole", "customAdInit" and "accessToken".
  Util::OrderedMap<std::string> appParams;
  std::vector<std::string> tags;
  std::vector<Util::Ref<AccountAgentConfig>> accountAgentConfigs;
  std::vector<Util::Ref<PayAgentConfig>> payAgentConfigs;
  std::vector<Util::Ref<AdAgentConfig>> adAgentConfigs;
  std::vector<Util::Ref<SpecialAgentConfig>> specialAgentConfigs;
  std::vector<NuvraSdkInfo> nuvraSdks;

  // Ignoring case.
  bool HasTag(std::string_view tag) const;
  template <class E>
    requires qm::NamedEnum<E>
  bool HasTag(E tagEnum) const {
    return HasTag(qm::EnumName(tagEnum));
  }

  // Trims every text field of the actual type, then the keys and values of `appParams`, in
  // order; throws `ArgumentError` when two keys become equal.
  void Trim();

  static constexpr auto kFields =
      json::Fields(json::Optional("channelType", &SdkConfig::channelType).ByName(),
                   json::Optional("usePDns", &SdkConfig::usePDns),
                   json::Optional("packageName", &SdkConfig::packageName),
                   json::Optional("appParams", &SdkConfig::appParams),
                   json::Optional("tags", &SdkConfig::tags),
                   json::Optional("accountAgentConfigs", &SdkConfig::accountAgentConfigs),
                   json::Optional("payAgentConfigs", &SdkConfig::payAgentConfigs),
                   json::Optional("adAgentConfigs", &SdkConfig::adAgentConfigs),
                   json::Optional("specialAgentConfigs", &SdkConfig::specialAgentConfigs),
                   json::Optional("nuvraSdks", &SdkConfig::nuvraSdks))
          .Named("ZaraDuz.Config.SdkConfig");

 protected:
  virtual void TrimTextFields();

 private:
  std::shared_ptr<const std::set<std::string>> FinalTags() const;
  void TrimDic();

  TagCache finalTags_;
};

struct SdkConfigBuild : SdkConfig {
  std::string legacyIcon;
  std::string roundIcon;
  std::string adptiveForeground;
  std::string adptiveBackground;
  std::string cornerSign;
  std::int32_t targetSdkVersion = 29;
  std::int32_t minSdkVersion = 21;
  bool isArm64 = true;
  bool isArm32 = false;
  bool initApplication = true;
  std::string teamId;
  bool activated = false;

  // The Android bundle coordinates of all agents: account, pay, ad, then special, in list order,
  // leaving out empty ones.
  std::vector<std::string> GetSdkWrapperBundles() const;
  // A plain copy of the `SdkConfig` part, the tag cache included.
  SdkConfig CreateSdkConfig() const { return static_cast<const SdkConfig&>(*this); }

  static constexpr auto kFields =
      json::Extend(SdkConfig::kFields, json::Optional("legacyIcon", &SdkConfigBuild::legacyIcon),
                   json::Optional("roundIcon", &SdkConfigBuild::roundIcon),
                   json::Optional("adptiveForeground", &SdkConfigBuild::adptiveForeground),
                   json::Optional("adptiveBackground", &SdkConfigBuild::adptiveBackground),
                   json::Optional("cornerSign", &SdkConfigBuild::cornerSign),
                   json::Optional("targetSdkVersion", &SdkConfigBuild::targetSdkVersion),
                   json::Optional("minSdkVersion", &SdkConfigBuild::minSdkVersion),
                   json::Optional("isArm64", &SdkConfigBuild::isArm64),
                   json::Optional("isArm32", &SdkConfigBuild::isArm32),
                   json::Optional("initApplication", &SdkConfigBuild::initApplication),
                   json::Optional("teamId", &SdkConfigBuild::teamId),
                   json::Optional("activated", &SdkConfigBuild::activated))
          .Named("ZaraDuz.Config.SdkConfigBuild");

 protected:
  void TrimTextFields() override;
};

// A channel text, compared ignoring case.
class SdkChannel {
 public:
  explicit SdkChannel(std::string channel);
  const std::string& Name() const { return Name_; }
  bool Equals(const SdkChannel& other) const { return lower_ == other.lower_; }
  friend bool operator==(const SdkChannel& a, const SdkChannel& b) { return a.Equals(b); }

 private:
  std::string Name_;
  std::string lower_;
};

}  // namespace ZaraDuz::Config
