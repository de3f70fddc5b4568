/*
 * Routes purchases to one of several pay agents and fans the other requests out to all agents in
 * use. callRequestProductInfo rebuilds the routing state: the pay ways found in the product list,
 * the ways finally offered, the handles of the agents that serve them, and two groupings of the
 * product rows; callSetExtra redoes only the choice of ways and agents. callPrePayInfo then
 * settles the current pay way, directly or through the panel, and callPay follows it. The product
 * list therefore has to come before the pre-pay, and the pre-pay before the payment.
 */
#include "payments/agents/global_aggregation_agent.h"

#include <algorithm>

#include "payments/agents/global_aggregation_pay_way_panel.h"
#include "payments/agents/web_pay_agents.h"
#include "platform/async/delay.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/engine/game_object.h"
#include "platform/json/binder.h"
#include "platform/json/parser.h"
#include "platform/json/writer.h"
#include "platform/ui/canvas.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/ui/common_ui_utils.h"

namespace ZaraDuz::Agent {

using Config::UniversalSdkType;

namespace {

template <class T>
bool Has(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Finds the list of `key` or appends an empty one at the end, so keys keep the order of their
// first use and none appears twice. The reference points into the vector and holds only until
// another key is appended; the callers push into it at once.
template <class K, class V>
std::vector<V>& Slot(std::vector<std::pair<K, std::vector<V>>>& map, const K& key) {
  for (auto& [k, v] : map) {
    if (k == key) return v;
  }
  return map.emplace_back(key, std::vector<V>{}).second;
}

// An agent without a config counts as Unknown instead of failing here; UpdateSupportedAgents
// passes over that kind when it gathers pay ways from the hub.
UniversalSdkType KindOf(const BasePayAgent& agent) {
  return agent.agentConfig() ? agent.agentConfig()->universalType : UniversalSdkType::Unknown;
}

// The indented {"sku_id": ...} object, keeping the other members of `extra` when it is one.
std::string WithSkuId(const std::optional<std::string>& extra, qm::Guid skuId) {
  // Starts as an empty object, so a missing, empty or unreadable `extra` still gives an answer
  // that holds just sku_id. For example {"a":1} keeps a and gains sku_id, while [1] is logged and
  // dropped.
  qm::json::Value object{qm::json::Object()};
  if (extra && !extra->empty()) {
    try {
      auto parsed = qm::json::Parse(*extra);
      if (!parsed.IsObject()) throw qm::json::Error("the pre-pay extra is not a JSON object");
      object = std::move(parsed);
    } catch (const std::exception& e) {
      qm::Log::Info(std::string("GlobalAggregationAgent.ProcessResult: ") + e.what());
    }
  }
  object.AsObject().Set("sku_id", qm::json::Value(skuId.ToString()));
  return qm::json::Write(object, qm::json::Format::Indented);
}

}  // namespace

UniversalSdkType GlobalAggregationAgent::GetUniversalTypeByPayType(SkuPayType payType) {
  switch (payType) {
    case SkuPayType::GooglePlay:
      return UniversalSdkType::GooglePlay;
    case SkuPayType::PayerMax:
      return UniversalSdkType::PayerMax;
    case SkuPayType::Vv:
      return UniversalSdkType::Vv;
    default:
      return UniversalSdkType::Unknown;
  }
}

// Falls back to GooglePlay for each type other than PayerMax and Vv, Unknown included, so the
// result alone does not prove that an agent can take that way. UpdateSupportedAgents therefore
// checks the kind before it converts.
SkuPayType GlobalAggregationAgent::GetPayTypeByUniversalType(UniversalSdkType type) {
  switch (type) {
    case UniversalSdkType::PayerMax:
      return SkuPayType::PayerMax;
    case UniversalSdkType::Vv:
      return SkuPayType::Vv;
    default:
      return SkuPayType::GooglePlay;
  }
}

void GlobalAggregationAgent::Init() {
  qm::Log::Info("GlobalAggregationAgent.Init");
  recvSdkInitSuccess("");
}

// Resolves the handles anew at each call and leaves out agents that are gone. The pointers are for
// immediate use, not for keeping across a co_await.
std::vector<BasePayAgent*> GlobalAggregationAgent::SupportedAgents() const {
  std::vector<BasePayAgent*> agents;
  for (const auto& handle : supportedAgents) {
    if (auto* agent = handle.TryGet()) agents.push_back(agent);
  }
  return agents;
}

// Searches the agents chosen by UpdateSupportedAgents, not the whole hub. Null means that no live
// agent among them has the kind of this way.
BasePayAgent* GlobalAggregationAgent::GetPayAgentByPayType(SkuPayType payType) const {
  const auto kind = GetUniversalTypeByPayType(payType);
  for (auto* agent : SupportedAgents()) {
    if (KindOf(*agent) == kind) return agent;
  }
  return nullptr;
}

void GlobalAggregationAgent::callPay(const std::string& orderId, const std::string& productId,
                                     const std::string& productName, int price,
                                     const std::string& extra) {
  qm::Log::Info("GlobalAggregationAgent.callPay: " + orderId + " " + productId + " " + productName +
                " " + std::to_string(price) + " " + extra);
  auto* agent = GetPayAgentByPayType(_currentPayType);
  if (!agent) {
    // Nobody could take this pay way: the purchase ends instead of waiting.
    ParamPay pay;
    pay.extra = "no agent for " + std::string(qm::EnumName(_currentPayType));
    Hub().Callback().OnPayFail(pay, this);
    return;
  }
  // Cleared first, so a page opened for an earlier purchase is not reported for this one. It is
  // set again only when the agent is a WebPayAgent that did open its page; for other agents the
  // cast gives null and OnFocus stays silent.
  webPaymentOpen_ = false;
  agent->callPay(orderId, productId, productName, price, extra);
  if (auto* web = dynamic_cast<WebPayAgent*>(agent)) webPaymentOpen_ = web->OpenedPage();
}

void GlobalAggregationAgent::callConfirmPaySuccess(const std::string& thirdPartyOrderId) {
  // The confirmation carries no pay way, so it goes to each supported agent rather than to the
  // current one.
  for (auto* agent : SupportedAgents())
    agent->callConfirmPaySuccess(thirdPartyOrderId);
  qm::Log::Info("GlobalAggregationAgent.callConfirmPaySuccess: " + thirdPartyOrderId);
}

std::optional<ParamPay> GlobalAggregationAgent::ConvertArgToPurchaseInfo(const std::string& arg) {
  qm::Log::Info("GlobalAggregationAgent.ConvertArgToPurchaseInfo: " + arg);
  auto* agent = GetPayAgentByPayType(_currentPayType);
  return agent ? agent->ConvertArgToPurchaseInfo(arg) : std::nullopt;
}

void GlobalAggregationAgent::recvInitProductInfos(const std::string& arg) {
  for (auto* agent : SupportedAgents())
    agent->recvInitProductInfos(arg);
}

void GlobalAggregationAgent::callRequestProductInfo(
    const std::vector<ProductRequestInfo>& requestInfos) {
  BasePayAgent::callRequestProductInfo(requestInfos);
  qm::Log::Info("GlobalAggregationAgent.callRequestProductInfo: " +
                std::to_string(requestInfos.size()));
  // Must run before the loop, because it fills both the agent handles and _payTypeDic; otherwise
  // the loop would hand out the rows of the previous list.
  InitPayAgent(requestInfos);
  for (auto* agent : SupportedAgents()) {
    const auto way = GetPayTypeByUniversalType(KindOf(*agent));
    // An agent gets one call with all the rows of its way. A way without rows has no entry here,
    // so its agent gets no call.
    for (const auto& [type, entries] : _payTypeDic) {
      if (type == way) agent->callRequestProductInfo(entries);
    }
  }
}

// Reduces the list to its distinct pay ways in order of first appearance: rows for PayerMax,
// GooglePlay, PayerMax give PayerMax, GooglePlay. This comes first because UpdateSupportedAgents
// filters by these ways and UpdateDic checks the items against them.
void GlobalAggregationAgent::InitPayAgent(const std::vector<ProductRequestInfo>& requestInfos) {
  _skuSupportTypes.clear();
  for (const auto& info : requestInfos) {
    if (!Has(_skuSupportTypes, info.SkuPayType)) _skuSupportTypes.push_back(info.SkuPayType);
  }
  UpdateSupportedAgents();
  UpdateDic();
}

// Groups the rows by game item for the SKU lookup and by pay way for the product requests. It
// reads _requestInfoCaches, not the list handed to InitPayAgent; without a cache both groupings
// stay empty.
void GlobalAggregationAgent::UpdateDic() {
  _propDic.clear();
  _payTypeDic.clear();
  if (!_requestInfoCaches) return;
  for (const auto& info : *_requestInfoCaches) {
    Slot(_propDic, info.PropId).push_back(info);
    Slot(_payTypeDic, info.SkuPayType).push_back(info);
  }
  for (const auto& [prop, entries] : _propDic) {
    // An item with fewer rows than there are ways must lack at least one: with three ways and two
    // rows, the log names the way or ways without a row. This only reports; the item stays in use.
    if (entries.size() >= _skuSupportTypes.size()) continue;
    std::string missing;
    for (const auto way : _skuSupportTypes) {
      if (std::none_of(entries.begin(), entries.end(),
                       [&](const auto& e) { return e.SkuPayType == way; })) {
        missing += std::string(qm::EnumName(way)) + ",";
      }
    }
    qm::Log::Error("GlobalAggregationAgent.InitPayAgent: PropId: " + prop +
                   " missing SkuPayType: " + missing);
  }
}

// Decides which ways are offered and which agent serves each. A list from callSetExtra takes
// precedence and also fixes the order; without one, the ways come from the agents in the hub.
// Either way, a pay way counts only if the product list has a row for it, so nothing is offered
// before the first list.
void GlobalAggregationAgent::UpdateSupportedAgents() {
  _finalSupportTypes.clear();
  const auto hubAgents = Hub().GetAgents<BasePayAgent>();
  // Reached after callSetExtra could not read its text. Only Google Play agents that were already
  // chosen are kept, and _finalSupportTypes stays empty, so callPrePayInfo goes to the base class
  // until the next update. Because the list is filled in here, that next update takes the custom
  // branch with it.
  if (!supportedPayTypes) {
    supportedPayTypes.emplace();
    if (Has(_skuSupportTypes, SkuPayType::GooglePlay)) {
      supportedPayTypes->push_back(SkuPayType::GooglePlay);
    }
    std::erase_if(supportedAgents, [](const auto& handle) {
      auto* agent = handle.TryGet();
      return !agent || KindOf(*agent) != UniversalSdkType::GooglePlay;
    });
    return;
  }
  if (_isCustmSupportedPayType) {
    for (const auto way : *supportedPayTypes) {
      if (Has(_skuSupportTypes, way)) _finalSupportTypes.push_back(way);
    }
  } else if (hubAgents.size() > 1) {
    for (auto* agent : hubAgents) {
      // A pay way is offered only where an agent of its own kind can take it; this agent
      // itself takes none.
      const auto kind = KindOf(*agent);
      if (kind != UniversalSdkType::GooglePlay && kind != UniversalSdkType::PayerMax &&
          kind != UniversalSdkType::Vv) {
        continue;
      }
      const auto way = GetPayTypeByUniversalType(kind);
      // The second test keeps a way from being offered twice when two hub agents share a kind.
      if (Has(_skuSupportTypes, way) && !Has(_finalSupportTypes, way)) {
        _finalSupportTypes.push_back(way);
      }
    }
  }
  // Rebuilt from nothing, in the order of the offered ways. The break takes the first hub agent of
  // a kind, so a second agent of that kind is not used.
  supportedAgents.clear();
  for (const auto way : _finalSupportTypes) {
    const auto kind = GetUniversalTypeByPayType(way);
    for (auto* agent : hubAgents) {
      if (agent != this && KindOf(*agent) == kind) {
        supportedAgents.emplace_back(agent);
        break;
      }
    }
  }
}

void GlobalAggregationAgent::callSetExtra(const std::string& extra) {
  // Set before reading, so the choice by hub agents no longer applies even when the text does not
  // read.
  _isCustmSupportedPayType = true;
  qm::Log::Info("GlobalAggregationAgent.callSetExtra: " + extra);
  try {
    supportedPayTypes = qm::json::Read<PayAgentExtra>(extra).supportedPayTypes;
  } catch (const std::exception& e) {
    supportedPayTypes.reset();
    qm::Log::Error(std::string("GlobalAggregationAgent.callSetExtra: ") + e.what());
  }
  // Updating at once lets a call made after the product list take effect; InitPayAgent repeats the
  // update when a new list arrives.
  UpdateSupportedAgents();
}

void GlobalAggregationAgent::callSetCurrentPayType(SkuPayType payType) {
  _currentPayType = payType;
  qm::Log::Info("GlobalAggregationAgent.callSetCurrentPayType: " +
                std::string(qm::EnumName(payType)));
}

// Goes by way of the game item: the SKU leads to its PropId, and the rows of that item lead to the
// SKU of the wanted way. If an item has SKU A for GooglePlay and SKU B for PayerMax, A with
// PayerMax gives B, and A with GooglePlay gives A. When a way has several rows for the item, the
// first one counts.
qm::Guid GlobalAggregationAgent::GetTargetPayTypeSkuIdByPayTypeAndSkuId(SkuPayType targetPayType,
                                                                        qm::Guid skuId) {
  std::string propId;
  if (_requestInfoCaches) {
    for (const auto& info : *_requestInfoCaches) {
      if (info.skuId == skuId) {
        propId = info.PropId;
        break;
      }
    }
  }
  qm::Log::Info("GlobalAggregationAgent.currentPropId: " + propId);
  qm::Guid target{};
  if (propId.empty()) {
    qm::Log::Error("GlobalAggregationAgent not found PropId with skuId: " + skuId.ToString());
  } else {
    bool found = false;
    for (const auto& [prop, entries] : _propDic) {
      if (prop != propId) continue;
      for (const auto& entry : entries) {
        if (entry.SkuPayType == targetPayType) {
          target = entry.skuId;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      qm::Log::Error("GlobalAggregationAgent not found targetPayTypeSkuId skuId with payType: " +
                     std::string(qm::EnumName(targetPayType)) + " propId: " + propId);
    }
  }
  qm::Log::Info("GlobalAggregationAgent.targetPayTypeSkuId: " + target.ToString());
  return target;
}

// Goes by the pay way that is current when the answer arrives, so PrePay sets _currentPayType
// before it asks. Members of the result other than Extra pass through unchanged.
PrePayResult GlobalAggregationAgent::ProcessResult(PrePayResult result, qm::Guid skuId) {
  const auto target = GetTargetPayTypeSkuIdByPayTypeAndSkuId(_currentPayType, skuId);
  result.Extra = WithSkuId(result.Extra, target);
  return result;
}

qm::Task<PrePayResult> GlobalAggregationAgent::callPrePayInfo(PrePayExtraInfo extra) {
  // A pre-pay that still waits is cancelled before emplace drops its source, since this agent
  // could not end it afterwards.
  if (_tcs && !_tcs->IsDone()) _tcs->TrySetCanceled();
  _tcs.emplace();
  if (_finalSupportTypes.empty()) return BasePayAgent::callPrePayInfo(std::move(extra));
  return PrePay(qm::engine::Handle<GlobalAggregationAgent>(this), std::move(extra));
}

// Static and started with a handle because the agent can be destroyed while an answer is awaited.
// The `agent` reference serves only up to the first co_await; after it the handle is resolved
// again, and a dead agent ends the task with an exception.
qm::Task<PrePayResult> GlobalAggregationAgent::PrePay(
    qm::engine::Handle<GlobalAggregationAgent> self, PrePayExtraInfo extra) {
  auto& agent = *self;
  // With a single way there is nothing to ask the player. The way becomes current at once, so that
  // the agent lookup, ProcessResult and the later callPay agree on it.
  if (agent._finalSupportTypes.size() == 1) {
    agent._currentPayType = agent._finalSupportTypes.front();
    auto* way = agent.GetPayAgentByPayType(agent._currentPayType);
    if (!way) throw qm::MissingObjectError("no pay agent for the only pay way");
    // `extra` is not moved into the call, because its SkuId is read again once the answer is in.
    const auto answer = co_await way->callPrePayInfo(extra);
    auto* alive = self.TryGet();
    if (!alive) throw qm::MissingObjectError("GlobalAggregationAgent");
    auto result = alive->ProcessResult(answer, extra.SkuId);
    auto tcs = *alive->_tcs;
    tcs.TrySetResult(result);
    co_return co_await tcs.Task();
  }
  auto* canvas = &Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas().Owner();
  co_return co_await Module::GlobalAggregationPayWayPanel::LaunchPanel(
      agent, agent._finalSupportTypes, std::move(extra), canvas);
}

qm::Task<GlobalAggregationAgent::MetaList> GlobalAggregationAgent::callGetMetaProductsInfo() {
  std::vector<qm::Task<MetaList>> requests;
  for (auto* agent : SupportedAgents())
    requests.push_back(agent->callGetMetaProductsInfo());
  // A failing request of any way fails the whole.
  const auto answers = co_await qm::WhenAll(std::move(requests));
  // The products of a failed answer are still merged: two prices marked ok and one price marked
  // failed give three prices with isOk false.
  MetaList merged{.isOk = true, .extra = "", .Data = std::vector<MetaProductInfo>{}};
  for (const auto& answer : answers) {
    merged.isOk = merged.isOk && answer.isOk;
    if (answer.Data)
      merged.Data->insert(merged.Data->end(), answer.Data->begin(), answer.Data->end());
  }
  co_return merged;
}

qm::Task<std::vector<ParamPay>> GlobalAggregationAgent::callGetHistoryOrders(std::string extra) {
  qm::Log::Info("[中台]get  history orders");
  // The requests are all started before the first is awaited, so none waits for another to begin.
  // The names are stored beside them, so logging a failure does not need the agent to be alive
  // still.
  std::vector<std::pair<std::string, qm::Task<std::vector<ParamPay>>>> requests;
  for (auto* agent : SupportedAgents())
    requests.emplace_back(agent->ShortTypeName(), agent->callGetHistoryOrders(extra));
  std::vector<ParamPay> merged;
  for (auto& [name, request] : requests) {
    // The try sits inside the loop, so a failing agent loses only its own orders and the rest are
    // still returned.
    try {
      const auto list = co_await request;
      merged.insert(merged.end(), list.begin(), list.end());
    } catch (const std::exception& e) {
      qm::Log::Error("Agent " + name + " failed: " + e.what());
    }
  }
  co_return merged;
}

void GlobalAggregationAgent::callSaveOrder2KeyChain(const std::vector<CacheOrderInfo>& orders) {
  for (auto* agent : SupportedAgents())
    agent->callSaveOrder2KeyChain(orders);
}

void GlobalAggregationAgent::callConsumeChannelOrder(const std::string& thirdOrderId) {
  qm::Log::Info("[中台]consume channel order: " + thirdOrderId);
  for (auto* agent : SupportedAgents())
    agent->callConsumeChannelOrder(thirdOrderId);
}

void GlobalAggregationAgent::OnFocus(bool focused) {
  // Only a gain of focus counts, and only while callPay has left the flag set. A focus event
  // brings no pay result, so the ParamPay below goes out empty.
  if (!focused || !webPaymentOpen_) return;
  if (_currentPayType != SkuPayType::PayerMax && _currentPayType != SkuPayType::Vv) return;
  // Once per opened page: later returns to the app report nothing.
  webPaymentOpen_ = false;
  Hub().Callback().OnPaySuccess(ParamPay{}, this);
}

}  // namespace ZaraDuz::Agent
