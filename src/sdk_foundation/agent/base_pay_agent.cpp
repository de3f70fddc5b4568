/*
 * Turns pay and restore messages into hub events, each parsed by the subclass's
 * `ConvertArgToPurchaseInfo`. The parsed order is optional and is passed on even when empty, so
 * handlers must cope with a result without an order. Queries that the base cannot serve return
 * finished tasks.
 */
#include "sdk_foundation/agent/base_pay_agent.h"

#include "sdk_foundation/agent/agent_hub.h"

namespace ZaraDuz::Agent {

qm::Task<PrePayResult> BasePayAgent::callPrePayInfo(PrePayExtraInfo) {
  return qm::Task<PrePayResult>::FromResult(PrePayResult{});
}

void BasePayAgent::recvPaySuccess(const std::string& arg) {
  Hub().Callback().OnPaySuccess(ConvertArgToPurchaseInfo(arg), this);
}
void BasePayAgent::recvPayFail(const std::string& arg) {
  Hub().Callback().OnPayFail(ConvertArgToPurchaseInfo(arg), this);
}
void BasePayAgent::recvPayCancel(const std::string& arg) {
  Hub().Callback().OnPayCancel(ConvertArgToPurchaseInfo(arg), this);
}
void BasePayAgent::recvPayUnknown(const std::string& arg) {
  Hub().Callback().OnPayUnknown(ConvertArgToPurchaseInfo(arg), this);
}

qm::Task<std::vector<ParamPay>> BasePayAgent::callGetHistoryOrders(std::string) {
  return qm::Task<std::vector<ParamPay>>::FromResult(std::vector<ParamPay>{});
}

void BasePayAgent::callRequestProductInfo(const std::vector<ProductRequestInfo>& requestInfos) {
  // Stored first, because `recvInitProductInfos` is called directly, with no text, and an override
  // may read the list from here.
  _requestInfoCaches = requestInfos;
  recvInitProductInfos("");
}

void BasePayAgent::recvRestoreOrder(const std::string& arg) {
  Hub().Callback().OnRestoreSuccess(ConvertArgToPurchaseInfo(arg), this);
}

qm::Task<IResult<std::vector<MetaProductInfo>>> BasePayAgent::callGetMetaProductsInfo() {
  IResult<std::vector<MetaProductInfo>> result;
  // Reports success although nothing was looked up, so callers must accept an ok result without
  // products.
  result.isOk = true;
  return qm::Task<IResult<std::vector<MetaProductInfo>>>::FromResult(std::move(result));
}

}  // namespace ZaraDuz::Agent
