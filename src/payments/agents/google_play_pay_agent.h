#pragma once

// The pay agent of Google Play distributions: forwards payments to the Java billing agent, turns
// its answers into pay and restore events, fills the product catalogue with the store's prices,
// collects the unconsumed purchases that the Java side restores, and keeps store orders that
// wait for delivery in the enciphered file "OCahce.txt" until their store purchase is confirmed.
//
// Main thread: the payment feature calls it there and the Java answers arrive there as engine
// messages. Every pending request (prices, restore) ends: a newer request replaces an older one
// with the same outcome, and a failure of the store completes it as failed. A restore also ends
// as failed when a message of it does not read (not an array of objects, an end marker whose
// count is not a number) or when its orders have not all come within 40 s, as long as the
// payment feature waits for them; the next restore then asks the store again.

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/handle.h"
#include "platform/json/entries.h"
#include "platform/json/fields.h"
#include "platform/text/decimal.h"
#include "sdk_foundation/agent/android_agents.h"
#include "sdk_foundation/agent/base_pay_agent.h"

namespace ZaraDuz::Agent {

// The orders of "OCahce.txt".
struct OrderCaches {
  std::vector<CacheOrderInfo> orderList;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("orderList", &OrderCaches::orderList))
          .Named("ZaraDuz.Agent.OrderCaches");
};

class GooglePlayPayAgent : public AndroidPayAgent, public ISdkRestore {
 public:
  using MetaList = IResult<std::vector<MetaProductInfo>>;

  struct GoogleSkuMeta {
    std::optional<std::string> localizedPriceString;
    std::optional<std::string> localizedTitle;
    std::optional<std::string> isoCurrencyCode;
    std::optional<std::string> localizedDescription;
    qm::Decimal localizedPrice;

    static constexpr auto kFields =
        qm::json::Fields(
            qm::json::Optional("localizedPriceString", &GoogleSkuMeta::localizedPriceString),
            qm::json::Optional("localizedTitle", &GoogleSkuMeta::localizedTitle),
            qm::json::Optional("isoCurrencyCode", &GoogleSkuMeta::isoCurrencyCode),
            qm::json::Optional("localizedDescription", &GoogleSkuMeta::localizedDescription),
            qm::json::Optional("localizedPrice", &GoogleSkuMeta::localizedPrice))
            .Named("ZaraDuz.Agent.GooglePlayPayAgent.GoogleSkuMeta");
  };
  // One product as the Java agent sends it; `isFinish` marks the element that ends the list.
  struct GoogleSkuInfo {
    std::optional<std::string> id;
    std::optional<std::string> skuType;
    std::optional<GoogleSkuMeta> metadata;
    bool availableToPurchase = false;
    std::optional<std::string> transactionID;
    std::optional<std::string> receipt;
    bool isFinish = false;

    // Throws `DecimalOverflowError` when the price in cents does not fit.
    Config::ProductInfoIAP ToProductInfoIAP() const;

    static constexpr auto kFields =
        qm::json::Fields(
            qm::json::Optional("id", &GoogleSkuInfo::id),
            qm::json::Optional("skuType", &GoogleSkuInfo::skuType),
            qm::json::Optional("metadata", &GoogleSkuInfo::metadata),
            qm::json::Optional("availableToPurchase", &GoogleSkuInfo::availableToPurchase),
            qm::json::Optional("transactionID", &GoogleSkuInfo::transactionID),
            qm::json::Optional("receipt", &GoogleSkuInfo::receipt),
            qm::json::Optional("isFinish", &GoogleSkuInfo::isFinish))
            .Named("ZaraDuz.Agent.GooglePlayPayAgent.GoogleSkuInfo");
  };

  static constexpr const char* kOrderCacheFile = "OCahce.txt";
  static constexpr const char* kNoNewProduct = "no new product to request";

  // The key text of "OCahce.txt" (the settings' `orderCacheKey`).
  static std::string secretKey();

  void callConfirmPaySuccess(const std::string& thirdPartyOrderId) override;
  void recvPaySuccess(const std::string& arg) override;
  std::optional<ParamPay> ConvertArgToPurchaseInfo(const std::string& arg) override;
  qm::Task<std::vector<ParamPay>> callGetHistoryOrders(std::string extra) override;
  void recvHistoryOrders(const std::string& orderList) override;
  void recvProductInfoSuccess(const std::string& arg) override;
  void recvProductInfoFail(const std::string& arg) override;
  qm::Task<MetaList> callGetMetaProductsInfo() override;
  void callSaveOrder2KeyChain(const std::vector<CacheOrderInfo>& orders) override;
  void callConsumeChannelOrder(const std::string& thirdOrderId) override;

  void callRestoreAllUnConsumeProducts(const std::string& extra) override;
  void callRestoreOrder(const ParamPay& paramPay) override {}

  void callSetMorvelUserId(const std::string& userId);
  void callSetMorvelPlayerId(const std::string& playerId);
  // Billing is not ready: a pending price request fails.
  void recvSdkNotInit(const std::string& args);

  // The orders waiting for delivery that read; none for a missing or unreadable file. An order of
  // the file that does not read is logged, left out and kept in the file; a file that does not
  // read as a whole is set aside ("OCahce.txt.damaged") for the next save to start a new one.
  std::optional<OrderCaches> LoadOrderCaches();
  void SaveOrderCache(const OrderCaches& cache);
  void RemoveOrderFromPendingKeychain(const std::string& thirdId);

  const std::string& GameConfigPath() const { return GameConfigPath_; }

 private:
  bool callHasFetchProductFinish() const;
  bool callHasFetchPurchaseFinish() const;
  void callSetHasFetchPurchaseFinish(bool value);
  // The catalogue's entries of the requested products, in request order.
  std::vector<MetaProductInfo> CataloguePrices(bool withLocalizedPrice) const;
  // Completes the pending price request, if any.
  static void CompleteMetaRequest(MetaList result);
  std::string OrderCachePath();
  using OrderEntries = qm::json::ArrayEntries<CacheOrderInfo>;
  std::optional<OrderEntries> LoadOrderEntries();
  void SaveOrderEntries(const OrderEntries& entries);

  static constexpr auto kRestoreLimit = std::chrono::seconds(40);
  static qm::Task<void> EndRestoreAfterLimit(qm::engine::Handle<GooglePlayPayAgent> self,
                                             std::uint64_t run);
  void EndRestoreAsFailed(const std::string& reason);

  std::optional<qm::TaskCompletionSource<std::vector<ParamPay>>> recvHistoryOrderTask;
  std::uint64_t restoreRun_ = 0;  // the restore that a time limit belongs to
  std::vector<ParamPay> resultOrderList;
  std::int32_t needWaitPurchaseCount = std::numeric_limits<std::int32_t>::max();
  std::int32_t currentWait = 0;
  std::string GameConfigPath_;
};

}  // namespace ZaraDuz::Agent
