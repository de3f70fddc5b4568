/*
 * Turns an ad event that arrives as a text name into a call on the matching member of a listener
 * record, and provides the port used when no SDK is supplied. The record type selects the
 * `RaiseAdEvent` overload, whose event list expands into name comparisons tried in order; the
 * member's sink type then selects the `Call` overload. No state is kept here: listeners run on the
 * caller's thread, inside the call, and what they throw reaches the caller.
 */
#include "ad_agents/ad_sdk_port.h"

#include "platform/base/runtime.h"

namespace ZaraDuz::Wrapper {

namespace {

// The `Call` overloads share one parameter list so that the macro can write the same call for each
// event. An `OnAdAllLoaded` event with unit "b1" and flag false ends in `sink("b1", false)`, its
// maps ignored.
void Call(const AdInfoSink& sink, const std::string& unit, const AdInfo& info, const AdInfo&,
          bool) {
  sink(unit, info);
}
void Call(const AdInfoErrorSink& sink, const std::string& unit, const AdInfo& info,
          const AdInfo& error, bool) {
  sink(unit, info, error);
}
void Call(const AdFlagSink& sink, const std::string& unit, const AdInfo&, const AdInfo&,
          bool flag) {
  sink(unit, flag);
}

// Needs `listeners`, `event`, `unit`, `info`, `error` and `flag` in the enclosing function and
// returns from it. The member's spelling is also the event name, so renaming a member in the event
// list changes the text that is matched.
#define QM_AD_RAISE_CASE(name, sink)               \
  if (event == #name) {                            \
    if (!listeners.name) return false;             \
    Call(listeners.name, unit, info, error, flag); \
    return true;                                   \
  }

class AbsentAdSdk final : public AdSdkPort {
 public:
  void Start(const std::string&, std::function<void(bool)>) override {}
  // Neither callback is run, so a caller must not block until an area answer comes.
  void CheckCurrentArea(std::function<void(bool, bool, bool)>,
                        std::function<void(const std::string&)>) override {}
  void SetGDPRDataCollection(bool) override {}
  void SetCCPADoNotSell(bool) override {}
  void SetOpenPersonalizedAd(bool) override {}
  void SetAuthUID(bool) override {}
  void SetRewardVideoListeners(RewardVideoListeners) override {}
  void SetInterstitialListeners(InterstitialListeners) override {}
  void SetBannerListeners(BannerListeners) override {}
  void LoadRewardVideo(const std::string&, const RewardVideoLoadExtra&) override {}
  bool RewardVideoReady(const std::string&) override { return false; }
  void ShowRewardVideo(const std::string&, const std::string&) override {}
  void RewardVideoEntryScenario(const std::string&, const std::string&) override {}
  void LoadInterstitial(const std::string&) override {}
  bool InterstitialReady(const std::string&) override { return false; }
  void ShowInterstitial(const std::string&, const std::string&) override {}
  void InterstitialEntryScenario(const std::string&, const std::string&) override {}
  void LoadBanner(const std::string&, const std::string&,
                  const std::optional<BannerLoadExtra>&) override {}
  void ShowBanner(const std::string&, const std::string&) override {}
  void BannerEntryScenario(const std::string&, const std::string&) override {}
  void DestroyBanner(const std::string&) override {}
};

}  // namespace

bool RaiseAdEvent(const RewardVideoListeners& listeners, const std::string& event,
                  const std::string& unit, const AdInfo& info, const AdInfo& error, bool flag) {
  QM_REWARD_VIDEO_AD_EVENTS(QM_AD_RAISE_CASE)
  return false;
}

bool RaiseAdEvent(const InterstitialListeners& listeners, const std::string& event,
                  const std::string& unit, const AdInfo& info, const AdInfo& error, bool flag) {
  QM_INTERSTITIAL_AD_EVENTS(QM_AD_RAISE_CASE)
  return false;
}

bool RaiseAdEvent(const BannerListeners& listeners, const std::string& event,
                  const std::string& unit, const AdInfo& info, const AdInfo& error, bool flag) {
  QM_BANNER_AD_EVENTS(QM_AD_RAISE_CASE)
  return false;
}

AdSdkPort& AdSdkPort::Current() {
  return qm::Runtime::Current().Get<AdSdkPort>();
}

AdSdkPort* AdSdkPort::MakeDefault(qm::Runtime&) {
  return new AbsentAdSdk();
}

}  // namespace ZaraDuz::Wrapper
