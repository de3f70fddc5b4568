#include "sandbox/android/google_play_pay_stand_in.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/async/main_thread.h"
#include "platform/base/console.h"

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

// Under the state's lock.
void Save(const GooglePlayPayStandIn::State& state) {
  if (state.file.empty()) return;
  Json purchases = Json::array();
  for (const auto& each : state.unconsumed) {
    purchases.push_back(Json{{"orderId", each.orderId},
                             {"productId", each.productId},
                             {"purchaseToken", each.purchaseToken},
                             {"channelOrderId", each.channelOrderId}});
  }
  std::error_code error;
  std::filesystem::create_directories(state.file.parent_path(), error);
  const auto temporary = state.file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << Json{{"purchases", state.purchases}, {"unconsumed", purchases}}.dump(2);
    if (!out) {
      Log::Error("[sandbox store] cannot write " + temporary);
      return;
    }
  }
  std::filesystem::rename(temporary, state.file, error);
  if (error) Log::Error("[sandbox store] cannot replace " + state.file.string());
}

}  // namespace

std::vector<GooglePlayPayStandIn::Product> GooglePlayPayStandIn::SampleCatalogue() {
  return {
      {"com.quillmarsh.sample.gems60", "60 Gems", "USD", "0.99", "$0.99"},
      {"com.quillmarsh.sample.gems300", "300 Gems", "USD", "4.99", "$4.99"},
      {"com.quillmarsh.sample.reedhat", "Reed Hat", "USD", "1.99", "$1.99"},
  };
}

void GooglePlayPayStandIn::KeepIn(std::filesystem::path file) {
  std::lock_guard lock(state_->mutex);
  state_->file = std::move(file);
  std::ifstream in(state_->file, std::ios::binary);
  if (!in) return;
  const auto kept = Json::parse(in, nullptr, false);
  try {
    if (!kept.is_object()) throw std::runtime_error("not an object");
    state_->purchases = kept.value("purchases", 0);
    for (const auto& each : kept.at("unconsumed")) {
      state_->unconsumed.push_back({each.at("orderId").get<std::string>(),
                                    each.at("productId").get<std::string>(),
                                    each.at("purchaseToken").get<std::string>(),
                                    each.at("channelOrderId").get<std::string>()});
    }
  } catch (const std::exception& e) {
    Log::Warning("[sandbox store] " + state_->file.string() + " is unreadable (" + e.what() +
                 "); it is replaced");
    state_->unconsumed.clear();
    state_->purchases = 0;
  }
}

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
                bool finished = false;
                {
                  std::lock_guard lock(state->mutex);
                  // The agent asks for the consumable ("0") and the other ("1") products in
                  // turn; the store's list ends once it has fetched both.
                  state->requestedTypes.insert(Text(call, 0));
                  finished =
                      state->requestedTypes.contains("0") && state->requestedTypes.contains("1");
                  if (finished) state->requestedTypes.clear();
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
                if (finished) list.push_back(Json{{"isFinish", true}});
                send("recvProductInfoSuccess", list.dump());
                // The store reports its fetch finished once the list has been handed over.
                if (finished) {
                  MainThreadQueue::Current().Post([bridge = &call.bridge, self = call.self] {
                    bridge->Set(self, "hasFetchProductFinish", JavaValue(true));
                  });
                }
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
                    Save(*state);
                    Log::Info("[sandbox store] order " + purchase.orderId + " paid as " +
                              purchase.channelOrderId + ", unconsumed until confirmed");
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
                if (std::erase_if(state->unconsumed, [&](const Purchase& each) {
                      return each.channelOrderId == id;
                    })) {
                  Save(*state);
                  Log::Info("[sandbox store] " + id + " confirmed and consumed");
                }
                return {};
              })
      .Method("callRestoreAllUnConsumeProducts", [state, send](FakeJavaCall& call) -> JavaValue {
        call.bridge.Set(call.self, "hasSendPurchaseFinish", JavaValue(false));
        std::vector<Json> elements;
        std::size_t batch = 1;
        std::string first;
        {
          std::lock_guard lock(state->mutex);
          for (const auto& purchase : state->unconsumed)
            elements.push_back(PurchaseJson(purchase));
          elements.push_back(Json{{"orderId", "-1"},
                                  {"extra", state->restoreMarkerExtra.empty()
                                                ? Json(std::to_string(state->unconsumed.size()))
                                                : Json::parse(state->restoreMarkerExtra)}});
          batch = std::max<std::size_t>(1, state->restoreBatch);
          first = state->restoreFirstMessage;
        }
        if (!first.empty()) send("recvHistoryOrders", first);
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
