/*
 * Drives `Payment` and `Prop` against scripted counterparts and checks what they return, cache,
 * log and send. The gateway plays the server through replies the tests override, and
 * `ScriptedPayAgent` plays the store: it hands out a set purchase history and logs what is asked
 * of it. A test sets the cache, the server's list and the store history first, then starts a call
 * and pumps frames until its stream ends. The cache, the gateway and the agent's log last for the
 * whole test, so later steps build on earlier ones. The last test leaves the fixture out and posts
 * to the sandbox gateway itself.
 */
#include <fstream>

#include "payment_fixture.h"
#include "payments/prop.h"
#include "platform/async/owner_scope.h"
#include "sandbox/gateway/account_store.h"
#include "scripted_pay_agent.h"
#include "support/service_fixture.h"

namespace payments_test {
namespace {

// Goes unescaped into the distro JSON as `payAgentConfigs`, so it must be a complete JSON array.
// "GooglePlay" has to match the pay type given to `PayDistro`, and "GooglePlayPay" the Java agent
// the fixture puts on the phone by default.
constexpr const char* kScriptedPay = R"([{"universalType": "GooglePlay",
    "nuvraAgent": "SteamPayAgent", "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}])";

// Without a `storeId` the order has no third-party id, and `Wire` then leaves that key out of the
// reply altogether.
Order Made(std::int64_t id, OrderStatus status, qm::DateTimeOffset created,
           std::optional<std::string> storeId = std::nullopt) {
  Order order;
  order.Id = id;
  order.Status = status;
  order.Created_at = created;
  order.Currency = "USD";
  order.Third_party_order_id = std::move(storeId);
  return order;
}

// Builds the server's JSON for an order by hand. The id is a quoted string and the status a bare
// number. Nothing is escaped, so store ids must not contain quotes or backslashes. The player and
// the charged amount are fixed, as the tests do not look at them.
std::string Wire(const Order& order) {
  std::string text = R"({"id": ")" + std::to_string(order.Id) + R"(", "created_at": ")" +
                     order.Created_at.ToIsoString() +
                     R"(", "player_id": "1", "currency": "USD", "charged": 100, "status": )" +
                     std::to_string(static_cast<int>(order.Status));
  if (order.Third_party_order_id) {
    text += R"(, "third_party_order_id": ")" + *order.Third_party_order_id + "\"";
  }
  return text + "}";
}

class OrdersTest : public PaymentTest {
 protected:
  // The base class has already set up the engine, the cache and the accounts link by now. The
  // scripted agent is registered before the hub starts, since starting the hub makes its agents
  // from the distro, and `payment` comes after the hub.
  OrdersTest() {
    ScriptedPayAgent::Register();
    StartHub(PayDistro("GooglePlay", kScriptedPay));
    payment = std::make_unique<Payment>(http, false);
  }
  // The reference cast throws `std::bad_cast` if the hub runs another pay agent, so a wrong distro
  // fails the test at once.
  ScriptedPayAgent& Scripted() { return dynamic_cast<ScriptedPayAgent&>(*Hub().Pay()); }
  void ServerLists(const std::vector<Order>& orders) {
    std::string body = R"({"orders": [)";
    for (std::size_t i = 0; i < orders.size(); ++i)
      body += (i ? "," : "") + Wire(orders[i]);
    body += "]}";
    // The handler runs after this function has returned, so it holds its own copy of the body. A
    // later call replaces the list for the requests that follow.
    gateway->Override("POST", "/v1/Pay/ListOrder",
                      [body](const GatewayRequest&) { return GatewayReply::Json(body); });
  }
  void ClaimAnswersClaimed() {
    gateway->Override("POST", "/v1/Pay/Claim", [](const GatewayRequest& request) {
      // Reads the id out of the raw body: in `{"order_id":"21",...` the first colon is at index
      // 11, and two further on, past the opening quote, the digits begin. At most 17 characters
      // are taken, and `stoll` stops at the first one that is no digit, giving 21. This relies on
      // `order_id` being the first key and on no space after the colon.
      const auto id = std::stoll(request.body.substr(request.body.find(':') + 2, 17));
      return GatewayReply::Json(
          R"({"order": )" +
          Wire(Made(id, OrderStatus::Claimed, qm::DateTimeOffset::UtcNow(), "GPA.c")) + "}");
    });
  }
  template <class T>
  T Await(const qm::Observable<T>& source) {
    // For streams that should deliver an item. The wait can only be an EXPECT, because the
    // function returns a value; if the stream failed or timed out without an item, `at(0)` throws
    // and the test fails there instead of reading past the end.
    auto got = Collect(source);
    EXPECT_TRUE(Until([&] { return got->Ended(); }));
    return got->items.at(0);
  }

  std::unique_ptr<Payment> payment;
  // Read once per test, so that all order ages are counted from the same instant.
  const qm::DateTimeOffset now = qm::DateTimeOffset::UtcNow();
};

TEST_F(OrdersTest, ConfirmingAClaimedOrderDropsItAndEveryOrderOlderThan15Days) {
  cache->SaveObject("Orders", std::vector<Order>{
                                  Made(1, OrderStatus::Claimed, now.AddDays(-16)),
                                  Made(2, OrderStatus::Claimed, now.AddDays(-1)),
                                  Made(3, OrderStatus::Paid, now.AddDays(-14)),
                              });
  // Confirming with a status of Paid changes nothing: even order 1, already 16 days old, stays, so
  // the clean-up by age belongs to confirming a claimed order.
  payment->ConfirmOrder(Made(2, OrderStatus::Paid, now));
  EXPECT_EQ(CachedOrders().size(), 3u);
  payment->ConfirmOrder(Made(2, OrderStatus::Claimed, now));
  const auto left = CachedOrders();
  // Order 2 goes because it was confirmed and order 1 because 16 days is over the limit; order 3,
  // at 14 days, is within it.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Id, 3);
}

// A cached list with one entry that does not read (an order whose "created_at" is null) between
// two that do.
void CacheWithDamagedEntry(Quillmarsh::Services::Core::Libs::SdkCache& cache,
                           const std::string& tag, const std::vector<Order>& orders) {
  // The bad entry is a copy of the first order, changed at the JSON level because an `Order`
  // cannot hold a null date. `orders` must not be empty, and 61 must not be among its ids.
  auto array = qm::json::ToValue(orders);
  auto damaged = qm::json::ToValue(orders.at(0));
  damaged.AsObject().Set("id", 61);
  damaged.AsObject().Set("created_at", nullptr);
  auto& entries = array.AsArray();
  // With a single order in the list this position is the end, so the damaged entry comes last and
  // not between two others.
  entries.insert(entries.begin() + 1, damaged);
  cache.SaveObject(tag, array);
}

TEST_F(OrdersTest, ADamagedEntryOfTheOrderCacheIsLeftOutAndTheOthersStand) {
  CacheWithDamagedEntry(*cache, "Orders",
                        {Made(60, OrderStatus::Claimed, now), Made(62, OrderStatus::Claimed, now)});
  // Claimed orders that this device knows, the damaged one too (its id reads), are not taken
  // for orders received elsewhere.
  ServerLists({Made(60, OrderStatus::Claimed, now), Made(61, OrderStatus::Claimed, now),
               Made(62, OrderStatus::Claimed, now), Made(63, OrderStatus::Claimed, now)});
  const auto listed = Await(payment->ListOrder());
  ASSERT_TRUE(listed.IsOk());
  std::vector<bool> received;
  for (const auto& each : listed.Data())
    received.push_back(each.Received);
  // Only 63 is new to this device. 61 counts as known although its cached entry cannot be read as
  // an order.
  EXPECT_EQ(received, (std::vector<bool>{false, false, false, true}));
  EXPECT_TRUE(runtime_.Logged("\"Orders\": entry 1 does not read"));

  // An upsert keeps the others, and the damaged entry as it was stored.
  gateway->Override("POST", "/v1/Pay/ListUnshippedOrders", [this](const GatewayRequest&) {
    return GatewayReply::Json(R"({"orders": [)" + Wire(Made(64, OrderStatus::Paid, now)) + "]}");
  });
  // The result is not needed; waiting for it makes sure the upsert has reached the cache before
  // the cache is read.
  Await(payment->ListUnclaimedOrder());
  // Read as plain JSON, since the damaged entry has to be seen just as it is stored.
  auto stored = cache->GetObject<qm::json::Value>("Orders");
  ASSERT_TRUE(stored && stored->IsArray());
  std::vector<std::string> ids;
  for (const auto& entry : stored->AsArray())
    ids.push_back(entry.Find("id")->NumberText());
  // 64 is added at the end and the rest keep their places. 63 is absent: listing an order as
  // received did not put it in this cache.
  ASSERT_EQ(ids, (std::vector<std::string>{"60", "61", "62", "64"}));
  EXPECT_TRUE(stored->AsArray()[1].Find("created_at")->IsNull());

  // Confirming the damaged entry's order removes it; confirming another keeps it.
  payment->ConfirmOrder(Made(60, OrderStatus::Claimed, now));
  EXPECT_EQ(cache->GetObject<qm::json::Value>("Orders")->AsArray().size(), 3u);
  payment->ConfirmOrder(Made(61, OrderStatus::Claimed, now));
  ids.clear();
  for (const auto& order : CachedOrders())
    ids.push_back(std::to_string(order.Id));
  EXPECT_EQ(ids, (std::vector<std::string>{"62", "64"}));
}

TEST_F(OrdersTest, ADamagedEntryOfTheReceivedOrdersOrTheBoundStoreIdsKeepsTheOthers) {
  CacheWithDamagedEntry(*cache, "", {Made(70, OrderStatus::Claimed, now)});
  Prop prop;
  auto order = Made(71, OrderStatus::Claimed, now);
  order.Payload = R"({"amount": 1})";
  // The handler drops its commit callback, so order 71 stays in the list: 70, the damaged entry
  // and 71 make three.
  prop.Receive<qm::json::Value>(order, [](const qm::json::Value&, std::function<void()>) {});
  EXPECT_EQ(cache->GetObject<qm::json::Value>("")->AsArray().size(), 3u);
  ASSERT_EQ(cache->GetObject<std::vector<qm::json::Value>>("")->at(0).Find("id")->AsInt64(), 70);

  // The second entry is an object where a store id string is expected.
  cache->SetString("LegacyOrders", R"(["GPA.1", {"x": 1}, "GPA.2"])");
  // Order 80 carries the store id of the purchase `bound`, which has no order id of its own. That
  // match is what gets GPA.3 added to the list below.
  ServerLists({Made(80, OrderStatus::Claimed, now, "GPA.3")});
  Agents::ParamPay bound;
  bound.channelOrderId = "GPA.3";
  Agents::ParamPay legacy;
  legacy.channelOrderId = "GPA.1";
  Scripted().history = {bound, legacy};
  const auto restored = Await(payment->RestoreOrders());
  ASSERT_TRUE(restored.IsOk());
  EXPECT_TRUE(restored.Data().LegacyOrders.empty());  // GPA.1 is still bound
  // The object keeps its place between the ids it stood between, and the new id goes to the end.
  EXPECT_EQ(qm::json::Write(*cache->GetObject<qm::json::Value>("LegacyOrders")),
            R"(["GPA.1",{"x":1},"GPA.2","GPA.3"])");
}

// A cached list that does not read as a whole (cut short, not a list, text after it) is kept
// under the first free "<tag>.damaged" tag before a new list is written in its place.
TEST_F(OrdersTest, ACachedListThatDoesNotReadAsAWholeIsKeptAsideNotOverwritten) {
  const auto good = qm::json::Write(qm::json::ToValue(Made(60, OrderStatus::Claimed, now)));
  // In turn: an array cut off inside its second order, an object in place of an array, a full
  // array with text behind it, and a JSON string. Three of them contain a readable order 60, which
  // must not be picked out.
  const std::vector<std::string> damaged = {
      "[" + good + R"(, {"id": 61, "crea)",
      R"({"orders": [)" + good + "]}",
      "[" + good + "] and more",
      R"("60")",
  };
  gateway->Override("POST", "/v1/Pay/ListUnshippedOrders", [this](const GatewayRequest&) {
    return GatewayReply::Json(R"({"orders": [)" + Wire(Made(64, OrderStatus::Paid, now)) + "]}");
  });
  // The copies set aside in earlier rounds stay in the cache, so each round finds one more name
  // taken: round 0 gives "Orders.damaged", round 1 "Orders.damaged-1", round 3 "Orders.damaged-3".
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(damaged[i]);
    cache->SetString("Orders", damaged[i]);
    Await(payment->ListUnclaimedOrder());
    const auto aside =
        i == 0 ? std::string("Orders.damaged") : "Orders.damaged-" + std::to_string(i);
    EXPECT_EQ(cache->GetString(aside), damaged[i]);
    EXPECT_TRUE(runtime_.Logged("cached list \"Orders\" does not read; it is kept as \"" + aside));
    const auto orders = CachedOrders();
    // The new list starts from nothing and holds just the order the server sent.
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].Id, 64);
  }
  // The other lists likewise; an empty or missing one is no damage.
  cache->SetString("LegacyOrders", R"(["GPA.1")");
  cache->SetString("", "");
  ServerLists({});
  Scripted().history = {};
  // The damaged list is set aside even though there is no purchase to bind in this restore.
  ASSERT_TRUE(Await(payment->RestoreOrders()).IsOk());
  EXPECT_EQ(cache->GetString("LegacyOrders.damaged"), R"(["GPA.1")");
  Prop prop;
  auto order = Made(71, OrderStatus::Claimed, now);
  order.Payload = R"({"amount": 1})";
  prop.Receive<qm::json::Value>(order, [](const qm::json::Value&, std::function<void()>) {});
  EXPECT_EQ(cache->GetString(".damaged"), "");
  EXPECT_EQ(cache->GetObject<qm::json::Value>("")->AsArray().size(), 1u);
}

TEST_F(OrdersTest, ListOrderClaimsPaidOrdersAndMarksOrdersClaimedElsewhere) {
  cache->SaveObject("Orders", std::vector<Order>{Made(11, OrderStatus::Claimed, now)});
  ServerLists({Made(10, OrderStatus::Paid, now), Made(11, OrderStatus::Claimed, now),
               Made(12, OrderStatus::Claimed, now), Made(13, OrderStatus::Placed, now)});
  ClaimAnswersClaimed();
  const auto listed = Await(payment->ListOrder());
  ASSERT_TRUE(listed.IsOk());
  const auto& orders = listed.Data();
  ASSERT_EQ(orders.size(), 4u);
  // Order 10 was Paid on the server's list; the listing returns the order from the claim reply in
  // its place. It is not marked as received, as this device claimed it.
  EXPECT_EQ(orders[0].Order.Status, OrderStatus::Claimed);  // its claim's order
  EXPECT_FALSE(orders[0].Received);
  EXPECT_FALSE(orders[1].Received);  // known on this device
  EXPECT_TRUE(orders[2].Received);   // claimed elsewhere
  EXPECT_FALSE(orders[3].Received);
  // One claim, for order 10. Order 13 is merely placed and is left alone.
  EXPECT_EQ(Requests("/v1/Pay/Claim"), 1u);

  gateway->Override("POST", "/v1/Pay/ListOrder",
                    [](const GatewayRequest&) { return GatewayReply::Error(500, 100, "down"); });
  EXPECT_EQ(Await(payment->ListOrder()).Error().Error, ListOrderErrorKind::UnknownError);
}

TEST_F(OrdersTest, RestoreConfirmsDeliveredStorePurchasesClaimsPaidOnesAndBindsLegacyOnes) {
  // 20: delivered (confirm, consume); 21: placed, paid at the store (claim with its extra);
  // 22: unknown to this account's list (confirm and keep); a purchase without an order that
  // matches order 23's store id is bound; one without any order stays a legacy order.
  ServerLists({Made(20, OrderStatus::Claimed, now.AddDays(-1), "GPA.20"),
               Made(21, OrderStatus::Placed, now, "GPA.21"),
               Made(23, OrderStatus::Claimed, now.AddDays(-2), "GPA.23")});
  ClaimAnswersClaimed();
  // An empty `order` or `token` leaves that field unset, as for a purchase that came without one.
  const auto native = [](const char* order, const char* store, const char* token) {
    Agents::ParamPay pay;
    if (*order) pay.orderId = order;
    pay.channelOrderId = store;
    if (*token) pay.purchaseToken = token;
    pay.extra = std::string("extra-") + store;
    return pay;
  };
  Scripted().history = {native("20", "GPA.20", "t20"), native("21", "GPA.21", "t21"),
                        native("22", "GPA.22", "t22"), native("", "GPA.23", ""),
                        native("", "GPA.99", "")};
  const auto restored = Await(payment->RestoreOrders());
  ASSERT_TRUE(restored.IsOk());
  // The sequence matters. The purchase the account's list does not know is confirmed but never
  // consumed, and GPA.20 is consumed only after its confirm and the save. The last confirm carries
  // GPA.c, the store id from the claim reply, which shows that order 21 is confirmed only once the
  // server has claimed it.
  EXPECT_EQ(Scripted().log,
            (std::vector<std::string>{"history 777", "confirm GPA.22", "confirm GPA.20", "save 1",
                                      "consume GPA.20", "confirm GPA.c"}));
  const auto claim = gateway->RequestsTo("/v1/Pay/Claim");
  ASSERT_EQ(claim.size(), 1u);
  EXPECT_EQ(claim[0].body, R"({"order_id":"21","claim_extra":"extra-GPA.21"})");
  const auto& orders = restored.Data().Orders;
  ASSERT_EQ(orders.size(), 3u);
  // Order 21 is both on the server's list and claimed during the restore, yet it may appear only
  // once.
  EXPECT_EQ(std::count_if(orders.begin(), orders.end(),
                          [](const auto& each) { return each.Order.Id == 21; }),
            1);
  const auto& legacy = restored.Data().LegacyOrders;
  ASSERT_EQ(legacy.size(), 1u);
  EXPECT_EQ(legacy[0].ThirdPartyOrderId, "GPA.99");
  // Mind the shared name: the cached "LegacyOrders" holds the store ids already bound to an order,
  // while `LegacyOrders` in the result holds purchases that are still without one. So GPA.23 is
  // here and GPA.99 is there.
  EXPECT_EQ(cache->GetObject<std::vector<std::string>>("LegacyOrders"),
            std::vector<std::string>{"GPA.23"});

  // The history is read once per user; a bound purchase stays out after the server drops it.
  ServerLists({});
  Scripted().log.clear();
  const auto again = Await(payment->RestoreOrders());
  // Kept purchases may be confirmed again, so the log need not be empty; it just must not begin
  // with a history request.
  EXPECT_TRUE(Scripted().log.empty() || Scripted().log[0].rfind("history", 0) != 0);
  for (const auto& entry : again.Data().LegacyOrders)
    EXPECT_NE(entry.ThirdPartyOrderId, "GPA.23");
}

// A restore acts for the account session of its call: when the player logs out, or another signs
// in, before the order list comes, the store's purchases are claimed for nobody, nothing is
// confirmed at the store, and the stream ends with `OwnerEndedError`.
TEST_F(OrdersTest, ARestoreWhoseSessionEndedClaimsNothingAndEnds) {
  qm::OwnerScope accounts("session");
  // The link outlives this test's `accounts`, which the lambda captures by reference, so it is
  // cleared again at the end.
  PaymentAccountsLink::Current().Session = [&] { return accounts.Current(); };
  Agents::ParamPay paid;
  paid.orderId = "21";
  paid.channelOrderId = "GPA.21";
  paid.purchaseToken = "t21";
  paid.extra = "extra-GPA.21";
  Scripted().history = {paid};
  ClaimAnswersClaimed();
  for (const bool otherLogin : {false, true}) {
    SCOPED_TRACE(otherLogin ? "login" : "logout");
    accounts.Begin();
    qm::testing::ReplyGate held;
    const auto body = R"({"orders": [)" + Wire(Made(21, OrderStatus::Placed, now, "GPA.21")) + "]}";
    // The reply waits on the gate, which keeps the restore hanging between its request and the
    // order list. The handler has its own copies of the gate's signal and the body.
    gateway->Override("POST", "/v1/Pay/ListOrder",
                      [opened = held.opened, body](const GatewayRequest&) {
                        opened.wait();
                        return GatewayReply::Json(body);
                      });
    // The gateway's request count runs on over both rounds, so the wait compares with the count
    // before this restore.
    const auto lists = Requests("/v1/Pay/ListOrder");
    auto restored = Collect(payment->RestoreOrders());
    ASSERT_TRUE(Until([&] { return Requests("/v1/Pay/ListOrder") > lists; }));
    // The session may change only once the request is known to be under way, and before the gate
    // opens; otherwise the restore would not be caught halfway. The cast gives both branches the
    // type void.
    otherLogin ? static_cast<void>(accounts.Begin()) : accounts.End();
    held.Release();
    ASSERT_TRUE(Until([&] { return restored->Ended(); }));
    ASSERT_TRUE(restored->error);
    EXPECT_THROW(std::rethrow_exception(restored->error), qm::OwnerEndedError);
    EXPECT_TRUE(restored->items.empty());
    EXPECT_EQ(Requests("/v1/Pay/Claim"), 0u);
    // The log is not cleared between the rounds, so a single line after the second one also shows
    // that the history was not asked for again.
    EXPECT_EQ(Scripted().log, (std::vector<std::string>{"history 777"}));
  }
  // The session under way restores, and claims what its store paid.
  accounts.Begin();
  // Replaces the gated handler with one that answers at once. The claim count below is still a
  // total, so 1 means that neither earlier round claimed anything.
  ServerLists({Made(21, OrderStatus::Placed, now, "GPA.21")});
  const auto restored = Await(payment->RestoreOrders());
  ASSERT_TRUE(restored.IsOk());
  EXPECT_EQ(Requests("/v1/Pay/Claim"), 1u);
  PaymentAccountsLink::Current().Session = {};
}

TEST_F(OrdersTest, TwoOverlappingRestoresBothUseTheStoredHistory) {
  ServerLists({});
  Agents::ParamPay pay;
  pay.channelOrderId = "GPA.5";
  Scripted().history = {pay};
  // Both restores start before any frame is pumped, so the second begins while the first is still
  // waiting. The server lists no orders, so GPA.5 stays unbound and each result must show it.
  auto first = Collect(payment->RestoreOrders());
  auto second = Collect(payment->RestoreOrders());
  ASSERT_TRUE(Until([&] { return first->Ended() && second->Ended(); }));
  EXPECT_EQ(first->items.at(0).Data().LegacyOrders.size(), 1u);
  EXPECT_EQ(second->items.at(0).Data().LegacyOrders.size(), 1u);
}

TEST_F(OrdersTest, AHistoryThatFailedIsAskedForAgainAtTheNextRestore) {
  ServerLists({});
  Agents::ParamPay pay;
  pay.channelOrderId = "GPA.6";
  Scripted().history = {pay};
  // A failing history does not fail the restore; it just yields no legacy orders.
  Scripted().historyFails = true;
  EXPECT_TRUE(Await(payment->RestoreOrders()).Data().LegacyOrders.empty());
  Scripted().historyFails = false;
  EXPECT_EQ(Await(payment->RestoreOrders()).Data().LegacyOrders.size(), 1u);
  // Read once, it is kept: a third restore does not ask the store.
  EXPECT_EQ(Await(payment->RestoreOrders()).Data().LegacyOrders.size(), 1u);
  // Three restores make two requests: the one that failed and the one that succeeded.
  EXPECT_EQ(std::count_if(Scripted().log.begin(), Scripted().log.end(),
                          [](const std::string& line) { return line.starts_with("history"); }),
            2);
}

TEST_F(OrdersTest, UnclaimedOrdersAreCachedAndClaimUnshippedMapsItsCodes) {
  gateway->Override("POST", "/v1/Pay/ListUnshippedOrders", [this](const GatewayRequest&) {
    return GatewayReply::Json(R"({"orders": [)" + Wire(Made(30, OrderStatus::Paid, now)) + "]}");
  });
  const auto unclaimed = Await(payment->ListUnclaimedOrder());
  ASSERT_EQ(unclaimed.Data().size(), 1u);
  EXPECT_EQ(CachedOrders().at(0).Id, 30);

  // Codes 1 and 3 have error kinds of their own; 7 is a code that ends up as the unknown error.
  for (const auto& [code, kind] : std::vector<std::pair<int, ClaimOrderErrorKind>>{
           {1, ClaimOrderErrorKind::InvalidArguments},
           {3, ClaimOrderErrorKind::OrderAlreadyClaimed},
           {7, ClaimOrderErrorKind::UnknownError}}) {
    // The handler stays installed after this round, so it takes a copy of the code.
    gateway->Override("POST", "/v1/Pay/ClaimUnshippedOrders", [code = code](const GatewayRequest&) {
      return GatewayReply::Error(400, code, "no");
    });
    // This call returns a task and not a stream, so it is pumped to its end here instead of going
    // through `Await`.
    auto task = payment->ClaimUnShippedOrders();
    ASSERT_TRUE(qm::testing::PumpUntilDone(task));
    EXPECT_EQ(task.Get().Error().Error, kind) << code;
  }
}

TEST_F(OrdersTest, QueryOrderAnswersAPayAgentOnlyForPaidOrClaimedOrders) {
  // A negative status makes the server refuse the query. The result is -1 both for a failed query
  // and for one without an order, so the empty answer is checked separately below.
  const auto ask = [&](int status) {
    gateway->Override("POST", "/v1/Pay/QueryOrder", [this, status](const GatewayRequest&) {
      return status < 0
                 ? GatewayReply::Error(400, 2, "no")
                 : GatewayReply::Json(R"({"order": )" +
                                      Wire(Made(40, static_cast<OrderStatus>(status), now)) + "}");
    });
    auto query = Await(payment->QueryOrder(40));
    return query.IsOk() && query.Data() ? static_cast<int>(query.Data()->Status) : -1;
  };
  EXPECT_EQ(ask(2), 2);
  EXPECT_EQ(ask(-1), -1);
  gateway->Override("POST", "/v1/Pay/QueryOrder",
                    [](const GatewayRequest&) { return GatewayReply::Json("{}"); });
  const auto none = Await(payment->QueryOrder(40));
  // A reply without an order is a success that holds nothing, not an error.
  EXPECT_TRUE(none.IsOk());
  EXPECT_FALSE(none.Data());
}

struct Gems {
  int amount = 0;
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Required("amount", &Gems::amount)).Named("Test.Gems");
};

TEST_F(OrdersTest, PropKeepsAReceivedOrderUntilTheGameCommits) {
  Prop prop;
  auto order = Made(50, OrderStatus::Claimed, now);
  order.Payload = R"({"amount": 60})";
  std::function<void()> commit;
  int granted = 0;
  prop.Receive<Gems>(order, [&](const Gems& gems, std::function<void()> done) {
    granted += gems.amount;
    // The commit is kept for later instead of being called, as a game would do that saves the
    // grant first. Until then the order stays in the list, so an interrupted grant is not lost.
    commit = std::move(done);
  });
  EXPECT_EQ(granted, 60);
  EXPECT_EQ(cache->GetObject<std::vector<Order>>("")->size(), 1u);
  commit();
  EXPECT_TRUE(cache->GetObject<std::vector<Order>>("")->empty());

  order.Status = OrderStatus::Paid;
  // An order that is not claimed is not handed to the game: the handler would have raised
  // `granted` to 61.
  prop.Receive<Gems>(order, [&](const Gems&, std::function<void()>) { ++granted; });
  EXPECT_EQ(granted, 60);
  EXPECT_TRUE(runtime_.Logged("Receive: 50 Paid"));
}

// The sandbox's payment service: a player is the account behind the session, so a renewed
// session (a new token) still finds its orders, and another account does not.
TEST(SandboxPaymentServiceTest, APlayerIsTheAccountBehindTheSession) {
  qm::testing::TestRuntime runtime;
  auto gateway = qm::sandbox::Gateway::Start();
  using qm::sandbox::AccountStore;
  // Sessions are stored under the hash of their token; "first" and "renewed" both lead to account
  // 42, "other" to 43. The temporary stream closes at the end of the statement, so the file is
  // complete before the first request is sent.
  std::ofstream(gateway->DataFolder() / "accounts.json")
      << R"({"sessions": {")" << AccountStore::Sha256Hex("first") << R"(": {"uid": 42},
                          ")"
      << AccountStore::Sha256Hex("renewed") << R"(": {"uid": 42},
                          ")"
      << AccountStore::Sha256Hex("other") << R"(": {"uid": 43}}})";
  auto options = gateway->ClientOptions();
  const auto http = qm::http::HttpClient::Create(std::move(options));
  // A response without a body becomes an empty string, which none of the checks below would
  // accept.
  const auto post = [&](const std::string& token, const std::string& path, std::string body) {
    qm::http::HttpRequest request;
    request.method = "POST";
    request.url = path;
    request.headers.Set("Authorization", "Bearer " + token);
    request.headers.Set("x-distro-id", "sample-global");
    request.body = std::move(body);
    return http->Send(std::move(request)).body.value_or("");
  };
  const auto bought = post("first", "/v1/Pay/Purchase",
                           R"({"sku_id": "5a1e0000-0000-4000-8000-000001000006", "qty": 1})");
  // The order belongs to the account's uid, not to the token it was bought with, and that is why
  // the renewed session finds it.
  EXPECT_NE(bought.find(R"("player_id":"42")"), std::string::npos) << bought;
  EXPECT_NE(post("renewed", "/v1/Pay/ListOrder", "{}").find("12345678901234567"),
            std::string::npos);
  EXPECT_EQ(post("other", "/v1/Pay/ListOrder", "{}"), R"({"orders":[]})");
  // A token without a session gets an empty list and not an error.
  EXPECT_EQ(post("unknown", "/v1/Pay/ListOrder", "{}"), R"({"orders":[]})");
}

}  // namespace
}  // namespace payments_test
