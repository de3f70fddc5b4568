#include "sandbox/android/google_play_pay_stand_in.h"

#include <nlohmann/json.hpp>

#include "platform/async/main_thread.h"

namespace qm::sandbox {

namespace {

using Json = nlohmann::ordered_json;
using java::JavaValue;

std::string Text(const FakeJavaCall& call, std::size_t index) {
  if (index >= call.args.size()) return {};
  return call.args[index].Type() == java::JavaType::String ? call.args[index].As<std::string>()
                                                           : std::string();
}

Json PurchaseJson(const GooglePlayPayStandIn::Purchase& purchase) {
  return Json{{"orderId", purchase.orderId},
              {"productId", purchase.productId},
              {"purchaseToken", purchase.purchaseToken},
              {"channelOrderId", purchase.channelOrderId},
              // The store's receipt, which the service reads the store's order id from.
              {"extra",
               Json{{"orderId", purchase.channelOrderId}, {"purchaseToken", purchase.purchaseToken}}
                   .dump()}};
}

}  // namespace

GooglePlayPayStandIn::GooglePlayPayStandIn(FakeJavaBridge& bridge, AgentStandIn& android) {
  auto state = state_;
  auto* phone = &android;  // the test keeps the Android stand-in alive as long as this one
  const auto send = [phone](const std::string& method, std::string text) {
    phone->SendToAgent("GooglePlayPay", method, std::move(text));
  };
  bridge.DefineClass(AgentStandIn::ClassName("GooglePlayPay"))
      .Field("hasFetchProductFinish", JavaValue(false))
      .Field("hasSendPurchaseFinish", JavaValue(true))
      .Method("callRequestProductInfo",
              [state, send](FakeJavaCall& call) -> JavaValue {
                Json list = Json::array();
                std::string wanted = "," + Text(call, 1) + ",";
                {
                  std::lock_guard lock(state->mutex);
                  for (const auto& product : state->products) {
                    if (wanted.find("," + product.id + ",") == std::string::npos) continue;
                    list.push_back(Json{{"id", product.id},
                                        {"skuType", "inapp"},
                                        {"metadata",
                                         {{"localizedPriceString", product.priceString},
                                          {"localizedTitle", product.title},
                                          {"isoCurrencyCode", product.currency},
                                          {"localizedDescription", product.title},
                                          {"localizedPrice", Json::parse(product.price)}}},
                                        {"availableToPurchase", true},
                                        {"isFinish", false}});
                  }
                }
                list.push_back(Json{{"isFinish", true}});
                send("recvProductInfoSuccess", list.dump());
                // The store reports its fetch finished once the list has been handed over.
                MainThreadQueue::Current().Post([bridge = &call.bridge, self = call.self] {
                  bridge->Set(self, "hasFetchProductFinish", JavaValue(true));
                });
                return {};
              })
      .Method("callPay",
              [state, send](FakeJavaCall& call) -> JavaValue {
                std::string outcome;
                Purchase purchase;
                purchase.orderId = Text(call, 0);
                purchase.productId = Text(call, 1);
                {
                  std::lock_guard lock(state->mutex);
                  outcome = state->payOutcome;
                  if (outcome == "success") {
                    ++state->purchases;
                    purchase.purchaseToken = "token-" + purchase.orderId;
                    purchase.channelOrderId = "GPA.store-" + std::to_string(state->purchases);
                    state->unconsumed.push_back(purchase);
                  }
                }
                if (outcome == "success") send("recvPaySuccess", PurchaseJson(purchase).dump());
                if (outcome == "fail") send("recvPayFail", PurchaseJson(purchase).dump());
                if (outcome == "cancel") send("recvPayCancel", PurchaseJson(purchase).dump());
                return {};
              })
      .Method("callConfirmPaySuccess",
              [state](FakeJavaCall& call) -> JavaValue {
                const std::string id = Text(call, 0);
                std::lock_guard lock(state->mutex);
                std::erase_if(state->unconsumed,
                              [&](const Purchase& each) { return each.channelOrderId == id; });
                return {};
              })
      .Method("callRestoreAllUnConsumeProducts", [state, send](FakeJavaCall& call) -> JavaValue {
        call.bridge.Set(call.self, "hasSendPurchaseFinish", JavaValue(false));
        std::vector<Json> elements;
        std::size_t batch = 1;
        {
          std::lock_guard lock(state->mutex);
          for (const auto& purchase : state->unconsumed)
            elements.push_back(PurchaseJson(purchase));
          elements.push_back(
              Json{{"orderId", "-1"}, {"extra", std::to_string(state->unconsumed.size())}});
          batch = std::max<std::size_t>(1, state->restoreBatch);
        }
        for (std::size_t at = 0; at < elements.size(); at += batch) {
          Json message = Json::array();
          for (std::size_t i = at; i < std::min(elements.size(), at + batch); ++i)
            message.push_back(elements[i]);
          send("recvHistoryOrders", message.dump());
        }
        return {};
      });
}

}  // namespace qm::sandbox
