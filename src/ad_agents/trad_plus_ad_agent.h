#pragma once

// The two ad agents over the ad-mediation SDK, made by the agent hub by name:
// `TradPlusGooglePlayAdAgent` (agent 3) for Google Play builds and `TradPlusAndroidAdAgent`
// (agent 10) for China Android builds, each on the wrapper of its own build. `Init` starts the
// SDK with the SDK parameter "tradplus_appid", unless the app parameter "customAdInit" is
// exactly "true": then the game module starts it with `callInit`. Once started, every configured
// unit is loaded. Only reward-video events run the callbacks of a show, for the current ad name.
//
// Main thread. The SDK's events come on its own threads; the agent hands them to the main
// thread before it touches itself, and the base agent runs the game's callbacks there.

#include <set>
#include <string>

#include "ad_agents/trad_plus_wrapper.h"
#include "platform/base/event.h"
#include "platform/engine/type_registry.h"
#include "sdk_foundation/agent/base_ad_agent.h"

namespace ZaraDuz::Agent {

template <Wrapper::TradPlusBuild B>
class TradPlusAdAgentOf : public BaseAdAgent {
 public:
  using TradPlusWrapper = Wrapper::TradPlusWrapperOf<B>;
  static constexpr bool kGooglePlay = B == Wrapper::TradPlusBuild::GooglePlay;
  static constexpr const char* kClassName =
      kGooglePlay ? "TradPlusGooglePlayAdAgent" : "TradPlusAndroidAdAgent";
  static constexpr const char* CustomAdInitKey = "customAdInit";

  void Init() override;
  void callEntryAdScenario(const std::string& adName) override;
  void callInit() override;
  void UpdateADUmpSetting() override;
  void callSetAdPersonalized(const std::string& type) override;
  void callLoadAd(const std::string& adName) override;
  void callShowAd(const std::string& adName, AdAction onAdComplete, AdAction onAdFail,
                  AdAction onAdClose) override;
  bool callIsAdReady(const std::string& adName) override;

  // The success action of the SDK start: loads every unit once, then every placement.
  void InitAds();

  const std::set<Config::AdType>& UsingAdTypes() const { return _usingAdTypes; }

 private:
  bool CustomAdInit() const;
  void UseConfiguredAdTypes();
  // The six reward-video handlers; a second call replaces the first set.
  void RegisterCallback();
  void StartWrapper(bool custom);

  std::set<Config::AdType> _usingAdTypes;
  qm::SubscriptionBag rewardHandlers_;
};

class TradPlusGooglePlayAdAgent final
    : public TradPlusAdAgentOf<Wrapper::TradPlusBuild::GooglePlay> {};
class TradPlusAndroidAdAgent final : public TradPlusAdAgentOf<Wrapper::TradPlusBuild::Android> {};

extern template class TradPlusAdAgentOf<Wrapper::TradPlusBuild::GooglePlay>;
extern template class TradPlusAdAgentOf<Wrapper::TradPlusBuild::Android>;

// The composition root calls this after `RegisterAgentTypes`, so that the hub finds both agents.
void RegisterAdAgents(qm::engine::TypeRegistry& registry);

}  // namespace ZaraDuz::Agent
