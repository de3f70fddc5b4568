#pragma once

// The records that pass between the pay flow and the pay agents: a product's pay way
// (`SkuPayType`), the pre-payment input and answer, product requests and store product data, the
// cached order, the generic result record and the aggregator's extras. They live outside
// `BasePayAgent` so that the configuration and the callbacks can use them without the agent
// classes; `BasePayAgent` names them as its own. Plain values, one thread at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "platform/text/enum_names.h"
#include "platform/text/guid.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/config/consume_type.h"

namespace ZaraDuz::Agent {

namespace json = qm::json;

// There is no value 0.
enum class SkuPayType : std::int32_t {
  PingXX = 1,
  HuluXia = 2,
  Steam = 3,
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
QM_ENUM_NAMES(SkuPayType, PingXX, HuluXia, Steam, _4399, ShangYou, GooglePlay, AppleIAP, BiliBili,
              _233, XiaoMi, MoMoYu, HeZi4399, UC, _7723, ByteDance, KuaiShou, BaiDu, PayerMax, Vv,
              MuMu, HuaWei)

enum class PayWayOptionType : std::int32_t { Select = 0, Cancel = 1 };
QM_ENUM_NAMES(PayWayOptionType, Select, Cancel)

struct PrePayExtraInfo {
  std::string ProductId;
  qm::Guid SkuId;
};

// A pay agent's extra settings, read from JSON: the key is the field name, pay types are numbers.
struct PayAgentExtra {
  std::vector<SkuPayType> supportedPayTypes;

  static constexpr auto kFields =
      json::Fields(
          json::Optional("supportedPayTypes", &PayAgentExtra::supportedPayTypes).ByNumber())
          .Named("ZaraDuz.Agent.PayAgentExtra");
};

struct ProductRequestInfo {
  std::string id;  // the store product id
  ConsumeType consumeType = ConsumeType::Consumable;
  qm::Guid skuId;
  Agent::SkuPayType SkuPayType = Agent::SkuPayType::GooglePlay;
  std::string PropId;
};

struct PrePayResult {
  std::optional<std::string> Extra;
  Agent::PayWayOptionType PayWayOptionType = Agent::PayWayOptionType::Select;
};

struct MetaProductInfo {
  std::string id;
  std::string price;
  std::string isoCurrencyCode;
  std::string localizedPrice;
};

struct CacheOrderInfo {
  std::optional<std::string> ProductId;
  std::optional<std::string> ThirdPartyOrderId;
  std::optional<std::string> PurchaseToken;
  std::optional<std::string> OrderId;
  qm::DateTimeOffset Created_at;
  std::optional<std::string> Extra;

  static constexpr auto kFields =
      json::Fields(json::Optional("ProductId", &CacheOrderInfo::ProductId),
                   json::Optional("ThirdPartyOrderId", &CacheOrderInfo::ThirdPartyOrderId),
                   json::Optional("PurchaseToken", &CacheOrderInfo::PurchaseToken),
                   json::Optional("OrderId", &CacheOrderInfo::OrderId),
                   json::Optional("Created_at", &CacheOrderInfo::Created_at),
                   json::Optional("Extra", &CacheOrderInfo::Extra))
          .Named("ZaraDuz.Agent.CacheOrderInfo");
};

// The pay agents' result record (not the service core's `Result`).
template <class T>
struct IResult {
  bool isOk = false;
  std::string extra;
  std::optional<T> Data;
};

struct PingppExtra {
  std::optional<std::string> Channel;
  std::optional<std::string> ClientIp;

  static constexpr auto kFields = json::Fields(json::Optional("Channel", &PingppExtra::Channel),
                                               json::Optional("ClientIp", &PingppExtra::ClientIp))
                                      .Named("ZaraDuz.Agent.PingppExtra");
};

struct PurchaseFailDetail {
  std::optional<std::string> Reason;
  std::int32_t ErrorCode = 0;

  static constexpr auto kFields =
      json::Fields(json::Optional("Reason", &PurchaseFailDetail::Reason),
                   json::Optional("ErrorCode", &PurchaseFailDetail::ErrorCode))
          .Named("ZaraDuz.Agent.PurchaseFailDetail");
};

}  // namespace ZaraDuz::Agent
