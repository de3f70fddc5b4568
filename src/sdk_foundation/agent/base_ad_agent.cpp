/*
 * Keeps the callbacks of shown ads in one map per result, keyed by ad name, and resolves names to
 * configured ads. `callShowAd` fills the maps and sets the current name; a result message ends in
 * `Deliver`, which takes the callback for that name and queues it on the main-thread dispatcher.
 * One mutex guards the maps and the name. Subclasses add the real load, show and readiness calls.
 */
#include "sdk_foundation/agent/base_ad_agent.h"

#include "platform/base/console.h"
#include "platform/text/strings.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/main_thread_dispatcher.h"
#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Agent {

std::shared_ptr<Config::AdAgentConfig> BaseAdAgent::adAgentConfig() const {
  return std::dynamic_pointer_cast<Config::AdAgentConfig>(agentConfig());
}

std::vector<BaseAdAgent::AdConfig> BaseAdAgent::ConfiguredAds() const {
  const auto config = adAgentConfig();
  return config ? config->ads : std::vector<AdConfig>{};
}

std::string BaseAdAgent::AdsJson(const std::vector<AdConfig>& ads) {
  return Util::JsonUtil::ToJson(ads);
}

std::string BaseAdAgent::AdTypeName(const AdConfig& ad) {
  return std::string(qm::FindEnumName(ad.adType).value_or(""));
}

void BaseAdAgent::callLoadAllAd() {
  for (const auto& ad : ConfiguredAds())
    callLoadAd(ad.adName);
}

bool BaseAdAgent::callShowAdOrLoad(const std::string& adName, AdAction onAdComplete,
                                   AdAction onAdNotReady, AdAction onAdFail) {
  // The call goes to the hub's first ad agent, which need not be this object.
  BaseAdAgent* first = Hub().Ad();
  if (!first) {
    qm::Log::Error("No ad agent to show " + adName);
    return false;
  }
  if (first->callIsAdReady(adName)) {
    // True means only that the show was requested; a later failure comes through `onAdFail`.
    first->callShowAd(adName, std::move(onAdComplete), std::move(onAdFail), nullptr);
    return true;
  }
  // The complete and fail callbacks are dropped here, unstored: the load does not lead to a show,
  // so the caller has to ask again. `onAdNotReady` runs before this returns.
  first->callLoadAd(adName);
  if (onAdNotReady) onAdNotReady();
  return false;
}

void BaseAdAgent::callShowAd(const std::string& adName, AdAction onAdComplete, AdAction onAdFail,
                             AdAction onAdClose) {
  std::lock_guard lock(mutex_);
  // An empty argument leaves an earlier callback of the same name in place.
  if (onAdComplete) OnAdComplete_[adName] = std::move(onAdComplete);
  if (onAdFail) OnAdFail_[adName] = std::move(onAdFail);
  if (onAdClose) OnAdClose_[adName] = std::move(onAdClose);
  curAdName_ = adName;
}

BaseAdAgent::ActionMap& BaseAdAgent::MapOf(Result result) {
  switch (result) {
    case Result::Show:
      return OnAdShow_;
    case Result::Close:
      return OnAdClose_;
    case Result::Fail:
      return OnAdFail_;
    case Result::Click:
      return OnAdClick_;
    case Result::Complete:
      break;
  }
  return OnAdComplete_;
}

// Runs on whichever thread brought the result. Example for an ad "Gift": Complete erases its
// complete entry and empties show, fail and click, but keeps close, so a Close that follows still
// finds its callback. A second Complete finds no entry and returns, so a reward is queued once per
// show.
void BaseAdAgent::Deliver(Result result) {
  AdAction callback;
  {
    std::lock_guard lock(mutex_);
    const std::string name = curAdName_.value_or(std::string());
    auto& map = MapOf(result);
    const auto found = map.find(name);
    if (found == map.end()) return;
    // Copied before the entries are cleared below: the queued action owns its callback.
    callback = found->second;
    // Emptied, not erased: a later lookup can find an entry without a callback, hence the check in
    // the queued action.
    for (auto* used : {&OnAdShow_, &OnAdFail_, &OnAdClick_})
      (*used)[name] = nullptr;
    if (result != Result::Show) map.erase(name);
  }
  Sdk::Agent::QuillmarshMainThreadDispatcher::ExecuteUpdate([callback = std::move(callback)] {
    if (callback) callback();
  });
}

void BaseAdAgent::recvAdShow(const std::string&) {
  Deliver(Result::Show);
}
void BaseAdAgent::recvAdClose(const std::string&) {
  Deliver(Result::Close);
}
void BaseAdAgent::recvAdFail(const std::string&) {
  Deliver(Result::Fail);
}
void BaseAdAgent::recvAdClick(const std::string&) {
  Deliver(Result::Click);
}
void BaseAdAgent::recvAdComplete(const std::string&) {
  Deliver(Result::Complete);
}

void BaseAdAgent::CleanNoUseAction(const std::string& adName) {
  std::lock_guard lock(mutex_);
  for (auto* used : {&OnAdShow_, &OnAdFail_, &OnAdClick_})
    (*used)[adName] = nullptr;
}

BaseAdAgent::AdConfig BaseAdAgent::GetAdByName(const std::string& adName) const {
  // Both sides are normalised, so "Daily Gift" matches "dailygift". Only the space character is
  // removed; tabs stay.
  const std::string wanted = RemoveSpacesAndToLower(adName);
  for (const auto& ad : ConfiguredAds()) {
    if (RemoveSpacesAndToLower(ad.adName) == wanted) return ad;
  }
  qm::Log::Error("Can't  find ad by Name : " + adName);
  AdConfig fallback;
  fallback.adType = Config::AdType::RewardVideo;
  return fallback;
}

std::optional<BaseAdAgent::AdConfig> BaseAdAgent::GetAdById(const std::string& adId) const {
  for (const auto& ad : ConfiguredAds()) {
    if (ad.adId == adId) return ad;
  }
  return std::nullopt;
}

std::string BaseAdAgent::RemoveSpacesAndToLower(const std::string& text) {
  return qm::text::ToLower(qm::text::ReplaceAll(text, " ", ""));
}

std::string BaseAdAgent::curAdName() const {
  // Returned as a copy made under the lock, since a show may replace the name afterwards.
  std::lock_guard lock(mutex_);
  return curAdName_.value_or(std::string());
}

}  // namespace ZaraDuz::Agent
