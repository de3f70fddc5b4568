/*
 * Connects the ad agent interface to the TradPlus wrapper for the Google Play and Android builds.
 * The start runs either from `Init` or, when the app parameter asks for a custom start, from
 * `callInit`; both collect the configured ad types, subscribe to the reward-video events and then
 * start the wrapper. The wrapper's success report leads to `InitAds`, which prepares the units and
 * starts loading. Events and the start report may come on other threads, so they are posted to the
 * main thread before they touch the agent.
 */
#include "ad_agents/trad_plus_ad_agent.h"

#include "ad_agents/nuvra_sdks.h"
#include "platform/async/main_thread.h"
#include "platform/base/console.h"
#include "platform/engine/handle.h"
#include "platform/json/writer.h"
#include "sdk_foundation/agent/agent_registry.h"

namespace ZaraDuz::Agent {

namespace {

using Config::AdType;
using Wrapper::AdInfo;

// Runs `action` on the agent on the main thread, if the agent still exists then.
template <class Agent, class F>
void OnMainThread(const qm::engine::Handle<Agent>& agent, F action) {
  // The handle is resolved inside the posted work, not before, because the agent can be destroyed
  // while the work waits in the queue.
  qm::PostToMainThread([agent, action = std::move(action)] {
    if (auto* self = agent.TryGet()) action(*self);
  });
}

}  // namespace

// Only the exact text "true" turns the custom start on; "True", "1" or a missing parameter leave
// the automatic start in place.
template <Wrapper::TradPlusBuild B>
bool TradPlusAdAgentOf<B>::CustomAdInit() const {
  return Wrapper::AppParam(CustomAdInitKey) == std::optional<std::string>("true");
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::UseConfiguredAdTypes() {
  _usingAdTypes.clear();
  for (const auto& ad : ConfiguredAds())
    _usingAdTypes.insert(ad.adType);
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::Init() {
  // With a custom start nothing is registered or started here; that waits for `callInit`.
  if (CustomAdInit()) {
    qm::Log::Info(std::string(kClassName) + " Auto Init Canceled custom_ad_init is true");
    SetSdkInited(true);
    return;
  }
  UseConfiguredAdTypes();
  RegisterCallback();
  StartWrapper(false);
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::StartWrapper(bool custom) {
  // `appId` points into the configuration, so `config` must stay in scope until the wrapper has
  // been called. Without a configuration or the parameter the start ends here, and `InitAds` is
  // not reached.
  const auto config = adAgentConfig();
  const std::string* appId = config ? config->sdkParams.Find("tradplus_appid") : nullptr;
  if (!appId) {
    qm::Log::Error("Sdk Param tradplus_appid Not Found");
    return;
  }
  // The SDK reports its start on a thread of its own.
  qm::engine::Handle<TradPlusAdAgentOf> self(*this);
  auto onInitSuccess = [self] {
    OnMainThread(self, [](TradPlusAdAgentOf& agent) { agent.InitAds(); });
  };
  // `custom` matters in the Google Play build only; the Android build starts through `Init` on
  // both paths.
  if constexpr (kGooglePlay) {
    if (custom) {
      TradPlusWrapper::InitByCustom(*appId, onInitSuccess);
      return;
    }
  }
  TradPlusWrapper::Init(*appId, onInitSuccess);
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::callInit() {
  BaseAdAgent::callInit();
  if (!CustomAdInit()) {
    qm::Log::Error(std::string(kClassName) +
                   "  custom_ad_init is not open,if you need customInit,please add "
                   "key:customAdInit,value:true in the appPrams");
    return;
  }
  if constexpr (kGooglePlay) {
    // Comes before the `Ready` check, so a repeated call still passes on the consent setting even
    // though the start itself is skipped.
    UpdateADUmpSetting();
    if (TradPlusWrapper::Ready()) {
      qm::Log::Info(std::string(kClassName) + "  Has Inited,So It will be ignore");
      return;
    }
  }
  qm::Log::Info(std::string(kClassName) + " Custom Init Start");
  // The order matters: `RegisterCallback` reads the types collected here, and the handlers must be
  // in place before the start can cause events.
  UseConfiguredAdTypes();
  RegisterCallback();
  StartWrapper(true);
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::UpdateADUmpSetting() {
  BaseAdAgent::UpdateADUmpSetting();
  if constexpr (kGooglePlay) TradPlusWrapper::UpdateADUmpSetting();
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::InitAds() {
  if constexpr (kGooglePlay) SetSdkInited(true);
  std::set<std::string> met;
  for (const auto& ad : ConfiguredAds()) {
    // Several ad names may share one unit, which is prepared once. With two entries of id "u1" the
    // second insert reports false and is skipped, so the first entry's type decides which plugin
    // is loaded.
    if (!met.insert(ad.adId).second) continue;
    switch (ad.adType) {
      case AdType::Banner:
        TradPlusWrapper::LoadBannerPluginsForAdUnits(ad.adId);
        break;
      case AdType::Interstitial:
        TradPlusWrapper::LoadInterstitialPluginsForAdUnits(ad.adId);
        break;
      case AdType::RewardVideo:
        TradPlusWrapper::LoadRewardedVideoPluginsForAdUnits(ad.adId);
        break;
      case AdType::Splash:
        break;
    }
  }
  callLoadAllAd();
}

// Requests a load for interstitial and reward-video ads only; for a banner or splash name the call
// does nothing.
template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::callLoadAd(const std::string& adName) {
  const auto ad = GetAdByName(adName);
  if (ad.adType == AdType::Interstitial) TradPlusWrapper::RequestInterstitialAd(ad.adId, true);
  if (ad.adType == AdType::RewardVideo) TradPlusWrapper::RequestRewardedVideo(ad.adId, true);
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::callEntryAdScenario(const std::string& adName) {
  const auto ad = GetAdByName(adName);
  switch (ad.adType) {
    case AdType::RewardVideo:
      TradPlusWrapper::RewardedVideoEntryAdScenario(ad.adId, ad.sceneId);
      break;
    case AdType::Interstitial:
      TradPlusWrapper::InterstitialEntryAdScenario(ad.adId);
      break;
    case AdType::Banner:
      TradPlusWrapper::BannerEntryAdScenario(ad.adId, ad.sceneId);
      break;
    case AdType::Splash:
      break;
  }
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::callShowAd(const std::string& adName, AdAction onAdComplete,
                                      AdAction onAdFail, AdAction onAdClose) {
  // The base class gets the callbacks before the wrapper is asked to show, ahead of any event that
  // the show can cause. They are moved, so they must not be used below this call.
  BaseAdAgent::callShowAd(adName, std::move(onAdComplete), std::move(onAdFail),
                          std::move(onAdClose));
  const auto ad = GetAdByName(adName);
  switch (ad.adType) {
    case AdType::RewardVideo:
      TradPlusWrapper::ShowRewardedVideo(ad.adId, ad.sceneId);
      break;
    case AdType::Interstitial:
      TradPlusWrapper::ShowInterstitialAd(ad.adId, ad.sceneId);
      break;
    case AdType::Banner:
      TradPlusWrapper::ShowBanner(ad.adId, true);
      break;
    case AdType::Splash:
      break;
  }
}

template <Wrapper::TradPlusBuild B>
bool TradPlusAdAgentOf<B>::callIsAdReady(const std::string& adName) {
  const auto ad = GetAdByName(adName);
  switch (ad.adType) {
    case AdType::Interstitial:
      return TradPlusWrapper::IsInterstialReady(ad.adId);
    case AdType::RewardVideo:
      return TradPlusWrapper::HasRewardedVideo(ad.adId);
    case AdType::Banner:
    case AdType::Splash:
      break;
  }
  // Banner and splash have no readiness query here: they count as ready when their type is among
  // the configured ones. With one banner configured, each banner name gives true, whether or not
  // it has loaded.
  return _usingAdTypes.contains(ad.adType);
}

// "0" switches personalised ads on; any other text, the empty one included, switches them off.
template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::callSetAdPersonalized(const std::string& type) {
  TradPlusWrapper::SetOpenPersonalizedAd(type == "0");
}

template <Wrapper::TradPlusBuild B>
void TradPlusAdAgentOf<B>::RegisterCallback() {
  // Dropping the earlier subscriptions first keeps a second registration from delivering each
  // event twice. It comes before the type check, so old handlers also go when no reward video is
  // configured any more.
  rewardHandlers_.Clear();
  if (!_usingAdTypes.contains(AdType::RewardVideo)) return;
  qm::engine::Handle<TradPlusAdAgentOf> self(*this);
  // Builds a handler that passes the unit to one of the base class's receive methods. `unit` is
  // captured by copy, since the reference may be gone when the posted work runs.
  const auto forward = [self](void (BaseAdAgent::*receive)(const std::string&)) {
    return [self, receive](const std::string& unit, const AdInfo&) {
      OnMainThread(self, [receive, unit](TradPlusAdAgentOf& agent) { (agent.*receive)(unit); });
    };
  };
  rewardHandlers_ +=
      TradPlusWrapper::OnRewardedVideoAdClicked().Subscribe(forward(&BaseAdAgent::recvAdClick));
  rewardHandlers_ +=
      TradPlusWrapper::OnRewardedVideoAdImpression().Subscribe(forward(&BaseAdAgent::recvAdShow));
  rewardHandlers_ +=
      TradPlusWrapper::OnRewardedVideoAdReward().Subscribe(forward(&BaseAdAgent::recvAdComplete));
  rewardHandlers_ +=
      TradPlusWrapper::OnRewardedVideoAdClosed().Subscribe(forward(&BaseAdAgent::recvAdClose));
  // A failed load and a playback error both end in `recvAdFail`. The error map is logged at once
  // on the reporting thread, and only the unit travels to the main thread.
  rewardHandlers_ += TradPlusWrapper::OnRewardedVideoAdFailed().Subscribe(
      [self](const std::string& unit, const AdInfo& error) {
        qm::Log::Info("OnRewardedVideoAdFailed : " + qm::json::Write(error));
        OnMainThread(self, [unit](TradPlusAdAgentOf& agent) { agent.recvAdFail(unit); });
      });
  rewardHandlers_ += TradPlusWrapper::OnRewardedVideoAdVideoError().Subscribe(
      [self](const std::string& unit, const AdInfo&, const AdInfo& error) {
        qm::Log::Info("OnRewardedVideoAdVideoError : " + qm::json::Write(error));
        OnMainThread(self, [unit](TradPlusAdAgentOf& agent) { agent.recvAdFail(unit); });
      });
}

// The member templates are defined in this source file, so other sources can link only against the
// builds instantiated here; a further build needs its own line.
template class TradPlusAdAgentOf<Wrapper::TradPlusBuild::GooglePlay>;
template class TradPlusAdAgentOf<Wrapper::TradPlusBuild::Android>;

void RegisterAdAgents(qm::engine::TypeRegistry& registry) {
  RegisterAgent<TradPlusGooglePlayAdAgent, BaseAdAgent>(registry, "TradPlusGooglePlayAdAgent");
  RegisterAgent<TradPlusAndroidAdAgent, BaseAdAgent>(registry, "TradPlusAndroidAdAgent");
}

}  // namespace ZaraDuz::Agent
