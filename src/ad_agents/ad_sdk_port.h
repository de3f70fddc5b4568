#pragma once

// The port of the ad-mediation SDK: the start with its init-finished report, the area check,
// the privacy switches, and the reward-video, interstitial and banner units with their events.
// The embedder supplies one (`Runtime::Set<AdSdkPort>`); the default stands for an app without
// the SDK: it never reports a finished start and no unit is ever ready.
//
// The SDK's events are given as three listener records, one per kind of unit. Setting a record
// replaces the one set before; an empty member means nobody listens to that event.
//
// Any thread may call. The SDK reports on threads of its own choosing, also inside a call.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/value.h"

namespace qm {
class Runtime;
}

namespace ZaraDuz::Wrapper {

// The SDK's info and error maps.
using AdInfo = qm::json::Value;

using AdInfoSink = std::function<void(const std::string& unit, const AdInfo& info)>;
using AdInfoErrorSink =
    std::function<void(const std::string& unit, const AdInfo& info, const AdInfo& error)>;
using AdFlagSink = std::function<void(const std::string& unit, bool success)>;

// X(event, sink type): the SDK's events of each kind, in the order the SDK lists them. The
// failure events with one map carry the error map.
#define QM_REWARD_VIDEO_AD_EVENTS(X)                  \
  X(OnRewardedVideoAdLoaded, AdInfoSink)              \
  X(OnRewardedVideoAdFailed, AdInfoSink)              \
  X(OnRewardedVideoAdImpression, AdInfoSink)          \
  X(OnRewardedVideoAdClosed, AdInfoSink)              \
  X(OnRewardedVideoAdClicked, AdInfoSink)             \
  X(OnRewardedVideoAdReward, AdInfoSink)              \
  X(OnAdPlayAgainReward, AdInfoSink)                  \
  X(OnRewardedVideoAdVideoError, AdInfoErrorSink)     \
  X(OnRewardedVideoAdAllLoaded, AdFlagSink)           \
  X(OneRewardedVideoLayerLoadFailed, AdInfoErrorSink) \
  X(OneRewardedVideoLayerLoaded, AdInfoSink)          \
  X(OnRewardedVideoLoadAdStart, AdInfoSink)           \
  X(OnRewardedVideoBiddingStart, AdInfoSink)          \
  X(OnRewardedVideoBiddingEnd, AdInfoErrorSink)

#define QM_INTERSTITIAL_AD_EVENTS(X)                 \
  X(OnInterstitialAdLoaded, AdInfoSink)              \
  X(OnInterstitialAdFailed, AdInfoSink)              \
  X(OnInterstitialAdImpression, AdInfoSink)          \
  X(OnInterstitialAdClosed, AdInfoSink)              \
  X(OnInterstitialAdClicked, AdInfoSink)             \
  X(OnInterstitialAdVideoError, AdInfoErrorSink)     \
  X(OnInterstitialAdAllLoaded, AdFlagSink)           \
  X(OneInterstitialLayerLoadFailed, AdInfoErrorSink) \
  X(OneInterstitialLayerLoaded, AdInfoSink)          \
  X(OnInterstitialLoadAdStart, AdInfoSink)           \
  X(OnInterstitialBiddingStart, AdInfoSink)          \
  X(OnInterstitialBiddingEnd, AdInfoErrorSink)

#define QM_BANNER_AD_EVENTS(X)           \
  X(OnAdLoaded, AdInfoSink)              \
  X(OnAdLoadFailed, AdInfoSink)          \
  X(OnAdClicked, AdInfoSink)             \
  X(OnAdImpression, AdInfoSink)          \
  X(OnAdClosed, AdInfoSink)              \
  X(OnAdShowFailed, AdInfoErrorSink)     \
  X(OnAdAllLoaded, AdFlagSink)           \
  X(OneLayerLoadFailed, AdInfoErrorSink) \
  X(OneLayerLoaded, AdInfoSink)          \
  X(OnLoadAdStart, AdInfoSink)           \
  X(OnBiddingStart, AdInfoSink)          \
  X(OnBiddingEnd, AdInfoErrorSink)

#define QM_AD_LISTENER_MEMBER(name, sink) sink name;

struct RewardVideoListeners {
  QM_REWARD_VIDEO_AD_EVENTS(QM_AD_LISTENER_MEMBER)
};
struct InterstitialListeners {
  QM_INTERSTITIAL_AD_EVENTS(QM_AD_LISTENER_MEMBER)
};
struct BannerListeners {
  QM_BANNER_AD_EVENTS(QM_AD_LISTENER_MEMBER)
};

// Runs the listener of that event name with the arguments its kind takes; false when the name
// is not one of the record's events or nobody listens to it.
bool RaiseAdEvent(const RewardVideoListeners& listeners, const std::string& event,
                  const std::string& unit, const AdInfo& info = {}, const AdInfo& error = {},
                  bool flag = true);
bool RaiseAdEvent(const InterstitialListeners& listeners, const std::string& event,
                  const std::string& unit, const AdInfo& info = {}, const AdInfo& error = {},
                  bool flag = true);
bool RaiseAdEvent(const BannerListeners& listeners, const std::string& event,
                  const std::string& unit, const AdInfo& info = {}, const AdInfo& error = {},
                  bool flag = true);

// The extra of a reward-video load: the simple-listener flag and the local parameters, in order.
struct RewardVideoLoadExtra {
  bool SimpleListener = true;
  std::vector<std::pair<std::string, std::string>> LocalParams;
};

// The SDK's banner positions.
enum class BannerPosition {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  Centered = 3,
  BottomLeft = 4,
  BottomCenter = 5,
  BottomRight = 6,
};

struct BannerLoadExtra {
  BannerPosition Position = BannerPosition::BottomCenter;
};

class AdSdkPort {
 public:
  virtual ~AdSdkPort() = default;

  virtual void Start(const std::string& appId, std::function<void(bool success)> onFinished) = 0;
  virtual void CheckCurrentArea(std::function<void(bool eu, bool china, bool california)> onSuccess,
                                std::function<void(const std::string& message)> onFailed) = 0;
  virtual void SetGDPRDataCollection(bool enabled) = 0;
  virtual void SetCCPADoNotSell(bool doNotSell) = 0;
  virtual void SetOpenPersonalizedAd(bool open) = 0;
  virtual void SetAuthUID(bool enabled) = 0;

  virtual void SetRewardVideoListeners(RewardVideoListeners listeners) = 0;
  virtual void SetInterstitialListeners(InterstitialListeners listeners) = 0;
  virtual void SetBannerListeners(BannerListeners listeners) = 0;

  virtual void LoadRewardVideo(const std::string& unit, const RewardVideoLoadExtra& extra) = 0;
  virtual bool RewardVideoReady(const std::string& unit) = 0;
  virtual void ShowRewardVideo(const std::string& unit, const std::string& sceneId) = 0;
  virtual void RewardVideoEntryScenario(const std::string& unit, const std::string& sceneId) = 0;

  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool InterstitialReady(const std::string& unit) = 0;
  virtual void ShowInterstitial(const std::string& unit, const std::string& sceneId) = 0;
  virtual void InterstitialEntryScenario(const std::string& unit, const std::string& sceneId) = 0;

  virtual void LoadBanner(const std::string& unit, const std::string& sceneId,
                          const std::optional<BannerLoadExtra>& extra) = 0;
  virtual void ShowBanner(const std::string& unit, const std::string& sceneId) = 0;
  virtual void BannerEntryScenario(const std::string& unit, const std::string& sceneId) = 0;
  virtual void DestroyBanner(const std::string& unit) = 0;

  static AdSdkPort& Current();
  static AdSdkPort* MakeDefault(qm::Runtime& runtime);
};

}  // namespace ZaraDuz::Wrapper
