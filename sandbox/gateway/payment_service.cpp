/*
 * Sells a fixed list of items and carries each order from purchase to claim, with a JSON file
 * behind it. Purchase looks the SKU up in the same catalogue that ListSKU sends and stores a
 * placed order; Complete turns a placed order into a paid or expired one, and the claim routes
 * lead to a claimed one. The handlers share one Orders object: they hold its mutex while they
 * touch it and call Save before they reply to a change. Load has to run before the routes are
 * registered, as it fills that object without the lock.
 */
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/console.h"
#include "sandbox/gateway/account_store.h"
#include "sandbox/gateway/gateway.h"
#include "sandbox/gateway/gateway_services.h"

namespace qm::sandbox {
namespace {

using Json = nlohmann::ordered_json;

// Order states as the service numbers them.
enum Status { kNew = 0, kPlaced = 1, kPaid = 2, kClaimed = 3, kExpired = 4 };
// Pay ways whose payment a web page takes: the order is paid only once that page says so.
constexpr int kPingXX = 1;
constexpr int kPayerMax = 18;
constexpr int kVv = 19;
// Unlike the three above, this way has no payment page: Claim takes its orders while they are
// still placed.
constexpr int kAppleIap = 7;

struct Item {
  const char* product;
  const char* prop;
  const char* name;
  // In hundredths: 1200 is shown as 12.00, with the same number for yuan and dollars.
  int price;
  int type;  // 0 one-time, 1 consumable, 2 subscription
};

// The position in this list goes into the SKU id, so a new item belongs at the end; moving items
// would change their ids.
constexpr Item kItems[] = {
    {"com.quillmarsh.sample.gems60", "gems_60", "60 Gems", 600, 1},
    {"com.quillmarsh.sample.gems300", "gems_300", "300 Gems", 3000, 1},
    {"com.quillmarsh.sample.reedhat", "reed_hat", "Reed Hat", 1200, 0},
};

// A SKU id per (item, pay way), stable between runs: the last group holds both.
std::string SkuId(std::size_t item, int payType) {
  char text[37];
  // Both numbers are written in hexadecimal: the first item with pay way 19 ends in 000001000013.
  std::snprintf(text, sizeof text, "5a1e0000-0000-4000-8000-%06zx%06x", item + 1,
                static_cast<unsigned>(payType));
  return text;
}

std::vector<int> PayTypesOf(const std::string& distro) {
  if (distro == "sample-china") return {kPingXX};
  if (distro == "sample-vietnam") return {6, kPayerMax, kVv};
  if (distro == "sample-ios") return {kAppleIap};
  return {6};
}

std::string CatalogueOf(const std::string& distro) {
  Json skus = Json::array();
  for (const int payType : PayTypesOf(distro)) {
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
      const auto& item = kItems[i];
      const bool yuan = payType == kPingXX;
      // The test on the remainder pads it to two digits: 605 becomes 6.05 and 600 becomes 6.00.
      // The item_config value is JSON dumped to text, which Purchase passes on as the order's
      // payload.
      skus.push_back(Json{
          {"id", SkuId(i, payType)},
          {"type", item.type},
          {"name", item.name},
          {"desc", std::string(item.name) + " for the sample game"},
          {"price", item.price},
          {"loc_price", (yuan ? "¥" : "$") + std::to_string(item.price / 100) + "." +
                            (item.price % 100 < 10 ? "0" : "") + std::to_string(item.price % 100)},
          {"item_config", Json{{"productId", item.product}, {"propId", item.prop}}.dump()},
          {"pay_type", payType},
      });
    }
  }
  return skus.dump();
}

// Gives 1500 as 1970-01-01T00:00:01.500+00:00. Purchase cuts the last six characters off for one
// pay way, so the offset must keep its length.
std::string IsoUtc(std::int64_t unixMilliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(unixMilliseconds / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d+00:00", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(unixMilliseconds % 1000));
  return text;
}

// Takes an id as a number or as text. Order ids lie above 2^53, where a client that keeps numbers
// as doubles would lose digits, and the records send them as text. Text that is no number or does
// not fit throws inside and gives nullopt, which the handlers answer with a 400.
std::optional<std::int64_t> IdOf(const Json& value) {
  try {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) return std::stoll(value.get<std::string>());
  } catch (...) {
  }
  return std::nullopt;
}

struct Order {
  Json record;  // the wire form, kept current
  std::string player;
  // Kept beside the record because the record does not carry it, and Claim decides by it.
  int payType = 0;
  int Status() const { return record["status"].get<int>(); }
};

// The orders of every player, kept in the gateway's data folder so that a paid order outlives a
// restart of the host. Players are known by their account where the account service has a
// session for the bearer token, else by the token's digest; no token is kept.
struct Orders {
  std::mutex mutex;
  std::filesystem::path file;
  std::filesystem::path accounts;
  std::int64_t nextId = 12345678901234567;
  std::map<std::int64_t, Order> orders;
  std::map<std::string, std::int64_t> players;  // player key -> player id

  // Under the lock.
  std::string PlayerKey(const std::optional<std::string>& token) const {
    const std::string bearer = token.value_or("");
    std::ifstream in(accounts, std::ios::binary);
    // A missing file gives null and a broken one a discarded value; neither is an object, so both
    // fall through to the token key.
    const auto kept = in ? Json::parse(in, nullptr, false) : Json();
    const auto digest = AccountStore::Sha256Hex(bearer);
    if (kept.is_object() && kept.contains("sessions") && kept["sessions"].is_object() &&
        kept["sessions"].contains(digest) && kept["sessions"][digest].contains("uid")) {
      // A numeric uid 42 gives account:42; a text uid keeps its quotes in the dump.
      return "account:" + kept["sessions"][digest]["uid"].dump();
    }
    return "token:" + digest;
  }
  // Account keys carry the id after their eight-character prefix: account:42 gives 42. What does
  // not read as a number falls through to the map below.
  std::int64_t PlayerId(const std::string& key) {
    if (key.starts_with("account:")) {
      try {
        return std::stoll(key.substr(8));
      } catch (...) {
      }
    }
    // The size is taken before the insertion, so the first key gets 10001 and the second 10002,
    // while a known key keeps its id. The map is part of the saved state, so the caller has to
    // save.
    const auto [entry, added] =
        players.emplace(key, 10001 + static_cast<std::int64_t>(players.size()));
    return entry->second;
  }
  Json List(const std::string& player, std::optional<int> status) const {
    Json list = Json::array();
    for (const auto& [id, order] : orders) {
      if (order.player == player && (!status || order.Status() == *status)) {
        list.push_back(order.record);
      }
    }
    return list;
  }

  void Load() {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const auto kept = Json::parse(in, nullptr, false);
    // The parse does not throw, but at() on a discarded value does, so broken JSON and missing
    // fields end in the same handler. It clears what was read up to then: the file counts in full
    // or not at all.
    try {
      nextId = kept.at("nextId").get<std::int64_t>();
      for (const auto& [key, id] : kept.at("players").items())
        players[key] = id.get<std::int64_t>();
      for (const auto& each : kept.at("orders")) {
        Order order;
        order.record = each.at("record");
        order.player = each.at("player").get<std::string>();
        order.payType = each.at("payType").get<int>();
        orders[std::stoll(order.record.at("id").get<std::string>())] = std::move(order);
      }
    } catch (const std::exception& e) {
      Log::Warning("[sandbox payments] " + file.string() + " is unreadable (" + e.what() +
                   "); the orders start empty");
      nextId = 12345678901234567;
      players.clear();
      orders.clear();
    }
  }
  // Under the lock, after every change.
  void Save() const {
    Json list = Json::array();
    for (const auto& [id, order] : orders)
      list.push_back(
          Json{{"record", order.record}, {"player", order.player}, {"payType", order.payType}});
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const auto temporary = file.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << Json{{"nextId", nextId}, {"players", players}, {"orders", list}}.dump(2);
      // Also true when the open or the write failed, as the stream remembers the error. The old
      // file then stays as it was and the change lives in memory only.
      if (!out.flush()) {
        Log::Error("[sandbox payments] cannot write " + temporary);
        return;
      }
    }
    // Replaces the old file in one step, so a host that stops during the write leaves the previous
    // orders readable. The temporary file sits in the same folder to keep the rename within one
    // file system.
    std::filesystem::rename(temporary, file, error);
    if (error) Log::Error("[sandbox payments] cannot replace " + file.string());
  }
};

// Checks nothing and saves nothing: the callers test the status first and call Save after.
void Claim(Order& order, const std::string& storeId) {
  order.record["status"] = kClaimed;
  order.record["third_party_order_id"] = storeId;
}

// Turns the record into text, so it must be called under the lock. Null gives an empty object, not
// an error.
GatewayReply OrderReply(const Order* order) {
  return GatewayReply::Json(order ? Json{{"order", order->record}}.dump() : "{}");
}

}  // namespace

void AddPaymentService(Gateway& gateway) {
  auto state = std::make_shared<Orders>();
  state->file = gateway.DataFolder() / "pay_orders.json";
  state->accounts = gateway.DataFolder() / "accounts.json";
  state->Load();
  auto* owner = &gateway;  // the gateway owns the handlers; they never outlive it

  const auto catalogue = [owner](const GatewayRequest& request) {
    const std::string distro = request.Header("x-distro-id").value_or("");
    return owner->Document("pay_skus", CatalogueOf(distro));
  };

  gateway.Handle("POST", "/v1/Pay/ListSKU", [catalogue](const GatewayRequest& request) {
    return GatewayReply::Json(R"({"skus": )" + catalogue(request) + "}");
  });

  gateway.Handle(
      "POST", "/v1/Pay/Purchase", [state, owner, catalogue](const GatewayRequest& request) {
        const auto body = Json::parse(request.body, nullptr, false);
        // The tests depend on their order: value() throws on anything but an object, and qty is
        // read as an int only once it is known to be an integer. A missing qty counts as 0 and is
        // refused.
        if (!body.is_object() || !body.contains("sku_id") || !body["sku_id"].is_string() ||
            !body.value("qty", Json(0)).is_number_integer() || body.value("qty", 0) < 1) {
          return GatewayReply::Error(400, 1, "invalid input");
        }
        const auto skus = Json::parse(catalogue(request), nullptr, false);
        const Json* sku = nullptr;
        for (const auto& each : skus) {
          if (each.value("id", "") == body["sku_id"].get<std::string>()) sku = &each;
        }
        if (!sku) return GatewayReply::Error(400, 2, "sku not found");

        std::lock_guard lock(state->mutex);
        const std::int64_t id = state->nextId++;
        const int payType = sku->value("pay_type", 0);
        const std::string player = state->PlayerKey(request.BearerToken());
        Order order;
        order.player = player;
        order.payType = payType;
        // The charge is price times quantity in hundredths: two of the 600 item give 1200. The
        // order starts as placed. The client sees the numeric player id, while the lists pick
        // orders by the player key.
        order.record = Json{
            {"id", std::to_string(id)},
            {"created_at", IsoUtc(owner->NowMilliseconds())},
            {"sku_id", (*sku)["id"]},
            {"sku_name", (*sku)["name"]},
            {"sku_type", (*sku)["type"]},
            {"player_id", std::to_string(state->PlayerId(player))},
            {"currency", payType == kPingXX ? "CNY" : "USD"},
            {"charged", sku->value("price", 0) * body["qty"].get<int>()},
            {"status", kPlaced},
            {"payload", (*sku)["item_config"]},
        };
        // What the channel needs to take the payment.
        const auto pick = Json::parse(body.value("extra", std::string("{}")), nullptr, false);
        if (payType == kPayerMax || payType == kVv) {
          order.record["extra"] =
              Json{{"redirectUrl", "https://pay.corp.test/checkout/" + std::to_string(id)}}.dump();
        } else if (payType == kPingXX && pick.is_object() &&
                   pick.value("Channel", "") == "wx_pub_qr") {
          order.record["extra"] =
              Json{{"charge_essentials",
                    {{"credential",
                      {{"wx_pub_qr", "weixin://wxpay/bizpayurl?pr=" + std::to_string(id)}}}}}}
                  .dump();
        } else if (payType == kAppleIap) {
          // The in-app store measures its purchase window by the order's creation time.
          std::string created = order.record["created_at"].get<std::string>();
          // Drops the six characters +00:00 and writes Z, which names the same offset.
          created = created.substr(0, created.size() - 6) + "Z";
          order.record["extra"] = Json{{"CreatedAt", created}}.dump();
        } else if (body.contains("extra") && body["extra"].is_string()) {
          // Any other order gets the buyer's own text back, including one of kPingXX that asked
          // for another channel.
          order.record["extra"] = body["extra"];
        }
        auto& stored = state->orders[id] = std::move(order);
        state->Save();
        return OrderReply(&stored);
      });

  gateway.Handle("POST", "/v1/Pay/QueryOrder", [state](const GatewayRequest& request) {
    const auto body = Json::parse(request.body, nullptr, false);
    const auto id =
        body.is_object() && body.contains("order_id") ? IdOf(body["order_id"]) : std::nullopt;
    if (!id) return GatewayReply::Error(400, 1, "invalid input");
    std::lock_guard lock(state->mutex);
    const auto found = state->orders.find(*id);
    return OrderReply(found == state->orders.end() ? nullptr : &found->second);
  });

  gateway.Handle("POST", "/v1/Pay/Claim", [state](const GatewayRequest& request) {
    const auto body = Json::parse(request.body, nullptr, false);
    const auto id =
        body.is_object() && body.contains("order_id") ? IdOf(body["order_id"]) : std::nullopt;
    if (!id) return GatewayReply::Error(400, 1, "invalid input");
    std::lock_guard lock(state->mutex);
    const auto found = state->orders.find(*id);
    if (found == state->orders.end()) return GatewayReply::Error(400, 2, "order not found");
    auto& order = found->second;
    switch (order.Status()) {
      case kClaimed:
        return GatewayReply::Json(
            Json{{"error", 20003},
                 {"msg", "order already claimed"},
                 {"errordetails",
                  {{"third_party_order_id", order.record.value("third_party_order_id", "")}}}}
                .dump(),
            400);
      case kPaid:
        Claim(order, "WEB-" + std::to_string(*id));
        break;
      case kPlaced:
        // A store or channel order is claimed on the app's word that the store took the
        // payment; a web order waits until its page reports the payment.
        if (order.payType != kPingXX && order.payType != kPayerMax && order.payType != kVv) {
          // A store receipt names the store's own order id.
          const auto receipt =
              Json::parse(body.value("claim_extra", std::string()), nullptr, false);
          // An orderId in the receipt is used as it is. Otherwise the id is made from the order's
          // own, with GPA. in front for pay way 6 and CH. for the others that get here; an absent
          // claim_extra parses as a discarded value and takes this second path.
          const std::string storeId =
              receipt.is_object() && receipt.contains("orderId") && receipt["orderId"].is_string()
                  ? receipt["orderId"].get<std::string>()
                  : (order.payType == 6 ? "GPA." : "CH.") + std::to_string(*id);
          Claim(order, storeId);
        }
        break;
      // New and expired orders stay as they are, like a placed web order, so a success reply does
      // not mean claimed: the caller has to read the status in the record.
      default:
        break;
    }
    state->Save();
    return OrderReply(&order);
  });

  gateway.Handle("POST", "/v1/Pay/ListOrder", [state](const GatewayRequest& request) {
    std::lock_guard lock(state->mutex);
    return GatewayReply::Json(
        Json{{"orders", state->List(state->PlayerKey(request.BearerToken()), std::nullopt)}}
            .dump());
  });
  gateway.Handle("POST", "/v1/Pay/ListUnshippedOrders", [state](const GatewayRequest& request) {
    std::lock_guard lock(state->mutex);
    return GatewayReply::Json(
        Json{{"orders", state->List(state->PlayerKey(request.BearerToken()), kPaid)}}.dump());
  });
  gateway.Handle("POST", "/v1/Pay/ClaimUnshippedOrders", [state](const GatewayRequest& request) {
    std::lock_guard lock(state->mutex);
    Json claimed = Json::array();
    const auto player = state->PlayerKey(request.BearerToken());
    for (auto& [id, order] : state->orders) {
      if (order.player != player || order.Status() != kPaid) continue;
      Claim(order, "WEB-" + std::to_string(id));
      // Copied after Claim, so the reply shows the claimed status and the store id.
      claimed.push_back(order.record);
    }
    // One write for the whole batch. The lock is held throughout, so two calls at once cannot
    // claim the same order.
    state->Save();
    return GatewayReply::Json(Json{{"orders", claimed}}.dump());
  });

  // The payment pages of the web pay ways report here that the player has paid:
  // {"order_id": ...} moves a placed order to paid; "expire": true to expired instead.
  gateway.Handle("POST", "/sandbox/Pay/Complete", [state](const GatewayRequest& request) {
    const auto body = Json::parse(request.body, nullptr, false);
    const auto id =
        body.is_object() && body.contains("order_id") ? IdOf(body["order_id"]) : std::nullopt;
    if (!id) return GatewayReply::Error(400, 1, "invalid input");
    std::lock_guard lock(state->mutex);
    const auto found = state->orders.find(*id);
    if (found == state->orders.end()) return GatewayReply::Error(400, 2, "order not found");
    // Only a placed order moves, so a repeated or late report changes nothing and gets the current
    // record. Without expire in the body the order becomes paid.
    if (found->second.Status() == kPlaced) {
      found->second.record["status"] = body.value("expire", false) ? kExpired : kPaid;
      state->Save();
    }
    return OrderReply(&found->second);
  });
}

}  // namespace qm::sandbox
