/*
 * Ties plain structs to JSON through constexpr `kFields` tables: an entry binds a key to a member,
 * says how strictly the key is treated and, where needed, how the value is written. A change to a
 * member therefore usually needs a change to its table entry. `SKU` and `Order` are the shared
 * building blocks that the replies nest, while the requests hold only simple values. Enumerations
 * have text names through `QM_ENUM_NAMES`, but the tables mark enum fields `ByNumber`, so JSON
 * carries the numbers.
 */
#pragma once

// The payment service's records: products (`SKU`), orders (`Order`) and the request and reply of
// each operation, with the service's enumerations. Keys are snake_case. The field tables hold
// wherever a record meets JSON: the payment client (whose settings write 64-bit integers as
// strings) and the device's order caches (plain numbers) alike. Plain values; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "platform/text/guid.h"
#include "platform/time/date_time.h"

namespace Quillmarsh::Payment::V1 {

namespace json = qm::json;

// Orders kept in the device's caches hold these numbers too, so renumbering a member would change
// the meaning of orders already stored: a cached 3 has to stay `Claimed`.
enum class OrderStatus : std::int32_t {
  New = 0,
  Placed = 1,
  Paid = 2,
  Claimed = 3,
  Expired = 4,
  Canceled = 5,
  Refunded = 6,
};
// Written by hand beside the enumeration, so a new member has to be added in both places.
QM_ENUM_NAMES(OrderStatus, New, Placed, Paid, Claimed, Expired, Canceled, Refunded)

enum class SKUType : std::int32_t { OneTime = 0, Consumable = 1, Subscription = 2 };
QM_ENUM_NAMES(SKUType, OneTime, Consumable, Subscription)

// The service's pay ways. No member is 0, which a missing "pay_type" leaves.
enum class PayType : std::int32_t {
  PingXX = 1,
  HuluXia = 2,
  Steam = 3,
  // A C++ name cannot start with a digit, hence the underscore here and on `_233` and `_7723`.
  _4399 = 4,
  ShangYou = 5,
  GooglePlay = 6,
  AppleIAP = 7,
  BiliBili = 8,
  _233 = 9,
  XiaoMi = 10,
  MoMoYu = 11,
  HeZi4399 = 12,
  UC = 13,
  _7723 = 14,
  ByteDance = 15,
  KuaiShou = 16,
  BaiDu = 17,
  PayerMax = 18,
  Vv = 19,
  MuMu = 20,
  HuaWei = 21,
};
QM_ENUM_NAMES(PayType, PingXX, HuluXia, Steam, _4399, ShangYou, GooglePlay, AppleIAP, BiliBili,
              _233, XiaoMi, MoMoYu, HeZi4399, UC, _7723, ByteDance, KuaiShou, BaiDu, PayerMax, Vv,
              MuMu, HuaWei)

// Codes of the service's error bodies, beside the common ones.
enum class PaymentErrorCodes : std::int32_t {
  OrderClosed = 20001,
  OrderNotClaimable = 20002,
  OrderAlreadyClaimed = 20003,
  PurchaseNeedLogin = 20004,
};
QM_ENUM_NAMES(PaymentErrorCodes, OrderClosed, OrderNotClaimable, OrderAlreadyClaimed,
              PurchaseNeedLogin)

struct SKU {
  qm::Guid Id{};
  SKUType Type = SKUType::OneTime;
  std::string Name;
  std::string Desc;
  std::int32_t Price = 0;
  std::string Loc_price;
  // JSON text of {"productId", "propId"}.
  std::optional<std::string> Item_config;
  // Starts at 0 rather than at a member, so a product without the key is not mistaken for one with
  // a listed way. A switch over it needs a path for values outside the list.
  PayType Pay_type{};

  // `NotNull` lets "pay_type" be absent but not null, unlike the `Required` keys. `OmitNull`
  // leaves "item_config" out when the optional is empty, rather than writing null.
  static constexpr auto kFields =
      json::Fields(json::Required("id", &SKU::Id), json::Required("type", &SKU::Type).ByNumber(),
                   json::Required("name", &SKU::Name), json::Required("desc", &SKU::Desc),
                   json::Required("price", &SKU::Price),
                   json::Required("loc_price", &SKU::Loc_price),
                   json::Optional("item_config", &SKU::Item_config).OmitNull(),
                   json::NotNull("pay_type", &SKU::Pay_type).ByNumber())
          .Named("Quillmarsh.Payment.V1.SKU");
};

// Used by the list, purchase, query and claim replies as well as by the caches, so making a key
// stricter here can also make older cached orders unreadable.
struct Order {
  // Must not pass through a double on its way: 9007199254740993 (2^53 + 1) would come back as
  // 9007199254740992, the id of another order.
  std::int64_t Id = 0;
  qm::DateTimeOffset Created_at{};
  qm::Guid Sku_id{};
  std::optional<std::string> Sku_name;
  // An order without "sku_type" keeps this default and then looks the same as a real one-time
  // order; likewise a missing "sku_id" leaves the empty id.
  SKUType Sku_type = SKUType::OneTime;
  std::int64_t Player_id = 0;
  std::string Currency;
  std::int32_t Charged = 0;
  OrderStatus Status = OrderStatus::New;
  std::optional<std::string> Extra;
  // JSON text of {"productId", "propId"}.
  std::optional<std::string> Payload;
  // The channel's or store's own order id.
  std::optional<std::string> Third_party_order_id;

  static constexpr auto kFields =
      json::Fields(
          json::Required("id", &Order::Id), json::Required("created_at", &Order::Created_at),
          json::NotNull("sku_id", &Order::Sku_id),
          json::Optional("sku_name", &Order::Sku_name).OmitNull(),
          json::NotNull("sku_type", &Order::Sku_type).ByNumber(),
          json::Required("player_id", &Order::Player_id),
          json::Required("currency", &Order::Currency), json::Required("charged", &Order::Charged),
          json::Required("status", &Order::Status).ByNumber(),
          json::Optional("extra", &Order::Extra).OmitNull(),
          json::Optional("payload", &Order::Payload).OmitNull(),
          json::Optional("third_party_order_id", &Order::Third_party_order_id).OmitNull())
          .Named("Quillmarsh.Payment.V1.Order");
};

// An empty table still writes an object, so the body is "{}", unlike the unshipped-order calls,
// which send no body at all.
struct ListSKURequest {
  static constexpr auto kFields = json::Fields().Named("Quillmarsh.Payment.V1.ListSKURequest");
};

struct ListSKUReply {
  std::vector<SKU> Skus;

  static constexpr auto kFields = json::Fields(json::Required("skus", &ListSKUReply::Skus))
                                      .Named("Quillmarsh.Payment.V1.ListSKUReply");
};

struct ListOrderRequest {
  static constexpr auto kFields = json::Fields().Named("Quillmarsh.Payment.V1.ListOrderRequest");
};

// Reply of all three order listings, the claiming one included.
struct ListOrderReply {
  std::vector<Order> Orders;

  static constexpr auto kFields = json::Fields(json::Required("orders", &ListOrderReply::Orders))
                                      .Named("Quillmarsh.Payment.V1.ListOrderReply");
};

struct PurchaseRequest {
  qm::Guid Sku_id{};
  // The key is required and the default is 0, so the caller has to set the quantity itself.
  std::int32_t Qty = 0;
  std::optional<std::string> Extra;

  static constexpr auto kFields =
      json::Fields(json::Required("sku_id", &PurchaseRequest::Sku_id),
                   json::Required("qty", &PurchaseRequest::Qty),
                   json::Optional("extra", &PurchaseRequest::Extra).OmitNull())
          .Named("Quillmarsh.Payment.V1.PurchaseRequest");
};

struct PurchaseReply {
  // The type is qualified because the member has the same name: inside the struct, a plain `Order`
  // would clash with it. A reply without an order leaves this empty, so check it before use.
  std::optional<Payment::V1::Order> Order;

  static constexpr auto kFields =
      json::Fields(json::Optional("order", &PurchaseReply::Order).OmitNull())
          .Named("Quillmarsh.Payment.V1.PurchaseReply");
};

struct QueryOrderRequest {
  std::int64_t Order_id = 0;

  // `AsString` belongs to the field, so the id is quoted whatever the writer's settings are: 42
  // goes out as "42".
  static constexpr auto kFields =
      json::Fields(json::Required("order_id", &QueryOrderRequest::Order_id).AsString())
          .Named("Quillmarsh.Payment.V1.QueryOrderRequest");
};

struct QueryOrderReply {
  std::optional<Payment::V1::Order> Order;

  static constexpr auto kFields =
      json::Fields(json::Optional("order", &QueryOrderReply::Order).OmitNull())
          .Named("Quillmarsh.Payment.V1.QueryOrderReply");
};

struct ClaimRequest {
  std::int64_t Order_id = 0;
  // Null leaves the key out; "" sends it.
  std::optional<std::string> Claim_extra;

  static constexpr auto kFields =
      json::Fields(json::Required("order_id", &ClaimRequest::Order_id).AsString(),
                   json::Optional("claim_extra", &ClaimRequest::Claim_extra).OmitNull())
          .Named("Quillmarsh.Payment.V1.ClaimRequest");
};

struct ClaimReply {
  std::optional<Payment::V1::Order> Order;

  static constexpr auto kFields =
      json::Fields(json::Optional("order", &ClaimReply::Order).OmitNull())
          .Named("Quillmarsh.Payment.V1.ClaimReply");
};

}  // namespace Quillmarsh::Payment::V1
