/*
 * Lists, claims and restores orders by joining three sources: the server's list, the store's
 * purchase history and the device's order cache. A restore runs the server listing and the history
 * read side by side, lets the store patch confirm, consume or claim purchases, then filters what
 * is handed to the game. Service failures become error results, while an ended session ends a
 * restore's stream instead. The coroutines hold the core by shared pointer and switch to the main
 * thread after service and store replies, because the cache and the state are used there.
 */
#include <algorithm>
#include <chrono>

#include "payments/clients/payment_accounts_link.h"
#include "payments/payment.h"
#include "payments/payment_core.h"
#include "platform/async/delay.h"
#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "service_core/core/api_exception.h"

namespace Quillmarsh::Services::Accounts::Features {

namespace Agents = ZaraDuz::Agent;
using ApiError = Core::Errors::ApiException<Core::Errors::ErrorResponse>;
using ZaraDuz::Config::UniversalSdkType;

namespace {

// Bounds the wait for the store's history, so a silent store delays a restore but does not block
// it: the restore then goes on with an empty history.
constexpr auto kHistoryLimit = std::chrono::seconds(40);
constexpr int kPruneDays = 15;

// A pay record without a time gets the default `DateTimeOffset`, so `Created_at` alone does not
// prove that the store reported one.
Payment::LegacyOrder ToLegacyOrder(const Agents::ParamPay& pay) {
  return {.ProductId = pay.productId,
          .ThirdPartyOrderId = pay.channelOrderId,
          .PurchaseToken = pay.purchaseToken,
          .OrderId = pay.orderId,
          .Created_at = pay.dateTimeOffset.value_or(qm::DateTimeOffset{}),
          .Extra = pay.extra};
}

// Absent and empty text count as the same here, since a history entry may show a missing id or
// token either way.
bool Empty(const std::optional<std::string>& text) {
  return !text || text->empty();
}

// A stable sort that allocates its own index list (the library's buffered form is deprecated).
template <class T, class Before>
void StableSort(std::vector<T>& items, Before before) {
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // Sorts indexes, not items, so the original positions stay available to the comparison. With
  // keys 5, 7, 5 and the larger key first, the indexes end as 1, 0, 2.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (before(items[a], items[b])) return true;
    if (before(items[b], items[a])) return false;
    // Equal items fall back to their old position. This is what makes the unstable `std::sort`
    // give a stable result.
    return a < b;
  });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const auto i : order)
    sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

// The line by which a recovered order's end can be followed in the log.
void LogRecovered(std::int64_t orderId, const Payment::ClaimOrderOutcome& outcome) {
  // An Ok outcome alone is not enough: the reply may carry an order in another status, which is
  // logged as not claimed yet.
  if (outcome.IsOk() && outcome.Data().Status == OrderStatus::Claimed) {
    qm::Log::Info("Payment: unfinished order " + std::to_string(orderId) +
                  " recovered and claimed");
  } else {
    qm::Log::Warning("Payment: unfinished order " + std::to_string(orderId) + " not claimed yet: " +
                     (outcome.IsOk() ? std::string(qm::EnumName(outcome.Data().Status))
                                     : outcome.Error().ToString()));
  }
}

void SortNewestFirst(std::vector<Payment::ClientOrder>& orders) {
  StableSort(orders,
             [](const auto& a, const auto& b) { return a.Order.Created_at > b.Order.Created_at; });
}

}  // namespace

void PaymentCore::ConfirmOrder(const Order& order) {
  // An order in any other status leaves the cache untouched, so an unfinished order can still be
  // found after a restart.
  if (order.Status != OrderStatus::Claimed) return;
  const auto oldest = qm::DateTimeOffset::Now().AddDays(-kPruneDays);
  auto orders = CachedOrders();
  // A damaged entry whose age cannot be read stays, unless it is this order's.
  std::erase_if(orders.entries, [&](const auto& each) {
    return CachedOrderId(each) == order.Id || (each.item && each.item->Created_at < oldest);
  });
  SaveOrders(orders);
}

// `noted` holds the order ids cached before the request. It must be read that early, because the
// claims made here write to the cache and would make their orders look already known.
qm::Task<Payment::ListOrderOutcome> PaymentCore::ListOrderTask(Self self,
                                                               std::vector<std::int64_t> noted) {
  // The exception is carried out of the handler because C++ does not allow `co_await` inside a
  // `catch` block, and the switch to the main thread must come before the answer.
  std::exception_ptr failure;
  try {
    auto reply = co_await self->Client->ListOrderAsync({});
    co_await qm::SwitchToMainThread();
    // Claims of the paid orders go out together.
    std::vector<qm::Task<Payment::ClaimOrderOutcome>> claims;
    std::vector<std::size_t> claimed;
    for (std::size_t i = 0; i < reply.Orders.size(); ++i) {
      if (reply.Orders[i].Status != OrderStatus::Paid) continue;
      qm::Log::Info("Payment: unfinished paid order " + std::to_string(reply.Orders[i].Id) +
                    " found, claiming it");
      claims.push_back(ClaimOrderTask(self, reply.Orders[i], ""));
      // Remembers which reply position each claim belongs to, as `claims` has no entries for
      // orders that were not Paid.
      claimed.push_back(i);
    }
    const auto outcomes = co_await qm::WhenAll(std::move(claims));
    co_await qm::SwitchToMainThread();
    std::vector<Payment::ClientOrder> list;
    for (std::size_t i = 0; i < reply.Orders.size(); ++i) {
      const Order& listed = reply.Orders[i];
      Payment::ClientOrder entry{.Order = listed, .Received = false};
      if (listed.Status == OrderStatus::Paid) {
        // Turns the reply position back into a claim position. With statuses Paid, Claimed, Paid,
        // `claimed` is 0, 2, so the order at position 2 takes `outcomes[1]`.
        const auto at = std::find(claimed.begin(), claimed.end(), i) - claimed.begin();
        const auto& outcome = outcomes[static_cast<std::size_t>(at)];
        // A failed claim does not fail the listing: the order stays in the list as the server
        // reported it, and a later listing that still shows it as Paid tries again.
        if (outcome.IsOk()) entry.Order = self->UpsertOrderInCache(outcome.Data());
        LogRecovered(listed.Id, outcome);
      } else if (listed.Status == OrderStatus::Claimed) {
        // Claimed at the server but not in this device's cache at the call means that it was
        // claimed elsewhere. Orders claimed just above keep `Received` false.
        entry.Received = std::find(noted.begin(), noted.end(), listed.Id) == noted.end();
      }
      list.push_back(std::move(entry));
    }
    co_return Payment::ListOrderOutcome::Ok(std::move(list));
  } catch (...) {
    failure = std::current_exception();
  }
  co_await qm::SwitchToMainThread();
  co_return Payment::ListOrderOutcome::Err(
      {.Error = ListOrderErrorKind::UnknownError, .Exception = failure});
}

qm::Task<std::vector<Payment::LegacyOrder>> PaymentCore::HistoryTask(Self self, std::int64_t userId,
                                                                     Agent* payAgent) {
  std::vector<Payment::LegacyOrder> history;
  bool read = false;
  try {
    const auto answer = co_await qm::WithTimeout(
        payAgent->callGetHistoryOrders(std::to_string(userId)), kHistoryLimit);
    for (const auto& pay : answer)
      history.push_back(ToLegacyOrder(pay));
    // Set only after the whole answer is copied. An empty answer counts as read too, so it is
    // cached and the store is not asked again for this user while that entry exists.
    read = true;
  } catch (const qm::TimeoutError&) {
    qm::Log::Info("[中台] 获取原生订单信息超时！");
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "RestoreOrders: history");
  }
  co_await qm::SwitchToMainThread();
  // Only a history that was read is kept: after a failure or a time-out the next restore asks the
  // store again, or store purchases that still wait for their claim would stay unseen.
  if (!read) co_return history;
  // Of two overlapping restores, the later one takes what the first stored.
  auto [entry, added] = self->State.LegacyOrdersCache.emplace(userId, history);
  // `emplace` leaves an existing entry alone, so the stored history is returned, which may differ
  // from the local `history`.
  co_return entry->second;
}

qm::Task<Payment::RestoreOrdersOutcome> PaymentCore::RestoreTask(
    Self self, qm::Task<std::vector<Payment::LegacyOrder>> historyTask,
    qm::Task<Payment::ListOrderOutcome> listedTask, std::optional<qm::OwnerTicket> session) {
  // Both tasks were started by the caller, so awaiting them in turn costs about as long as the
  // slower one, not the sum.
  auto history = co_await historyTask;
  auto listed = co_await listedTask;
  co_await qm::SwitchToMainThread();
  // The orders are the asking player's: none is claimed for, or handed to, a player who came later.
  if (session) session->Check("a restore's orders");
  if (!listed.IsOk()) co_return Payment::RestoreOrdersOutcome::Err(listed.Error());

  auto clientOrders = listed.Data();
  SortNewestFirst(clientOrders);
  // Ids are compared as text, so "9" comes before "10". Entries without an id come last, and equal
  // ones keep the store's order.
  StableSort(history, [](const auto& a, const auto& b) {
    return a.OrderId.value_or("") > b.OrderId.value_or("");
  });

  // Only purchases with a token go to the store patch. `history` stays whole, because the final
  // filter also looks at entries without one.
  std::vector<Payment::LegacyOrder> natives;
  std::copy_if(history.begin(), history.end(), std::back_inserter(natives),
               [](const auto& entry) { return !Empty(entry.PurchaseToken); });
  if (natives.empty()) {
    co_return Payment::RestoreOrdersOutcome::Ok(self->FilterOrders(clientOrders, history));
  }
  std::vector<Order> server;
  for (const auto& each : clientOrders)
    server.push_back(each.Order);
  // Receives its own lists, since it removes entries from `natives` while `clientOrders` and
  // `history` are still needed below.
  const auto claimed = co_await StorePatch(self, std::move(natives), std::move(server));
  co_await qm::SwitchToMainThread();
  // Checked again because the session may have ended while the claims ran. Their results are
  // already cached; only the answer is withheld.
  if (session) session->Check("a restore's claimed orders");
  if (claimed.empty()) {
    co_return Payment::RestoreOrdersOutcome::Ok(self->FilterOrders(clientOrders, history));
  }
  // The listed version of each claimed order is removed first, or the order would appear twice,
  // once as Placed and once as claimed. Appending is fine because the filter sorts again.
  for (const auto& order : claimed) {
    std::erase_if(clientOrders, [&](const auto& each) { return each.Order.Id == order.Id; });
  }
  for (const auto& order : claimed)
    clientOrders.push_back({.Order = order, .Received = false});
  co_return Payment::RestoreOrdersOutcome::Ok(self->FilterOrders(clientOrders, history));
}

// Works through the purchases in three passes and returns only the orders whose claim succeeded
// here. The order of the passes matters, as the second one shrinks the list that the third one
// searches.
qm::Task<std::vector<Order>> PaymentCore::StorePatch(Self self,
                                                     std::vector<Payment::LegacyOrder> natives,
                                                     std::vector<Order> server) {
  qm::Log::Info("RestoreOrders: IAPOrdersPatch.BatchClaimOrders");
  auto& agent = GetPayAgent();

  // Confirm what the server has delivered, and keep what it does not know about.
  std::vector<Agents::CacheOrderInfo> keep;
  // With server orders 7 (Claimed) and 8 (Placed), a purchase for "7" is confirmed, one for "8" is
  // left for the claim pass, one for "9" is confirmed and kept in the key chain, and one without
  // an order id is only logged.
  for (const auto& native : natives) {
    const auto found = std::find_if(server.begin(), server.end(), [&](const Order& order) {
      return native.OrderId && std::to_string(order.Id) == *native.OrderId;
    });
    if (found != server.end()) {
      if (found->Status == OrderStatus::Claimed) {
        qm::Log::Info("Payment: unfinished order " + std::to_string(found->Id) +
                      " was claimed, its store purchase is confirmed now");
        agent.callConfirmPaySuccess(native.ThirdPartyOrderId.value_or(""));
      }
    } else if (!Empty(native.OrderId)) {
      agent.callConfirmPaySuccess(native.ThirdPartyOrderId.value_or(""));
      keep.push_back({.ProductId = native.ProductId,
                      .ThirdPartyOrderId = native.ThirdPartyOrderId,
                      .PurchaseToken = native.PurchaseToken,
                      .OrderId = native.OrderId,
                      .Created_at = native.Created_at,
                      .Extra = native.Extra});
    } else {
      qm::Log::Info("RestoreOrders: store purchase " + native.ThirdPartyOrderId.value_or("") +
                    " has no order");
    }
  }
  if (!keep.empty()) agent.callSaveOrder2KeyChain(keep);

  // Consume the store purchases of delivered orders.
  std::vector<std::string> consumed;
  for (const auto& order : server) {
    const auto found = std::find_if(natives.begin(), natives.end(), [&](const auto& native) {
      return native.ThirdPartyOrderId == order.Third_party_order_id;
    });
    // Only a Claimed order gives up its store purchase. Purchases of other orders stay in
    // `natives`, where the claim pass looks for them.
    if (found != natives.end() && order.Status == OrderStatus::Claimed) {
      agent.callConsumeChannelOrder(found->ThirdPartyOrderId.value_or(""));
      consumed.push_back(found->ThirdPartyOrderId.value_or(""));
    }
  }
  std::erase_if(natives, [&](const auto& native) {
    return std::find(consumed.begin(), consumed.end(), native.ThirdPartyOrderId.value_or("")) !=
           consumed.end();
  });

  // Claim the placed orders that the store has paid.
  std::vector<qm::Task<Payment::ClaimOrderOutcome>> claims;
  // Filled in step with `claims`, so `outcomes[i]` belongs to the order id `claiming[i]`.
  std::vector<std::int64_t> claiming;
  for (const auto& order : server) {
    // Paid orders are passed over because `ListOrderTask` has already tried to claim them; a
    // Placed order needs the store's purchase as a sign that it was paid.
    if (order.Status != OrderStatus::Placed) continue;
    const auto found = std::find_if(natives.begin(), natives.end(), [&](const auto& native) {
      return native.OrderId == std::to_string(order.Id) && !Empty(native.PurchaseToken);
    });
    if (found != natives.end()) {
      qm::Log::Info("Payment: unfinished order " + std::to_string(order.Id) +
                    " paid at the store found, claiming it");
      claims.push_back(ClaimOrderTask(self, order, found->Extra));
      claiming.push_back(order.Id);
    }
  }
  const auto outcomes = co_await qm::WhenAll(std::move(claims));
  co_await qm::SwitchToMainThread();
  std::vector<Order> claimed;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    LogRecovered(claiming[i], outcomes[i]);
    // A failed claim is logged but not returned, so `RestoreTask` keeps showing that order as it
    // was listed.
    if (outcomes[i].IsOk()) claimed.push_back(self->UpsertOrderInCache(outcomes[i].Data()));
  }
  co_return claimed;
}

// Decides which store purchases the game gets to see as legacy orders. The client orders are only
// sorted, never filtered.
Payment::RestoreOrdersResult PaymentCore::FilterOrders(
    std::vector<Payment::ClientOrder> clientOrders, std::vector<Payment::LegacyOrder> history) {
  SortNewestFirst(clientOrders);
  // Without an agent configuration the kind is Unknown, which is not in the filtered group below,
  // so the history passes through unchanged.
  const auto kind = GetPayAgent().agentConfig() ? GetPayAgent().agentConfig()->universalType
                                                : UniversalSdkType::Unknown;
  const auto knownStoreId = [&](const std::optional<std::string>& id) {
    return std::any_of(clientOrders.begin(), clientOrders.end(), [&](const auto& each) {
      return each.Order.Third_party_order_id && id && *each.Order.Third_party_order_id == *id;
    });
  };
  const bool filtered = kind == UniversalSdkType::Apple || kind == UniversalSdkType::ShangYou ||
                        kind == UniversalSdkType::GooglePlay ||
                        kind == UniversalSdkType::GlobalAggregation;
  if (!filtered) return {std::move(clientOrders), std::move(history)};

  std::vector<Payment::LegacyOrder> kept;
  // An entry is kept only when it has no order id and no client order carries its store id. One
  // with an order id but an unknown store id is logged and dropped; one with a known store id is
  // dropped silently.
  for (const auto& entry : history) {
    if (!knownStoreId(entry.ThirdPartyOrderId) && Empty(entry.OrderId)) {
      kept.push_back(entry);
    } else if (!Empty(entry.OrderId) && !knownStoreId(entry.ThirdPartyOrderId)) {
      qm::Log::Info("RestoreOrders: store purchase " + entry.ThirdPartyOrderId.value_or("") +
                    " is a new order of another account and was filtered out");
    }
  }
  // Remembers store ids once they were matched to an order. If "A1" matches in this restore and a
  // later server list no longer has that order, the stored "A1" still keeps the purchase from
  // showing up as a legacy order.
  if (kind != UniversalSdkType::ShangYou) {
    const auto cache = Cache();
    auto stored = cache ? CachedList<std::string>::Read(*cache, Payment::CacheTagLegacy)
                        : CachedList<std::string>{};
    // A working copy for lookups, extended together with `stored` so that an id repeated in the
    // history is added once. Without a cache it serves this call only.
    auto bound = stored.Items();
    for (const auto& entry : history) {
      if (!Empty(entry.OrderId) || !knownStoreId(entry.ThirdPartyOrderId)) continue;
      const auto& id = entry.ThirdPartyOrderId.value_or("");
      if (std::find(bound.begin(), bound.end(), id) == bound.end()) {
        bound.push_back(id);
        stored.Add(id);
      }
    }
    if (cache) stored.Save(*cache, Payment::CacheTagLegacy);
    // Runs after the loop above, so it covers ids stored by earlier restores as well as those just
    // added.
    std::erase_if(kept, [&](const auto& entry) {
      return std::find(bound.begin(), bound.end(), entry.ThirdPartyOrderId.value_or("")) !=
             bound.end();
    });
  }
  return {std::move(clientOrders), std::move(kept)};
}

qm::Task<Payment::ListUnclaimedOrderOutcome> PaymentCore::ListUnclaimedTask(Self self) {
  std::exception_ptr failure;
  try {
    auto reply = co_await self->Client->ListUnshippedOrdersAsync();
    co_await qm::SwitchToMainThread();
    // Cached before the list is moved into the result, which leaves `reply.Orders` unusable. The
    // caller gets the reply's own versions, not the cache's.
    for (const auto& order : reply.Orders)
      self->UpsertOrderInCache(order);
    co_return Payment::ListUnclaimedOrderOutcome::Ok(std::move(reply.Orders));
  } catch (...) {
    failure = std::current_exception();
  }
  co_await qm::SwitchToMainThread();
  co_return Payment::ListUnclaimedOrderOutcome::Err(
      {.Error = ListOrderErrorKind::UnknownError, .Exception = failure});
}

// One request claims the orders at the server, unlike the listing and the restore, which send a
// claim for each order.
qm::Task<Payment::ClaimUnShippedOrdersOutcome> PaymentCore::ClaimUnShippedTask(Self self) {
  std::exception_ptr failure;
  try {
    auto reply = co_await self->Client->ClaimUnshippedOrdersAsync();
    co_await qm::SwitchToMainThread();
    for (const auto& order : reply.Orders)
      self->UpsertOrderInCache(order);
    co_return Payment::ClaimUnShippedOrdersOutcome::Ok(std::move(reply.Orders));
  } catch (...) {
    failure = std::current_exception();
  }
  co_await qm::SwitchToMainThread();
  auto kind = ClaimOrderErrorKind::UnknownError;
  // Rethrown only to read its type. Service error 1 becomes `InvalidArguments` and 3 becomes
  // `OrderAlreadyClaimed`; any other code or exception leaves the kind at `UnknownError`.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError& e) {
    if (e.Result().Error == 1) kind = ClaimOrderErrorKind::InvalidArguments;
    if (e.Result().Error == 3) kind = ClaimOrderErrorKind::OrderAlreadyClaimed;
  } catch (...) {
  }
  // The two recognized kinds reach the caller through the result alone; only unexpected failures
  // are also logged.
  if (kind == ClaimOrderErrorKind::UnknownError) {
    qm::Log::Exception(failure, "ClaimUnShippedOrders");
  }
  co_return Payment::ClaimUnShippedOrdersOutcome::Err({.Error = kind, .Exception = failure});
}

// ---- Payment's order operations.

qm::Observable<Payment::RestoreOrdersOutcome> Payment::RestoreOrders() {
  auto& hub = Agents::AgentHub::Instance();
  auto* first = hub.Pay();  // throws when the hub has no pay agent
  auto& link = PaymentAccountsLink::Current();
  // Taken before any request starts, so that a logout or another login during the restore is
  // noticed by the checks in `RestoreTask`.
  const auto session = link.CurrentSession();
  // Becomes 0 when the link has no user callback or nobody is signed in, and the history is then
  // cached under key 0.
  const std::int64_t userId = link.SignedInUserId ? link.SignedInUserId().value_or(0) : 0;
  qm::Task<std::vector<LegacyOrder>> history;
  if (const auto cached = core_->State.LegacyOrdersCache.find(userId);
      cached != core_->State.LegacyOrdersCache.end()) {
    history = qm::Task<std::vector<LegacyOrder>>::FromResult(cached->second);
  } else {
    history = PaymentCore::HistoryTask(core_, userId, first);
  }
  // Starts while the history is still being read. The cached ids are evaluated first, so they show
  // the cache as it was before this restore claims anything.
  auto listed = PaymentCore::ListOrderTask(core_, core_->CachedOrderIds());
  return qm::Observables::FromTask(
      PaymentCore::RestoreTask(core_, std::move(history), std::move(listed), session));
}

qm::Observable<Payment::ListOrderOutcome> Payment::ListOrder() {
  return qm::Observables::FromTask(PaymentCore::ListOrderTask(core_, core_->CachedOrderIds()));
}

qm::Observable<Payment::ListUnclaimedOrderOutcome> Payment::ListUnclaimedOrder() {
  return qm::Observables::FromTask(PaymentCore::ListUnclaimedTask(core_));
}

qm::Task<Payment::ClaimUnShippedOrdersOutcome> Payment::ClaimUnShippedOrders() {
  return PaymentCore::ClaimUnShippedTask(core_);
}

void Payment::ConfirmOrder(const Order& order) {
  core_->ConfirmOrder(order);
}

}  // namespace Quillmarsh::Services::Accounts::Features
