#pragma once

// A pay agent whose store-side answers a test scripts: pre-pay, store history and store
// prices; pay calls still go to the Java stand-in. Registered under a class name that the
// product never uses, so a distribution can name it.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/type_registry.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "sdk_foundation/agent/android_agents.h"

namespace payments_test {

namespace Agents = ZaraDuz::Agent;

class ScriptedPayAgent : public Agents::AndroidPayAgent {
 public:
  static constexpr const char* kClassName = "SteamPayAgent";

  Agents::PrePayResult prePay{};
  // When set, the pre-pay answers when the test completes it.
  std::optional<qm::TaskCompletionSource<Agents::PrePayResult>> heldPrePay;
  std::vector<Agents::ParamPay> history;
  bool historyFails = false;
  std::optional<Agents::IResult<std::vector<Agents::MetaProductInfo>>> meta;
  std::vector<std::string> log;  // "confirm <id>", "consume <id>", "save <n>"
  // Raise a failure inside `callPay`, before it returns.
  bool failInsideCallPay = false;
  // Price answers the test gives itself, one per request, in order. As the store agents do, a
  // newer request ends the one that it replaces with its own answer; none waits for ever.
  using MetaAnswer = Agents::IResult<std::vector<Agents::MetaProductInfo>>;
  std::vector<qm::TaskCompletionSource<MetaAnswer>> metaRequests;
  bool holdMeta = false;

  void callPay(const std::string& orderId, const std::string& productId,
               const std::string& productName, int price, const std::string& extra) override {
    if (!failInsideCallPay) {
      Agents::AndroidPayAgent::callPay(orderId, productId, productName, price, extra);
      return;
    }
    Agents::ParamPay pay;
    pay.extra = "declined at once";
    Hub().Callback().OnPayFail(pay, this);
  }

  qm::Task<Agents::PrePayResult> callPrePayInfo(Agents::PrePayExtraInfo) override {
    if (heldPrePay) return heldPrePay->Task();
    return qm::Task<Agents::PrePayResult>::FromResult(prePay);
  }
  qm::Task<std::vector<Agents::ParamPay>> callGetHistoryOrders(std::string extra) override {
    log.push_back("history " + extra);
    if (historyFails) {
      return qm::Task<std::vector<Agents::ParamPay>>::FromException(
          std::make_exception_ptr(std::runtime_error("the store is not reachable")));
    }
    return qm::Task<std::vector<Agents::ParamPay>>::FromResult(history);
  }
  qm::Task<Agents::IResult<std::vector<Agents::MetaProductInfo>>> callGetMetaProductsInfo()
      override {
    if (holdMeta) {
      qm::TaskCompletionSource<MetaAnswer> next;
      if (!metaRequests.empty() && !metaRequests.back().Task().IsDone()) {
        next.Task().OnCompleted([task = next.Task(), replaced = metaRequests.back()]() mutable {
          replaced.TrySetResult(task.IsSucceeded() ? task.Get() : MetaAnswer{});
        });
      }
      return metaRequests.emplace_back(std::move(next)).Task();
    }
    if (meta)
      return qm::Task<Agents::IResult<std::vector<Agents::MetaProductInfo>>>::FromResult(*meta);
    return Agents::AndroidPayAgent::callGetMetaProductsInfo();
  }
  void callConfirmPaySuccess(const std::string& id) override {
    log.push_back("confirm " + id);
    Agents::AndroidPayAgent::callConfirmPaySuccess(id);
  }
  void callConsumeChannelOrder(const std::string& id) override { log.push_back("consume " + id); }
  void callSaveOrder2KeyChain(const std::vector<Agents::CacheOrderInfo>& orders) override {
    log.push_back("save " + std::to_string(orders.size()));
  }

  static void Register() {
    Agents::RegisterAgent<ScriptedPayAgent, Agents::BasePayAgent>(
        qm::engine::TypeRegistry::Current(), kClassName);
  }
};

}  // namespace payments_test
