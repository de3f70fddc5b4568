#pragma once

// The state and steps behind `Payment`, shared with the work that outlives a call: replies,
// retries and pay results hold the core, never the `Payment` object. Main thread, except the
// list decision, which a lock guards.

#include <atomic>
#include <mutex>
#include <optional>

#include "payments/payment.h"
#include "platform/base/event.h"
#include "sdk_foundation/agent/base_pay_agent.h"
#include "sdk_foundation/agent/sdk_callback.h"
#include "service_core/core/sdk_cache.h"

namespace Quillmarsh::Services::Accounts::Features {

// Whether any `Payment` of the process finished a product list: while set, purchases skip the
// install step.
struct PaymentReadiness {
  std::atomic<bool> isReady{false};
};

class PaymentCore : public std::enable_shared_from_this<PaymentCore> {
 public:
  using Agent = ZaraDuz::Agent::BasePayAgent;
  using MetaResult = ZaraDuz::Agent::IResult<std::vector<ZaraDuz::Agent::MetaProductInfo>>;
  using Self = std::shared_ptr<PaymentCore>;
  using PaidOrder = std::pair<Order, ZaraDuz::Agent::ParamPay>;

  std::shared_ptr<PayV1::PayClient> Client;
  Payment::PaymentState State;
  std::function<void(const Order&)> OnPurchaseResolved;

  // The list decision.
  std::mutex lockObject;
  std::optional<Payment::ListSkuOutcome> skuCache;
  qm::DateTime lastCacheTime{};
  std::optional<qm::Observable<Payment::ListSkuOutcome>> waitObservable;

  // The product-information loop of the latest install step: its generation, its outcome (which
  // a superseded step's waiters also take) and the last answer it read.
  std::uint64_t metaLoopGeneration = 0;
  std::optional<qm::TaskCompletionSource<bool>> metaLoopOutcome;
  MetaResult lastMetaInfo{};

  qm::Subscription loginSubscription;
  qm::Subscription queryOrderSubscription;
  bool queryOrderInstalled = false;

  static bool IsReady();
  static void SetReady();

  // ---- Shared steps.
  // The hub's pay agent of the distribution's default pay kind; throws "PayAgent not found".
  static Agent& GetPayAgent();
  static std::shared_ptr<Core::Libs::SdkCache> Cache();
  Order UpsertOrderInCache(const Order& order);
  std::vector<Order> CachedOrders(const std::string& tag) const;
  void SaveOrders(const std::string& tag, const std::vector<Order>& orders);

  // ---- Catalogue and purchase.
  static qm::Task<Payment::ListSkuOutcome> ListSkuInitPayment(Self self);
  static qm::Task<Payment::ListSkuOutcome> ListSkuRun(Self self);
  static qm::Task<bool> InstallSkuListForNativeClient(Self self,
                                                      std::optional<Payment::ListSkuOutcome> list);
  static qm::Task<void> RunMetaLoop(Self self, std::uint64_t generation,
                                    qm::TaskCompletionSource<bool> outcome);
  Payment::ListSkuOutcome ApplyStorePrices(Payment::ListSkuOutcome list) const;
  static qm::Task<Payment::PurchaseOutcome> PurchaseFlow(Self self, qm::Guid skuId, int quantity,
                                                         bool ready);
  static qm::Task<Payment::PurchaseOutcome> CreateOrder(Self self, qm::Guid skuId, int quantity,
                                                        std::optional<std::string> extra);
  // The pay result of the new order; an error result, or the order with its pay record.
  static qm::Task<Core::Result<PaidOrder, Failure<PurchaseErrorKind>>> NativePay(Self self,
                                                                                 Order order);
  static qm::Task<Payment::PurchaseOutcome> ClaimWithRetries(Self self, Order order,
                                                             std::optional<std::string> extra);
  static qm::Task<Payment::ClaimOrderOutcome> ClaimOrderTask(Self self, Order order,
                                                             std::optional<std::string> extra);
  static qm::Task<Payment::QueryOrderOutcome> QueryOrderTask(Self self, std::int64_t orderId);
  static qm::Task<bool> OnQueryOrder(std::weak_ptr<PaymentCore> weak, std::int64_t orderId);
  void ShowOverlay() const;
  void HideOverlay() const;

  // ---- Orders and recovery.
  void ConfirmOrder(const Order& order);
  static qm::Task<Payment::ListOrderOutcome> ListOrderTask(Self self,
                                                           std::vector<std::int64_t> noted);
  static qm::Task<std::vector<Payment::LegacyOrder>> HistoryTask(Self self, std::int64_t userId,
                                                                 Agent* payAgent);
  static qm::Task<Payment::RestoreOrdersOutcome> RestoreTask(
      Self self, qm::Task<std::vector<Payment::LegacyOrder>> history,
      qm::Task<Payment::ListOrderOutcome> listed);
  static qm::Task<std::vector<Order>> StorePatch(Self self,
                                                 std::vector<Payment::LegacyOrder> natives,
                                                 std::vector<Order> server);
  Payment::RestoreOrdersResult FilterOrders(std::vector<Payment::ClientOrder> clientOrders,
                                            std::vector<Payment::LegacyOrder> legacyOrders);
  static qm::Task<Payment::ListUnclaimedOrderOutcome> ListUnclaimedTask(Self self);
  static qm::Task<Payment::ClaimUnShippedOrdersOutcome> ClaimUnShippedTask(Self self);
};

}  // namespace Quillmarsh::Services::Accounts::Features
