#pragma once

// The ad-mediation SDK as the two ad agents see it, in the two builds: Google Play
// (`TradPlusGooglePlay::TradPlusWrapper`, kind `TradPlusGooglePlay`), which runs the consent
// step before the start and passes the GDPR state on, and China Android
// (`TradPlusAndroid::TradPlusWrapper`, kind `TradPlusAndroid`), which hands the OAID to the
// SDK's Java side and calls the company's privacy hook first. Each build keeps its own state and
// its own 38 events, which re-raise the SDK's events; the SDK is given the handlers that an event
// holds when the SDK starts, so handlers added afterwards are not called.
//
// Every ad operation does nothing, or answers false, until the wrapper is `Ready` (enabled and
// started). Callers come from the main thread; the SDK raises the events and reports the start
// on threads of its own, and the success action of `Init` runs there.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "ad_agents/ad_sdk_port.h"
#include "ad_agents/wrapper_event.h"
#include "sdk_foundation/config/agent_types.h"

namespace ZaraDuz::Wrapper {

enum class TradPlusBuild { GooglePlay, Android };

template <TradPlusBuild B>
class TradPlusWrapperOf {
 public:
  static constexpr bool kGooglePlay = B == TradPlusBuild::GooglePlay;
  static constexpr Config::NuvraSdkType SdkType = kGooglePlay
                                                      ? Config::NuvraSdkType::TradPlusGooglePlay
                                                      : Config::NuvraSdkType::TradPlusAndroid;

  // The cached answer of `Enable`; the game module may set both to force one. (A leading
  // underscore before a capital is reserved in C++, hence the trailing one.)
  static std::atomic<bool>& SetEnable_();
  static std::atomic<bool>& Enable_();
  static bool Enable();
  static bool Ready();

  static void Init(const std::optional<std::string>& appId, std::function<void()> onInitSuccess);
  // Google Play only: the start without the consent step.
  static void InitByCustom(const std::optional<std::string>& appId,
                           std::function<void()> onInitSuccess)
    requires kGooglePlay;
  // Google Play only: the consent SDK's GDPR state to the SDK's data-collection switch.
  static void UpdateADUmpSetting()
    requires kGooglePlay;
  static void SetOpenPersonalizedAd(bool open);

  static void LoadRewardedVideoPluginsForAdUnits(const std::string& unit);
  static void RequestRewardedVideo(const std::string& unit, bool flag);
  static bool HasRewardedVideo(const std::string& unit);
  static void ShowRewardedVideo(const std::string& unit, const std::string& sceneId);
  static void RewardedVideoEntryAdScenario(const std::string& unit, const std::string& sceneId);

  static void LoadInterstitialPluginsForAdUnits(const std::string& unit);
  static void RequestInterstitialAd(const std::string& unit, bool flag);
  static bool IsInterstialReady(const std::string& unit);
  static void ShowInterstitialAd(const std::string& unit, const std::string& sceneId);
  static void InterstitialEntryAdScenario(const std::string& unit);

  static void LoadBannerPluginsForAdUnits(const std::string& unit);
  static void CreateBanner(const std::string& unit, BannerPosition position);
  static void CreateBanner(const std::string& unit, BannerPosition position,
                           const std::string& sceneId);
  static void BannerEntryAdScenario(const std::string& unit, const std::string& sceneId);
  static void ShowBanner(const std::string& unit, bool flag);
  static void DestroyBanner(const std::string& unit);

#define QM_TRAD_PLUS_EVENT(name, sink) static WrapperEvent<sink>& name();
  QM_REWARD_VIDEO_AD_EVENTS(QM_TRAD_PLUS_EVENT)
  QM_INTERSTITIAL_AD_EVENTS(QM_TRAD_PLUS_EVENT)
  QM_BANNER_AD_EVENTS(QM_TRAD_PLUS_EVENT)
#undef QM_TRAD_PLUS_EVENT
};

extern template class TradPlusWrapperOf<TradPlusBuild::GooglePlay>;
extern template class TradPlusWrapperOf<TradPlusBuild::Android>;

namespace TradPlusGooglePlay {
using TradPlusWrapper = TradPlusWrapperOf<TradPlusBuild::GooglePlay>;
}
namespace TradPlusAndroid {
using TradPlusWrapper = TradPlusWrapperOf<TradPlusBuild::Android>;
}

}  // namespace ZaraDuz::Wrapper
