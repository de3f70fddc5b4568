#pragma once

// The pay agent that buys through the in-app purchase store layer (written for Apple's store):
// each purchase carries the order's id as UUID text for its application user name, a product
// cannot be bought again within 200 s of its last started purchase (measured between order
// creation times, kept in the file "productstate"), every processed purchase is answered pending
// and confirmed at the store only after the server's claim, and the history is read from the
// app receipt and the keychain's order cache. The keychain's order records and order cache are
// read entry by entry: one that does not read is logged, left out and kept; a document that does
// not read as a whole is kept under "<service>.damaged". No Java side.
//
// Main thread: the payment feature calls it there; the store layer answers there.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payments/agents/iap_store_port.h"
#include "platform/json/fields.h"
#include "platform/json/value.h"
#include "platform/text/guid.h"
#include "sdk_foundation/agent/base_pay_agent.h"

namespace ZaraDuz::Agent {

enum class AppleStoreProductType : std::int32_t {
  NonConsumable = 0,
  Consumable = 1,
  NonRenewingSubscription = 2,
  AutoRenewingSubscription = 3,
};

struct OrderRecordItem {
  std::string OrderId;  // the order's UUID text
  std::string TransActionId;
  qm::DateTimeOffset DateTimeOffset;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("OrderId", &OrderRecordItem::OrderId),
                       qm::json::Optional("TransActionId", &OrderRecordItem::TransActionId),
                       qm::json::Optional("DateTimeOffset", &OrderRecordItem::DateTimeOffset))
          .Named("ZaraDuz.Agent.OrderRecordItem");
};

struct AppleOrderRecordList {
  std::map<std::string, std::map<std::string, OrderRecordItem>> DataDictionary;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("DataDictionary", &AppleOrderRecordList::DataDictionary))
          .Named("ZaraDuz.Agent.AppleOrderRecordList");
};

class NuvraIAPAgent : public BasePayAgent, public ISdkRestore {
 public:
  static constexpr const char* SERVER_NAME = "NuvraIAPOrderRecord";
  static constexpr const char* SERVER_NAME_QUILLMARSH_ORDER = "QuillmarshOrderRecord";
  static constexpr std::int32_t _expireTime = 200000;

  void Init() override;
  void callPay(const std::string& orderId, const std::string& productId,
               const std::string& productName, int price, const std::string& extra) override;
  void callConfirmPaySuccess(const std::string& orderId) override;
  qm::Task<PrePayResult> callPrePayInfo(PrePayExtraInfo extra) override;
  std::optional<ParamPay> ConvertArgToPurchaseInfo(const std::string& arg) override;
  qm::Task<std::vector<ParamPay>> callGetHistoryOrders(std::string extra) override;
  void recvInitProductInfos(const std::string& arg) override;
  using BasePayAgent::callRequestProductInfo;
  void callRequestProductInfo(const std::vector<ProductRequestInfo>& requestInfos) override;
  qm::Task<IResult<std::vector<MetaProductInfo>>> callGetMetaProductsInfo() override;
  void callSaveOrder2KeyChain(const std::vector<CacheOrderInfo>& orders) override;
  void callRestoreAllUnConsumeProducts(const std::string& extra) override;
  void callRestoreOrder(const ParamPay& paramPay) override {}

  // The store layer's callbacks.
  void OnInitialized();
  void OnInitializeFailed(Iap::InitializationFailureReason reason);
  Iap::PurchaseProcessingResult ProcessPurchase(const Iap::Product& product);
  void OnPurchaseFailed(const Iap::Product& product, Iap::PurchaseFailureReason reason);

  void Purchase(const std::string& uuid, const Config::ProductInfoIAP& productInfo,
                const std::string& extra);
  std::string GetAppReceipt() const;
  void RefreshReceipt();
  bool IsiOSVersionLessThan13() const { return false; }
  void toLog(const std::string& msg) const;
  void RemoveOrderFromPendingKeychain(const std::string& thirdId);
  // The cached orders that read; none when the keychain holds no order cache.
  std::optional<std::vector<ParamPay>> GetQuillmarshOrder();

  // The order id as UUID text (little-endian bytes, then zeros, read mixed-endian) and back.
  static std::string StringToUUID(const std::string& number);
  static std::string UUIDToString(const std::string& uuid);

  static bool Inited();
  const std::map<std::string, qm::DateTimeOffset>& PendingProducts() const {
    return pendingProductList;
  }

 private:
  class Listener;
  bool AvailableProductToPurchase(const std::string& id, const qm::DateTimeOffset& at) const;
  void SaveProductStateToCache(const std::string& id, const qm::DateTimeOffset& at);
  void RemoveProductStateFromCache(const std::string& id);
  void WriteProductState();
  // The keychain service's JSON object; none when empty, or when it does not read as an object
  // (logged, and moved to the first free "<service>.damaged").
  std::optional<qm::json::Value> KeychainDocument(const char* service) const;
  // The cached order that an entry of "QuillmarshOrderRecord" holds; none (logged) when it does
  // not read.
  static std::optional<qm::json::Value> CachedOrderOf(const std::string& key,
                                                      const qm::json::Value& value);
  // The records that read; none when the service holds no object.
  std::optional<AppleOrderRecordList> GetOrderRecord() const;
  void SaveOrderItem(const std::string& productId, const OrderRecordItem& item);
  void RemoveOrderItemByThirdOrderId(const std::string& id);
  std::optional<Iap::Receipt> ReceiptFrom(const std::string& base64) const;
  static std::optional<Iap::ReceiptRecord> RecordOf(const std::optional<Iap::Receipt>& receipt,
                                                    const std::string& productId);
  std::string GetOrderId(const AppleOrderRecordList& records, const std::string& productId,
                         const qm::DateTimeOffset& storeTime) const;
  // The order id of an unlinked store purchase, found through the order records; `road` names
  // the caller in the log line of an unreadable order record.
  std::optional<std::string> LookUpOrderId(const std::string& productId,
                                           const std::string& pendingTransactionId,
                                           std::string& transactionId, const char* road) const;
  void RestorePurchases();
  void BuildHistory(const std::string& receiptText);
  static std::string TransactionExtra(const std::optional<std::string>& transactionId);

  std::optional<qm::TaskCompletionSource<std::vector<ParamPay>>> recvHistoryOrderTask;
  std::vector<ParamPay> resultOrderList;
  bool _initFail = false;
  std::map<std::string, qm::DateTimeOffset> pendingProductList;
  std::string PRODUCT_STATE_CACHE_PATH;
  std::map<std::string, Iap::Product> _pendingProductsCache;
  std::shared_ptr<Listener> listener_;
};

}  // namespace ZaraDuz::Agent
