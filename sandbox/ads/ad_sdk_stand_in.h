#pragma once

// The ad-mediation SDK on the desk: it records every call as a line ("Start app-1",
// "LoadRewardVideo u1 simple=false params=baidu_pk_change_rc=false,baidu_mi_market_rc=false",
// "ShowRewardVideo u1 scene-1", ...), answers readiness as scripted, and reports the start and
// raises the ad events from a thread of its own, as the real SDK does. A start may be held and
// finished later with either outcome.
//
// With `playsAds`, it behaves as the SDK does on a phone: a load makes the unit ready and reports
// it loaded, and showing a ready reward video plays it at once: the impression, the reward (unless
// the player is set to close it early) and the close; a unit that is not ready reports a video
// error. A shown unit must be loaded again.
//
// Any thread. Reports run on a fresh thread that the calling thread waits for.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ad_agents/ad_sdk_port.h"

namespace qm::sandbox {

class AdSdkStandIn final : public ZaraDuz::Wrapper::AdSdkPort {
 public:
  struct Options {
    bool startSucceeds = true;
    bool holdStart = false;  // keep starts until `FinishStarts`
    bool eu = false;
    bool china = false;
    bool california = false;
    bool playsAds = false;
  };

  AdSdkStandIn() : AdSdkStandIn(Options{}) {}
  explicit AdSdkStandIn(Options options) : options_(options) {}

  std::vector<std::string> Calls() const;
  // The calls whose line begins with `prefix`.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  void SetReady(const std::string& unit, bool ready);
  void SetStartSucceeds(bool succeeds);
  // Reports every held start with `success`, on another thread.
  void FinishStarts(bool success);
  // Reports the oldest held start only, as an SDK that answers the first of several starts.
  void FinishFirstStart(bool success);
  std::size_t HeldStarts() const;
  // With `playsAds`: whether the player watches a reward video to its end (the default).
  void SetWatchesToTheEnd(bool watches);

  // Raises the event of that name from another thread; false when nobody listens to it.
  bool RaiseRewardVideo(const std::string& event, const std::string& unit,
                        const ZaraDuz::Wrapper::AdInfo& info = {},
                        const ZaraDuz::Wrapper::AdInfo& error = {});
  bool RaiseInterstitial(const std::string& event, const std::string& unit,
                         const ZaraDuz::Wrapper::AdInfo& info = {},
                         const ZaraDuz::Wrapper::AdInfo& error = {});
  bool RaiseBanner(const std::string& event, const std::string& unit,
                   const ZaraDuz::Wrapper::AdInfo& info = {},
                   const ZaraDuz::Wrapper::AdInfo& error = {});

  void Start(const std::string& appId, std::function<void(bool)> onFinished) override;
  void CheckCurrentArea(std::function<void(bool, bool, bool)> onSuccess,
                        std::function<void(const std::string&)> onFailed) override;
  void SetGDPRDataCollection(bool enabled) override;
  void SetCCPADoNotSell(bool doNotSell) override;
  void SetOpenPersonalizedAd(bool open) override;
  void SetAuthUID(bool enabled) override;
  void SetRewardVideoListeners(ZaraDuz::Wrapper::RewardVideoListeners listeners) override;
  void SetInterstitialListeners(ZaraDuz::Wrapper::InterstitialListeners listeners) override;
  void SetBannerListeners(ZaraDuz::Wrapper::BannerListeners listeners) override;
  void LoadRewardVideo(const std::string& unit,
                       const ZaraDuz::Wrapper::RewardVideoLoadExtra& extra) override;
  bool RewardVideoReady(const std::string& unit) override;
  void ShowRewardVideo(const std::string& unit, const std::string& sceneId) override;
  void RewardVideoEntryScenario(const std::string& unit, const std::string& sceneId) override;
  void LoadInterstitial(const std::string& unit) override;
  bool InterstitialReady(const std::string& unit) override;
  void ShowInterstitial(const std::string& unit, const std::string& sceneId) override;
  void InterstitialEntryScenario(const std::string& unit, const std::string& sceneId) override;
  void LoadBanner(const std::string& unit, const std::string& sceneId,
                  const std::optional<ZaraDuz::Wrapper::BannerLoadExtra>& extra) override;
  void ShowBanner(const std::string& unit, const std::string& sceneId) override;
  void BannerEntryScenario(const std::string& unit, const std::string& sceneId) override;
  void DestroyBanner(const std::string& unit) override;

 private:
  void Record(std::string line);
  // Runs `work` on a thread of its own and waits for it.
  static void OnOtherThread(const std::function<void()>& work);

  mutable std::mutex mutex_;
  Options options_;
  bool watchesToTheEnd_ = true;
  std::vector<std::string> calls_;
  std::set<std::string> ready_;
  std::vector<std::function<void(bool)>> held_;
  ZaraDuz::Wrapper::RewardVideoListeners rewardVideo_;
  ZaraDuz::Wrapper::InterstitialListeners interstitial_;
  ZaraDuz::Wrapper::BannerListeners banner_;
};

}  // namespace qm::sandbox
