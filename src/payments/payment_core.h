#pragma once

// The state and steps behind `Payment`, shared with the work that outlives a call: replies,
// retries and pay results hold the core, never the `Payment` object. Main thread, except the
// list decision, which a lock guards.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "payments/cached_list.h"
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

// The one purchase of the runtime that is on its way to a pay result, from its start until that
// result arrives or it ends before one. The pay-result handler takes the first result that any
// agent raises, so a purchase started meanwhile is refused rather than take the other one's
// result. Main thread.
class PurchaseSlot {
 public:
  // Held by the purchase; releasing it (or dropping it) frees the slot. It reaches the slot
  // weakly, so it may outlive the runtime.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(std::weak_ptr<std::uint64_t> holder, std::uint64_t id)
        : holder_(std::move(holder)), id_(id) {}
    Ticket(Ticket&& other) noexcept
        : holder_(std::move(other.holder_)), id_(std::exchange(other.id_, 0)) {}
    Ticket& operator=(Ticket&& other) noexcept {
      if (this != &other) {
        Release();
        holder_ = std::move(other.holder_);
        id_ = std::exchange(other.id_, 0);
      }
      return *this;
    }
    ~Ticket() { Release(); }
    void Release();

   private:
    std::weak_ptr<std::uint64_t> holder_;
    std::uint64_t id_ = 0;
  };

  static PurchaseSlot& Current();
  bool Busy() const { return *holder_ != 0; }
  // None while another purchase holds the slot.
  std::optional<Ticket> TryTake();

 private:
  std::shared_ptr<std::uint64_t> holder_ = std::make_shared<std::uint64_t>(0);
  std::uint64_t lastId_ = 0;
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
  // Which run `waitObservable` is; a run clears it only while it is still the current one.
  std::uint64_t waitRun = 0;
  void EndWait(std::uint64_t run);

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
  // The order cache under "Orders", entry by entry; empty without a cache.
  using OrderList = CachedList<Order>;
  OrderList CachedOrders() const;
  void SaveOrders(const OrderList& orders);
  // The order an entry is for, also for a damaged entry whose id still reads.
  static std::optional<std::int64_t> CachedOrderId(const OrderList::Entry& entry);
  std::vector<std::int64_t> CachedOrderIds() const;

  // ---- Catalogue and purchase.
  static qm::Task<Payment::ListSkuOutcome> ListSkuInitPayment(Self self);
  static qm::Task<Payment::ListSkuOutcome> ListSkuRun(Self self, std::uint64_t run);
  static qm::Task<bool> InstallSkuListForNativeClient(Self self,
                                                      std::optional<Payment::ListSkuOutcome> list);
  static qm::Task<void> RunMetaLoop(Self self, std::uint64_t generation,
                                    qm::TaskCompletionSource<bool> outcome);
  Payment::ListSkuOutcome ApplyStorePrices(Payment::ListSkuOutcome list) const;
  // `ticket` holds the purchase slot until the pay result arrives. The order is made only while
  // `session` (the accounts' session of the call, when they tie replies to one) lasts; after it
  // has ended the purchase ends with `qm::OwnerEndedError` before any order or payment.
  static qm::Task<Payment::PurchaseOutcome> PurchaseFlow(Self self, qm::Guid skuId, int quantity,
                                                         bool ready, PurchaseSlot::Ticket ticket,
                                                         std::optional<qm::OwnerTicket> session);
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
  // The store's purchases are claimed, and the outcome given, only while `session` lasts.
  static qm::Task<Payment::RestoreOrdersOutcome> RestoreTask(
      Self self, qm::Task<std::vector<Payment::LegacyOrder>> history,
      qm::Task<Payment::ListOrderOutcome> listed, std::optional<qm::OwnerTicket> session);
  static qm::Task<std::vector<Order>> StorePatch(Self self,
                                                 std::vector<Payment::LegacyOrder> natives,
                                                 std::vector<Order> server);
  Payment::RestoreOrdersResult FilterOrders(std::vector<Payment::ClientOrder> clientOrders,
                                            std::vector<Payment::LegacyOrder> legacyOrders);
  static qm::Task<Payment::ListUnclaimedOrderOutcome> ListUnclaimedTask(Self self);
  static qm::Task<Payment::ClaimUnShippedOrdersOutcome> ClaimUnShippedTask(Self self);
};

}  // namespace Quillmarsh::Services::Accounts::Features
