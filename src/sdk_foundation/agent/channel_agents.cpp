/*
 * Sends channel-specific calls to the linked Java agents and passes TapTap's update and DLC
 * answers to the hub's callback object. The 4399 ad calls first turn an ad name into its
 * configured id and type name, which is what Java receives.
 */
#include "sdk_foundation/agent/channel_agents.h"

#include "platform/text/strings.h"
#include "sdk_foundation/agent/agent_hub.h"

namespace ZaraDuz::Agent {

// ---- 4399 ads

void Game4399AdAgent::LinkAgent(qm::java::JavaObject javaAgent) {
  // Linked first, because a call on an unlinked agent is dropped.
  BaseAdAgent::LinkAgent(std::move(javaAgent));
  Call("callSyncAdConfigs", AdsJson(ConfiguredAds()));
}

void Game4399AdAgent::callEntryAdScenario(const std::string& adName) {
  // An unknown name still reaches Java, with an empty id and the type "RewardVideo".
  const auto ad = GetAdByName(adName);
  Call("callEntryAdScenario", ad.adId, AdTypeName(ad));
}

void Game4399AdAgent::callLoadAllAd() {
  // One call carries the whole list, so `callLoadAd` is not run for each ad and `adConfig` stays
  // as it was.
  Call("callLoadAllAd", AdsJson(ConfiguredAds()));
}

void Game4399AdAgent::callLoadAd(const std::string& adName) {
  adConfig = GetAdByName(adName);
  Call("callLoadAd", adConfig.adId, AdTypeName(adConfig));
}

void Game4399AdAgent::callShowAd(const std::string& adName, AdAction onAdComplete,
                                 AdAction onAdFail, AdAction onAdClose) {
  // The callbacks are stored before Java is called, so a result that arrives at once finds them
  // under the current name.
  BaseAdAgent::callShowAd(adName, std::move(onAdComplete), std::move(onAdFail),
                          std::move(onAdClose));
  const auto ad = GetAdByName(adName);
  Call("callShowAd", ad.adId, AdTypeName(ad));
}

bool Game4399AdAgent::callIsAdReady(const std::string& adName) {
  const auto ad = GetAdByName(adName);
  return Call<bool>("callIsAdReady", ad.adId, AdTypeName(ad));
}

// ---- TapTap

void TapTapSpecialAgent::callQueryDLC(const std::vector<std::string>& skuList) {
  // Items "a" and "b" become "a, b"; an item containing that separator could not be told apart.
  Call("callQueryDLC", qm::text::Join(skuList, ", "));
}

void TapTapSpecialAgent::callPurchaseDLC(const std::string& skuId) {
  Call("callPurchaseDLC", skuId);
}

void TapTapSpecialAgent::recvCancelUpdate(const std::string& extra) {
  Hub().Callback().OnCancelUpdate(extra);
}

void TapTapSpecialAgent::recvDLCQueryResult(const std::string& extra) {
  Hub().Callback().OnDLCQueryResult(extra);
}

void TapTapSpecialAgent::recvDLCPurchaseResult(const std::string& extra) {
  Hub().Callback().OnDLCPurchaseResult(extra);
}

// ---- Google Play, 4399

void GooglePlaySpecialAgent::callReview() {
  Call("callReview");
}

void Game4399SpecialAgent::callCheckUpdate() {
  Call("callCheckUpdate");
}

}  // namespace ZaraDuz::Agent
