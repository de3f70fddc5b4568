#pragma once

// The generic Android agents: each forwards its calls to the Java method of the same name on the
// linked Java agent, with the argument texts the Java layer expects, and leaves the answers to
// the `recv*` messages of its base. A call on an unlinked agent is dropped with the base's error
// log. Main thread.

#include <optional>
#include <string>

#include "sdk_foundation/agent/base_account_agent.h"
#include "sdk_foundation/agent/base_ad_agent.h"
#include "sdk_foundation/agent/base_pay_agent.h"
#include "sdk_foundation/agent/base_special_agent.h"

namespace ZaraDuz::Agent {

class AndroidAccountAgent : public BaseAccountAgent {
 public:
  static constexpr const char* NeedSetDefaultAndroidUid = "NeedSetDefaultAndroidUid";

  void callLogin(const std::string& extra) override;
  // Sends the hub's player record, then has the first pay agent consume what is waiting.
  void callLoginConfirmSuccess(const std::string& extra) override;
  // Completes when Java answers `recvLogout`.
  void callLogout(const std::string& extra) override;
  void callSwitchUser(const std::string& extra) override;
  void callVisitorBindAccount(const std::string& extra) override;
  void callShowAccountSetting(const std::string& extra) override;
  void callRealNameAuth() override;
  void callRequestRealName() override;
  void recvRealNameResult(const std::string& arg) override;
  void recvAddition(const std::string& arg) override;
};

class AndroidPayAgent : public BasePayAgent {
 public:
  void callPay(const std::string& orderId, const std::string& productId,
               const std::string& productName, int price, const std::string& extra) override;
  void callConfirmPaySuccess(const std::string& thirdPartyOrderId) override;
  // "order;product;extra": the first part is the order id, the next two are optional.
  std::optional<ParamPay> ConvertArgToPurchaseInfo(const std::string& arg) override;
  // Asks for the consumable, then the non-consumable products of the last request list.
  void recvInitProductInfos(const std::string& arg) override;
  using BasePayAgent::callRequestProductInfo;
  void callRequestProductInfo(ConsumeType consumeType,
                              const std::vector<std::string>& productIds) override;
  void recvProductInfoFail(const std::string& arg) override;
};

class AndroidAdAgent : public BaseAdAgent {
 public:
  static constexpr const char* kLoadAdThrottle = "LoadAd";

  // Links, sets up the load throttle and sends the configured ads.
  void LinkAgent(qm::java::JavaObject javaAgent) override;
  void callEntryAdScenario(const std::string& adName) override;
  void callLoadAllAd() override;
  void callSetAdPersonalized(const std::string& type) override;
  // At most one load a second.
  void callLoadAd(const std::string& adName) override;
  void callShowAd(const std::string& adName, AdAction onAdComplete, AdAction onAdFail,
                  AdAction onAdClose) override;
  bool callIsAdReady(const std::string& adName) override;

  // The ad looked up last.
  Config::AdConfig adConfig;
};

class AndroidSpecialAgent : public BaseSpecialAgent {
 public:
  void callPrivacyAgree() override;
  bool callCanShowExitDialog() override;
  std::string callGetChannelId() override;
  void callCheckUpdate() override;
  void callReview() override;
  void callCustomerService(const std::string& extra) override;
};

}  // namespace ZaraDuz::Agent
