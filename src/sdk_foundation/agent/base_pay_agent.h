#pragma once

// The base of the pay agents: a payment through the channel or store, pre-payment, history,
// product information, restores and order consumption, and the `recv*` messages that turn the
// Java answers into `onPay` and `onRestoreSuccess`. Every pay agent gives `callPay`,
// `callConfirmPaySuccess`, `ConvertArgToPurchaseInfo` and `recvInitProductInfos`; the payment
// subsystem's agents derive from it (some through `AndroidPayAgent`). Main thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "sdk_foundation/agent/pay_records.h"
#include "sdk_foundation/agent/sdk_agent.h"
#include "sdk_foundation/agent/sdk_callback.h"
#include "sdk_foundation/config/store_manager_iap.h"

namespace ZaraDuz::Agent {

// Pay agents that can restore purchases.
class ISdkRestore : public ISdkAgent {
 public:
  virtual void callRestoreAllUnConsumeProducts(const std::string& extra) = 0;
  virtual void callRestoreOrder(const ParamPay& paramPay) = 0;
};

class BasePayAgent : public SdkAgent {
 public:
  using ConsumeType = Agent::ConsumeType;
  using PayWayOptionType = Agent::PayWayOptionType;
  using ProductRequestInfo = Agent::ProductRequestInfo;
  using PrePayResult = Agent::PrePayResult;
  using MetaProductInfo = Agent::MetaProductInfo;
  using CacheOrderInfo = Agent::CacheOrderInfo;
  template <class T>
  using IResult = Agent::IResult<T>;
  using PingppExtra = Agent::PingppExtra;
  using PurchaseFailDetail = Agent::PurchaseFailDetail;

  virtual void callPay(const std::string& orderId, const std::string& productId,
                       const std::string& productName, int price, const std::string& extra) = 0;
  virtual void callConfirmPaySuccess(const std::string& thirdPartyOrderId) = 0;
  // Answers at once: no extra, `Select`.
  virtual qm::Task<PrePayResult> callPrePayInfo(PrePayExtraInfo info);
  virtual void recvPaySuccess(const std::string& arg);
  virtual void recvPayFail(const std::string& arg);
  virtual void recvPayCancel(const std::string& arg);
  virtual void recvPayUnknown(const std::string& arg);
  virtual std::optional<ParamPay> ConvertArgToPurchaseInfo(const std::string& arg) = 0;
  virtual qm::Task<std::vector<ParamPay>> callGetHistoryOrders(std::string extra);
  virtual void recvHistoryOrders(const std::string& extra) {}
  virtual void callShowHistoryOrder(const std::vector<std::string>& records) {}
  virtual void recvInitProductInfos(const std::string& arg) = 0;
  // Keeps the list and asks for product information at once.
  virtual void callRequestProductInfo(const std::vector<ProductRequestInfo>& requestInfos);
  virtual void callRequestProductInfo(ConsumeType consumeType,
                                      const std::vector<std::string>& productIds) {}
  virtual void recvProductInfoSuccess(const std::string& arg) {}
  virtual std::vector<Config::ProductInfoIAP> ArgToProductInfos(const std::string& arg) {
    return {};
  }
  virtual void recvProductInfoFail(const std::string& arg) {}
  virtual void recvRestoreOrder(const std::string& arg);
  virtual std::string GetExtraData() { return ""; }
  virtual qm::Task<IResult<std::vector<MetaProductInfo>>> callGetMetaProductsInfo();
  virtual void callConsumeAllOrders() {}
  virtual void callSaveOrder2KeyChain(const std::vector<CacheOrderInfo>& orders) {}
  virtual void callSetExtra(const std::string& extra) {}
  virtual void callConsumeChannelOrder(const std::string& thirdOrderId) {}

 protected:
  // The last product request list; none before the first.
  std::optional<std::vector<ProductRequestInfo>> _requestInfoCaches;
};

}  // namespace ZaraDuz::Agent
