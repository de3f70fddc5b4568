#pragma once

// The payment feature that the game module makes and owns: the product list with store prices
// (`ListSku`), the purchase behind the purchase gate, the claim of paid orders with retries, the
// device's order cache, order listing and recovery against the store's purchase history, and the
// answer to a pay agent that asks whether an order is paid.
//
// Every purchase ends in one outcome: a result (Ok with the claimed order, or an error kind) or,
// where the claim cannot decide, an error of the stream (`QueryOrderRetryError` after 15
// attempts, an out-of-range status for a canceled or refunded order). A paid order is cached
// before every claim attempt and after every reply, so a stopped app finds it again through
// `RestoreOrders` or `ListOrder`.
//
// One purchase at a time: the pay result is the first that any agent raises, so a purchase
// started while another (of any `Payment`) is on its way to its pay result is refused at once
// with `PaymentModuleNotReady` ("another purchase is waiting for its pay result"), before the
// gate, any order or the store. The way is free again when that pay result arrives or the
// purchase ends before one; a purchase whose caller has left holds it until its result comes.
//
// A purchase and a restore act for the account session of the call (`PaymentAccountsLink`'s
// `Session`): when it has ended (a logout, or another login) before the order is made, or before
// a restore claims the store's purchases or answers, nothing more is done and the stream ends
// with `qm::OwnerEndedError`. An order already made goes on to its pay result and claim.
//
// Main thread: call everything there; results arrive there. Service replies come back from pool
// threads and are continued on the main thread. The object may be destroyed while work runs:
// the work keeps what it needs, and its handlers reach nobody afterwards.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "payments/clients/pay_client.h"
#include "payments/clients/payment_error_kinds.h"
#include "platform/async/observable.h"
#include "platform/async/owner_scope.h"
#include "platform/async/task.h"
#include "platform/json/fields.h"
#include "platform/text/guid.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/agent/param_pay.h"
#include "service_core/core/failure.h"
#include "service_core/core/result.h"

namespace Quillmarsh::Services::Accounts::Features {

namespace PayV1 = ::Quillmarsh::Payment::V1;
using PayV1::Order;
using PayV1::OrderStatus;
using PayV1::SKU;

// The item configuration that the service carries as text in a SKU's `Item_config` and an
// order's `Payload`.
struct GenericItemConfig {
  std::optional<std::string> ProductId;
  std::optional<std::string> PropId;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("productId", &GenericItemConfig::ProductId),
                       qm::json::Optional("propId", &GenericItemConfig::PropId))
          .Named("Quillmarsh.Services.Accounts.Features.GenericItemConfig");
};

// Asks for another claim attempt inside a purchase; ends the purchase's stream when the
// attempts run out. Its message is the kind's name.
class QueryOrderRetryError : public std::runtime_error {
 public:
  explicit QueryOrderRetryError(QueryOrderRetryConditionKind kind);
  QueryOrderRetryConditionKind Kind;
};

template <class TE>
using Failure = Core::Failure<TE>;

class PaymentCore;

class Payment {
  std::shared_ptr<PaymentCore> core_;

 public:
  // One entry of the store's purchase history, as the pay agent reports it.
  struct LegacyOrder {
    std::optional<std::string> ProductId;
    std::optional<std::string> ThirdPartyOrderId;
    std::optional<std::string> PurchaseToken;  // empty when the store has none
    std::optional<std::string> OrderId;        // the server order id; empty when none
    qm::DateTimeOffset Created_at{};
    std::optional<std::string> Extra;
  };
  struct ClientOrder {
    PayV1::Order Order;
    // Claimed by another device or session since this one last cached it.
    bool Received = false;
  };
  struct RestoreOrdersResult {
    std::vector<ClientOrder> Orders;
    std::vector<LegacyOrder> LegacyOrders;
  };
  struct PaymentState {
    bool DisableLoadingScreen = false;
    std::map<std::int64_t, std::vector<LegacyOrder>> LegacyOrdersCache;
  };

  using ListSkuOutcome = Core::Result<std::vector<SKU>, Failure<ListSkuErrorKind>>;
  using PurchaseOutcome = Core::Result<Order, Failure<PurchaseErrorKind>>;
  using ClaimOrderOutcome = Core::Result<Order, Failure<ClaimOrderErrorKind>>;
  // The reply's order, absent when the reply carries none.
  using QueryOrderOutcome = Core::Result<std::optional<Order>, Failure<QueryOrderErrorKind>>;
  using RestoreOrdersOutcome = Core::Result<RestoreOrdersResult, Failure<ListOrderErrorKind>>;
  using ListOrderOutcome = Core::Result<std::vector<ClientOrder>, Failure<ListOrderErrorKind>>;
  using ListUnclaimedOrderOutcome = Core::Result<std::vector<Order>, Failure<ListOrderErrorKind>>;
  using ClaimUnShippedOrdersOutcome =
      Core::Result<std::vector<Order>, Failure<ClaimOrderErrorKind>>;

  static constexpr const char* CacheTag = "Orders";
  static constexpr const char* CacheTagLegacy = "LegacyOrders";

  // On the shared HTTP client of the service core; the accounts link must be filled first.
  Payment(std::shared_ptr<qm::http::HttpClient> httpClient, bool disableLoadingScreen);
  ~Payment();
  Payment(const Payment&) = delete;
  Payment& operator=(const Payment&) = delete;

  // The product list with store prices: shared while a request runs, cached for 10 s after a
  // success, at most 3 uncached requests a second.
  qm::Observable<ListSkuOutcome> ListSku(bool forceRefresh);
  // The purchase behind the purchase gate; `price` (hundredths) is only for the gate.
  qm::Observable<PurchaseOutcome> Purchase(qm::Guid skuId, int quantity, double price);
  qm::Observable<PurchaseOutcome> Purchase(qm::Guid skuId, int quantity);
  // One claim; the store confirmation goes out with every reply.
  qm::Observable<ClaimOrderOutcome> ClaimOrder(Order order, std::optional<std::string> extra);
  // Starts at the call.
  qm::Observable<QueryOrderOutcome> QueryOrder(std::int64_t orderId);

  // Orders and recovery. These start their requests at the call.
  qm::Observable<RestoreOrdersOutcome> RestoreOrders();
  qm::Observable<ListOrderOutcome> ListOrder();
  qm::Observable<ListUnclaimedOrderOutcome> ListUnclaimedOrder();
  qm::Task<ClaimUnShippedOrdersOutcome> ClaimUnShippedOrders();
  // After the game granted a claimed order: drops it, and every cached order older than 15 days.
  void ConfirmOrder(const Order& order);

  const std::shared_ptr<PayV1::PayClient>& Client() const;
  PaymentState& State();

  // Called once for every purchase that ends with a claimed order, before its result.
  std::function<void(const Order&)>& OnPurchaseResolved;

 private:
  static qm::Observable<ListSkuOutcome> ListSkuShared(const std::shared_ptr<PaymentCore>& core,
                                                      bool forceRefresh);
  static qm::Observable<PurchaseOutcome> PurchaseOn(const std::shared_ptr<PaymentCore>& core,
                                                    qm::Guid skuId, int quantity,
                                                    std::optional<qm::OwnerTicket> session);
};

}  // namespace Quillmarsh::Services::Accounts::Features
