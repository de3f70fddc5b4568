#include "sdk_foundation/agent/android_agents.h"

#include "platform/base/console.h"
#include "platform/text/format.h"
#include "platform/text/strings.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/json_util.h"
#include "sdk_foundation/util/throttle_utils.h"

namespace ZaraDuz::Agent {

// ---- Account

void AndroidAccountAgent::callLogin(const std::string& extra) {
  Call("callLogin", extra);
}

void AndroidAccountAgent::callLoginConfirmSuccess(const std::string& extra) {
  auto& hub = Hub();
  Call("callLoginConfirmSuccess", hub.userInfo.ToString(), extra);
  // A distribution without pay agents has nothing to consume.
  if (hub.GetAgent<BasePayAgent>()) hub.Pay()->callConsumeAllOrders();
}

void AndroidAccountAgent::callLogout(const std::string& extra) {
  Call("callLogout", extra);
}
void AndroidAccountAgent::callSwitchUser(const std::string& extra) {
  Call("callSwitchUser", extra);
}
void AndroidAccountAgent::callVisitorBindAccount(const std::string& extra) {
  Call("callVisitorBindAccount", extra);
}
void AndroidAccountAgent::callShowAccountSetting(const std::string&) {
  Call("callShowAccountSetting");
}
void AndroidAccountAgent::callRealNameAuth() {
  Call("callRealNameAuth");
}
void AndroidAccountAgent::callRequestRealName() {
  Call("callRequestRealName");
}
void AndroidAccountAgent::recvRealNameResult(const std::string& arg) {
  Hub().Callback().OnRealNameResult(arg, uid, this);
}
void AndroidAccountAgent::recvAddition(const std::string& arg) {
  Hub().Callback().OnAddition(arg, this);
}

// ---- Pay

void AndroidPayAgent::callPay(const std::string& orderId, const std::string& productId,
                              const std::string& productName, int price, const std::string& extra) {
  Call("callPay", orderId, productId, productName, std::to_string(price), extra);
}

void AndroidPayAgent::callConfirmPaySuccess(const std::string& thirdPartyOrderId) {
  Call("callConfirmPaySuccess", thirdPartyOrderId);
}

std::optional<ParamPay> AndroidPayAgent::ConvertArgToPurchaseInfo(const std::string& arg) {
  const auto parts = qm::text::Split(arg, ";");
  ParamPay pay;
  pay.orderId = parts.empty() ? std::string() : parts[0];
  if (parts.size() > 1) {
    pay.productId = parts[1];
    if (parts.size() > 2) pay.extra = parts[2];
  }
  return pay;
}

void AndroidPayAgent::recvInitProductInfos(const std::string&) {
  qm::Log::Info(qm::text::Format("recvInitProductInfos with SdkInited : {0}", SdkInited()));
  if (!Linked() || !_requestInfoCaches) return;
  // Subscriptions are not asked for; an empty list is.
  for (const auto type : {ConsumeType::Consumable, ConsumeType::UnConsumable}) {
    std::vector<std::string> ids;
    for (const auto& info : *_requestInfoCaches) {
      if (info.consumeType == type) ids.push_back(info.id);
    }
    callRequestProductInfo(type, ids);
  }
}

void AndroidPayAgent::callRequestProductInfo(ConsumeType consumeType,
                                             const std::vector<std::string>& productIds) {
  qm::Log::Info(
      qm::text::Format("callRequestProductInfo:{0}", static_cast<int>(productIds.size())));
  Call("callRequestProductInfo", std::to_string(static_cast<int>(consumeType)),
       qm::text::Join(productIds, ","));
}

void AndroidPayAgent::recvProductInfoFail(const std::string& arg) {
  qm::Log::Error("onPayInfoFail: " + arg);
}

// ---- Ads

void AndroidAdAgent::LinkAgent(qm::java::JavaObject javaAgent) {
  BaseAdAgent::LinkAgent(std::move(javaAgent));
  Util::ThrottleUtils::AddThrottleMethod({.Tag = kLoadAdThrottle,
                                          .DetectTimes = 1000,
                                          .LimitCounts = 1,
                                          .DeltaTimes = 0,
                                          .CurrentCounts = 0,
                                          .BaseLockTime = 100});
  Call("callSyncAdConfigs", AdsJson(ConfiguredAds()));
}

void AndroidAdAgent::callEntryAdScenario(const std::string& adName) {
  const auto ad = GetAdByName(adName);
  Call("callEntryAdScenario", ad.adId, AdTypeName(ad));
}

void AndroidAdAgent::callLoadAllAd() {
  Call("callLoadAllAd", AdsJson(ConfiguredAds()));
}

void AndroidAdAgent::callSetAdPersonalized(const std::string& type) {
  // "0" asks for personalised ads.
  Call("callSetAdPersonalized", type == "0");
}

void AndroidAdAgent::callLoadAd(const std::string& adName) {
  if (!Util::ThrottleUtils::CanExecute(kLoadAdThrottle)) return;
  adConfig = GetAdByName(adName);
  Call("callLoadAd", adConfig.adId, AdTypeName(adConfig));
}

void AndroidAdAgent::callShowAd(const std::string& adName, AdAction onAdComplete, AdAction onAdFail,
                                AdAction onAdClose) {
  BaseAdAgent::callShowAd(adName, std::move(onAdComplete), std::move(onAdFail),
                          std::move(onAdClose));
  const auto ad = GetAdByName(adName);
  Call("callShowAd", ad.adId, AdTypeName(ad));
}

bool AndroidAdAgent::callIsAdReady(const std::string& adName) {
  const auto ad = GetAdByName(adName);
  return Call<bool>("callIsAdReady", ad.adId, AdTypeName(ad));
}

// ---- Special

void AndroidSpecialAgent::callPrivacyAgree() {
  Call("callPrivacyAgree");
}
bool AndroidSpecialAgent::callCanShowExitDialog() {
  return Call<bool>("callCanShowExitDialog");
}
std::string AndroidSpecialAgent::callGetChannelId() {
  return Call<std::string>("callGetChannelId");
}
void AndroidSpecialAgent::callCheckUpdate() {
  Call("callCheckUpdate");
}
void AndroidSpecialAgent::callReview() {
  Call("callReview");
}
void AndroidSpecialAgent::callCustomerService(const std::string& extra) {
  Call("callCustomerService", extra);
}

}  // namespace ZaraDuz::Agent
