/*
 * Each SDK call is first written to the log through `Record`, then answered from scripted state.
 * One mutex guards the log, options, ready units, held starts and listeners. Callbacks are copied
 * or moved out under that mutex and run after it is released, through `OnOtherThread`, so they may
 * call back into this object. The load and show methods of reward videos feed the `Raise...`
 * methods, which a caller may also use directly to raise an event by name.
 */
#include "sandbox/ads/ad_sdk_stand_in.h"

#include <thread>

namespace qm::sandbox {

using namespace ZaraDuz::Wrapper;

namespace {

std::string Bool(bool value) {
  return value ? "true" : "false";
}

}  // namespace

// Takes the mutex itself, so callers must not hold it: `std::mutex` is not recursive.
void AdSdkStandIn::Record(std::string line) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(line));
}

// The join lets callers capture their locals by reference and read results as soon as this
// returns. The mutex must be free here: a callback that locks it on the new thread would wait for
// the caller, while the caller waits in `join`.
void AdSdkStandIn::OnOtherThread(const std::function<void()>& work) {
  std::thread thread(work);
  thread.join();
}

std::vector<std::string> AdSdkStandIn::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// Works on the copy from `Calls`, so the log may grow meanwhile. `rfind` with position 0 tests
// only the beginning of the line: "Load" finds "LoadBanner u1 s1" but not a line with "Load"
// further in. An empty prefix matches every line.
std::vector<std::string> AdSdkStandIn::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& call : Calls()) {
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  }
  return found;
}

void AdSdkStandIn::SetReady(const std::string& unit, bool ready) {
  std::lock_guard lock(mutex_);
  if (ready) {
    ready_.insert(unit);
  } else {
    ready_.erase(unit);
  }
}

// Read when a start arrives and is not held; a held start gets its outcome from `FinishStarts` or
// `FinishFirstStart` instead.
void AdSdkStandIn::SetStartSucceeds(bool succeeds) {
  std::lock_guard lock(mutex_);
  options_.startSucceeds = succeeds;
}

void AdSdkStandIn::FinishStarts(bool success) {
  std::vector<std::function<void(bool)>> held;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the list before any callback runs, so a start made from inside a callback
    // is held for the next call and does not disturb this loop.
    held.swap(held_);
  }
  for (auto& finished : held)
    OnOtherThread([&] { finished(success); });
}

void AdSdkStandIn::FinishFirstStart(bool success) {
  std::function<void(bool)> first;
  {
    std::lock_guard lock(mutex_);
    // With nothing held this does nothing. Otherwise the oldest start leaves the list before it is
    // reported, so it can't be reported twice, and the others keep their order.
    if (held_.empty()) return;
    first = std::move(held_.front());
    held_.erase(held_.begin());
  }
  OnOtherThread([&] { first(success); });
}

void AdSdkStandIn::SetWatchesToTheEnd(bool watches) {
  std::lock_guard lock(mutex_);
  watchesToTheEnd_ = watches;
}

std::size_t AdSdkStandIn::HeldStarts() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

bool AdSdkStandIn::RaiseRewardVideo(const std::string& event, const std::string& unit,
                                    const AdInfo& info, const AdInfo& error) {
  RewardVideoListeners listeners;
  {
    std::lock_guard lock(mutex_);
    // The event runs on a copy, so a listener may register new listeners while it is being raised;
    // those count from the next event.
    listeners = rewardVideo_;
  }
  bool raised = false;
  OnOtherThread([&] { raised = RaiseAdEvent(listeners, event, unit, info, error); });
  return raised;
}

bool AdSdkStandIn::RaiseInterstitial(const std::string& event, const std::string& unit,
                                     const AdInfo& info, const AdInfo& error) {
  InterstitialListeners listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = interstitial_;
  }
  bool raised = false;
  OnOtherThread([&] { raised = RaiseAdEvent(listeners, event, unit, info, error); });
  return raised;
}

bool AdSdkStandIn::RaiseBanner(const std::string& event, const std::string& unit,
                               const AdInfo& info, const AdInfo& error) {
  BannerListeners listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = banner_;
  }
  bool raised = false;
  OnOtherThread([&] { raised = RaiseAdEvent(listeners, event, unit, info, error); });
  return raised;
}

void AdSdkStandIn::Start(const std::string& appId, std::function<void(bool)> onFinished) {
  Record("Start " + appId);
  bool hold;
  bool success;
  {
    // Both settings are read under one lock, so a start sees a consistent pair. A held start keeps
    // its callback and returns at once; any other returns only after the callback has run.
    std::lock_guard lock(mutex_);
    hold = options_.holdStart;
    success = options_.startSucceeds;
    if (hold) held_.push_back(onFinished);
  }
  if (!hold && onFinished) OnOtherThread([&] { onFinished(success); });
}

// The area always counts as found: the failure callback is left unnamed and never called.
void AdSdkStandIn::CheckCurrentArea(std::function<void(bool, bool, bool)> onSuccess,
                                    std::function<void(const std::string&)>) {
  Record("CheckCurrentArea");
  Options options;
  {
    std::lock_guard lock(mutex_);
    options = options_;
  }
  if (onSuccess) {
    OnOtherThread([&] { onSuccess(options.eu, options.china, options.california); });
  }
}

void AdSdkStandIn::SetGDPRDataCollection(bool enabled) {
  Record("SetGDPRDataCollection " + Bool(enabled));
}
void AdSdkStandIn::SetCCPADoNotSell(bool doNotSell) {
  Record("SetCCPADoNotSell " + Bool(doNotSell));
}
void AdSdkStandIn::SetOpenPersonalizedAd(bool open) {
  Record("SetOpenPersonalizedAd " + Bool(open));
}
void AdSdkStandIn::SetAuthUID(bool enabled) {
  Record("SetAuthUID " + Bool(enabled));
}

void AdSdkStandIn::SetRewardVideoListeners(RewardVideoListeners listeners) {
  // Recorded before the lock below is taken, since `Record` locks the same mutex.
  Record("SetRewardVideoListeners");
  std::lock_guard lock(mutex_);
  rewardVideo_ = std::move(listeners);
}
void AdSdkStandIn::SetInterstitialListeners(InterstitialListeners listeners) {
  Record("SetInterstitialListeners");
  std::lock_guard lock(mutex_);
  interstitial_ = std::move(listeners);
}
void AdSdkStandIn::SetBannerListeners(BannerListeners listeners) {
  Record("SetBannerListeners");
  std::lock_guard lock(mutex_);
  banner_ = std::move(listeners);
}

void AdSdkStandIn::LoadRewardVideo(const std::string& unit, const RewardVideoLoadExtra& extra) {
  // Builds "key=value" pairs with a comma before each but the first, so two entries a=1 and b=2
  // give "a=1,b=2" and no entries leave "params=" with nothing after it.
  std::string params;
  for (const auto& [key, value] : extra.LocalParams)
    params += (params.empty() ? "" : ",") + key + "=" + value;
  Record("LoadRewardVideo " + unit + " simple=" + Bool(extra.SimpleListener) + " params=" + params);
  {
    std::lock_guard lock(mutex_);
    // Without `playsAds` a load is only recorded, and readiness stays as `SetReady` left it.
    if (!options_.playsAds) return;
    ready_.insert(unit);
  }
  RaiseRewardVideo("OnRewardedVideoAdLoaded", unit);
}
bool AdSdkStandIn::RewardVideoReady(const std::string& unit) {
  Record("RewardVideoReady " + unit);
  // Asking does not use up the ad. Reward videos and interstitials share `ready_`, so a unit name
  // used for both would be ready for both.
  std::lock_guard lock(mutex_);
  return ready_.contains(unit);
}
void AdSdkStandIn::ShowRewardVideo(const std::string& unit, const std::string& sceneId) {
  Record("ShowRewardVideo " + unit + " " + sceneId);
  bool ready = false;
  bool watched = false;
  {
    std::lock_guard lock(mutex_);
    if (!options_.playsAds) return;
    // `erase` returns 1 for a ready unit and 0 otherwise, so it tests and uses up the ad in one
    // step. This happens before any event: a listener that loads the unit again on close finds it
    // ready afterwards.
    ready = ready_.erase(unit) > 0;
    watched = watchesToTheEnd_;
  }
  if (!ready) {
    RaiseRewardVideo("OnRewardedVideoAdVideoError", unit, {},
                     json::Object{{"errorCode", "1"}, {"errorMsg", "no ad loaded"}});
    return;
  }
  // Each event finishes before the next begins, so listeners see impression, reward and close in
  // that order; closing early leaves out only the reward.
  RaiseRewardVideo("OnRewardedVideoAdImpression", unit);
  if (watched) RaiseRewardVideo("OnRewardedVideoAdReward", unit);
  RaiseRewardVideo("OnRewardedVideoAdClosed", unit);
}
void AdSdkStandIn::RewardVideoEntryScenario(const std::string& unit, const std::string& sceneId) {
  Record("RewardVideoEntryScenario " + unit + " " + sceneId);
}

void AdSdkStandIn::LoadInterstitial(const std::string& unit) {
  Record("LoadInterstitial " + unit);
  {
    std::lock_guard lock(mutex_);
    if (!options_.playsAds) return;
    ready_.insert(unit);
  }
  RaiseInterstitial("OnInterstitialAdLoaded", unit);
}
bool AdSdkStandIn::InterstitialReady(const std::string& unit) {
  Record("InterstitialReady " + unit);
  std::lock_guard lock(mutex_);
  return ready_.contains(unit);
}
void AdSdkStandIn::ShowInterstitial(const std::string& unit, const std::string& sceneId) {
  Record("ShowInterstitial " + unit + " " + sceneId);
}
void AdSdkStandIn::InterstitialEntryScenario(const std::string& unit, const std::string& sceneId) {
  Record("InterstitialEntryScenario " + unit + " " + sceneId);
}

void AdSdkStandIn::LoadBanner(const std::string& unit, const std::string& sceneId,
                              const std::optional<BannerLoadExtra>& extra) {
  // The position is written as its enum number, and left out entirely when no extra is given.
  Record("LoadBanner " + unit + " " + sceneId +
         (extra ? " position=" + std::to_string(static_cast<int>(extra->Position)) : ""));
}
void AdSdkStandIn::ShowBanner(const std::string& unit, const std::string& sceneId) {
  Record("ShowBanner " + unit + " " + sceneId);
}
void AdSdkStandIn::BannerEntryScenario(const std::string& unit, const std::string& sceneId) {
  Record("BannerEntryScenario " + unit + " " + sceneId);
}
void AdSdkStandIn::DestroyBanner(const std::string& unit) {
  Record("DestroyBanner " + unit);
}

}  // namespace qm::sandbox
