#pragma once

// The pay agent of distributions that sell each game item through several pay ways (Google Play
// billing and the PayerMax and Vv web payments). It splits the product list by pay way and gives
// each pay way's agent its own SKUs, lets the player choose the pay way in the chooser panel when
// more than one is offered, rewrites the pre-pay answer to the SKU that sells the same game item
// under the chosen way, forwards the payment to that way's agent and the confirmations, history,
// prices and order saves to all of them, and reports a web payment done when the player returns
// to the app after its page was opened.
//
// Main thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/handle.h"
#include "platform/text/guid.h"
#include "sdk_foundation/agent/base_pay_agent.h"

namespace ZaraDuz::Agent {

class GlobalAggregationAgent : public BasePayAgent {
 public:
  using MetaList = IResult<std::vector<MetaProductInfo>>;

  void Init() override;
  void callPay(const std::string& orderId, const std::string& productId,
               const std::string& productName, int price, const std::string& extra) override;
  void callConfirmPaySuccess(const std::string& thirdPartyOrderId) override;
  qm::Task<PrePayResult> callPrePayInfo(PrePayExtraInfo extra) override;
  std::optional<ParamPay> ConvertArgToPurchaseInfo(const std::string& arg) override;
  qm::Task<std::vector<ParamPay>> callGetHistoryOrders(std::string extra) override;
  void recvInitProductInfos(const std::string& arg) override;
  using BasePayAgent::callRequestProductInfo;
  void callRequestProductInfo(const std::vector<ProductRequestInfo>& requestInfos) override;
  qm::Task<MetaList> callGetMetaProductsInfo() override;
  void callSaveOrder2KeyChain(const std::vector<CacheOrderInfo>& orders) override;
  void callSetExtra(const std::string& extra) override;
  void callConsumeChannelOrder(const std::string& thirdOrderId) override;

  void callSetCurrentPayType(SkuPayType payType);
  // The SKU that sells the same game item as `skuId` under `targetPayType`; all zero when none.
  qm::Guid GetTargetPayTypeSkuIdByPayTypeAndSkuId(SkuPayType targetPayType, qm::Guid skuId);

  // The pay ways offered for a purchase, and the current one.
  const std::vector<SkuPayType>& FinalSupportTypes() const { return _finalSupportTypes; }
  SkuPayType CurrentPayType() const { return _currentPayType; }

  void OnFocus(bool focused) override;

  static Config::UniversalSdkType GetUniversalTypeByPayType(SkuPayType payType);
  static SkuPayType GetPayTypeByUniversalType(Config::UniversalSdkType type);

 private:
  static qm::Task<PrePayResult> PrePay(qm::engine::Handle<GlobalAggregationAgent> self,
                                       PrePayExtraInfo extra);
  PrePayResult ProcessResult(PrePayResult result, qm::Guid skuId);
  void InitPayAgent(const std::vector<ProductRequestInfo>& requestInfos);
  void UpdateDic();
  void UpdateSupportedAgents();
  BasePayAgent* GetPayAgentByPayType(SkuPayType payType) const;
  std::vector<BasePayAgent*> SupportedAgents() const;

  bool _isCustmSupportedPayType = false;
  std::vector<SkuPayType> _skuSupportTypes;
  std::vector<qm::engine::Handle<BasePayAgent>> supportedAgents;
  // None after an unreadable `callSetExtra`.
  std::optional<std::vector<SkuPayType>> supportedPayTypes = std::vector<SkuPayType>{};
  std::vector<SkuPayType> _finalSupportTypes;
  SkuPayType _currentPayType = SkuPayType::GooglePlay;
  // Insertion-ordered: by first appearance in the product list.
  std::vector<std::pair<std::string, std::vector<ProductRequestInfo>>> _propDic;
  std::vector<std::pair<SkuPayType, std::vector<ProductRequestInfo>>> _payTypeDic;
  std::optional<qm::TaskCompletionSource<PrePayResult>> _tcs;
  // A web payment page was opened since the last return to the app.
  bool webPaymentOpen_ = false;
};

}  // namespace ZaraDuz::Agent
