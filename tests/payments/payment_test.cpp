/*
 * Drives `Payment` through catalogue lists and purchases against a scripted gateway, store bridge
 * and clock, and checks what reaches the service, the store and the UI. A purchase passes the
 * real-name gate, the agent's pre-pay, order creation, the store's payment and the claim loop;
 * most tests stop or disturb it at one of these steps. The fixtures stack up: the base one lists
 * and buys, the next scripts the claim route and steps the clock, the last swaps in a scripted
 * agent. Results are collected from observables and frames are pumped until they end, so a clock
 * step has to come after the code under test has begun its wait. Gate function, device culture and
 * account session are reached through process-wide accessors, so tests that set them more than
 * once put them back between rounds.
 */
#include "payments/payment.h"

#include "payment_fixture.h"
#include "payments/real_name_state_manager.h"
#include "platform/async/owner_scope.h"
#include "platform/async/subject.h"
#include "platform/text/culture.h"
#include "scripted_pay_agent.h"
#include "support/outside_work.h"

namespace payments_test {
namespace {

// The two agent lists differ in `nuvraAgent` alone. This one drives the Android bridge, so tests
// using it steer the store through `phone_` and read its calls from `bridge_`.
constexpr const char* kAndroidPay = R"([{"universalType": "GooglePlay",
    "nuvraAgent": "AndroidPayAgent", "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}])";
// With this list the hub's pay agent is a `ScriptedPayAgent`, which is what makes `Scripted()`
// usable.
constexpr const char* kScriptedPay = R"([{"universalType": "GooglePlay",
    "nuvraAgent": "SteamPayAgent", "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}])";

// `more` is spliced in straight after the status number, so extra fields must bring their own
// leading comma, as in `, "third_party_order_id": "GPA.9"`. The id is written as a quoted string,
// the status as a bare number.
std::string OrderJson(std::int64_t id, int status, const std::string& more = "") {
  return R"({"id": ")" + std::to_string(id) +
         R"(", "created_at": "2026-12-29T10:00:00+00:00", "player_id": "10001",
             "currency": "USD", "charged": 600, "status": )" +
         std::to_string(status) + more + "}";
}

// Rethrows the pointer to get at its message, since an `exception_ptr` cannot be read directly. A
// null pointer gives an empty text; something thrown that is not a `std::exception` passes through
// to the caller.
std::string ErrorText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// Owns the `Payment` under test and records the orders passed to `OnPurchaseResolved`, so that a
// test can tell a claimed purchase from one that merely ended.
class PurchaseTest : public PaymentTest {
 protected:
  explicit PurchaseTest(const char* agents = kAndroidPay) {
    // Registration comes before `StartHub`, which is handed the agent list and may need the
    // scripted agent.
    ScriptedPayAgent::Register();
    StartHub(PayDistro("GooglePlay", agents));
    // The `false` keeps the waiting overlay on, which is why purchases here show up as `overlay
    // 30` in `ui->shown`; the test with two features passes `true` for one without it.
    payment = std::make_unique<Payment>(http, false);
    payment->OnPurchaseResolved = [this](const Order& order) { resolved.push_back(order); };
  }

  // Forces a fresh list, so it counts against the list throttle, and also completes the install
  // step that a first purchase would otherwise run itself. A refused list gives an empty vector,
  // which makes a caller's `at(0)` throw.
  std::vector<SKU> List() {
    auto list = Collect(payment->ListSku(true));
    EXPECT_TRUE(Until([&] { return list->Ended(); }));
    EXPECT_EQ(list->items.size(), 1u);
    return list->items.at(0).IsOk() ? list->items[0].Data() : std::vector<SKU>{};
  }
  // Passes the price, which sends the purchase through the real-name gate; tests that want to skip
  // the gate call `Purchase` with two arguments. The result is returned even if the wait timed
  // out, so callers check `items` themselves.
  std::shared_ptr<Collected<Payment::PurchaseOutcome>> Buy(const SKU& sku) {
    auto bought = Collect(payment->Purchase(sku.Id, 1, sku.Price));
    EXPECT_TRUE(Until([&] { return bought->Ended(); }));
    return bought;
  }
  // The cast is to a reference, so it throws `std::bad_cast` under `kAndroidPay` instead of giving
  // null.
  ScriptedPayAgent& Scripted() { return dynamic_cast<ScriptedPayAgent&>(*Hub().Pay()); }

  std::unique_ptr<Payment> payment;
  std::vector<Order> resolved;
};

TEST_F(PurchaseTest, APlainPurchaseGoesFromCatalogueToClaimAndIsCachedWithItsNumber) {
  const auto skus = List();
  ASSERT_EQ(skus.size(), 3u);
  // Products are requested from the store in one call per type, with the ids of a type joined by
  // commas: two gem packs in the first call, the hat alone in the second.
  EXPECT_EQ(ArgsOf("callRequestProductInfo"),
            (std::vector<std::vector<std::string>>{
                {"0", "com.quillmarsh.sample.gems60,com.quillmarsh.sample.gems300"},
                {"1", "com.quillmarsh.sample.reedhat"}}));

  const auto bought = Buy(skus[0]);
  ASSERT_EQ(bought->items.size(), 1u);
  ASSERT_TRUE(bought->items[0].IsOk()) << bought->items[0].Error().ToString();
  const Order order = bought->items[0].Data();
  EXPECT_EQ(order.Status, OrderStatus::Claimed);
  EXPECT_TRUE(bought->completed);
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(resolved[0].Id, order.Id);

  // Bodies are compared as whole strings, so a new or reordered field fails here. With no pre-pay
  // text the order request holds just the SKU and the quantity.
  EXPECT_EQ(gateway->RequestsTo("/v1/Pay/Purchase").at(0).body,
            R"({"sku_id":")" + skus[0].Id.ToString() + R"(","qty":1})");
  EXPECT_EQ(ArgsOf("callPay"),
            (std::vector<std::vector<std::string>>{
                {std::to_string(order.Id), "com.quillmarsh.sample.gems60", "60 Gems", "600", ""}}));
  // The order id travels as a JSON string, not as a number.
  EXPECT_EQ(gateway->RequestsTo("/v1/Pay/Claim").at(0).body,
            R"({"order_id":")" + std::to_string(order.Id) + R"(","claim_extra":""})");
  // The store is told to finish the payment by its own order id, which comes from the claimed
  // order.
  EXPECT_EQ(ArgsOf("callConfirmPaySuccess"),
            (std::vector<std::vector<std::string>>{{*order.Third_party_order_id}}));
  EXPECT_EQ(ui->shown, (std::vector<std::string>{"overlay 30", "hide"}));
  // No gate function is set in this test: the lack of one is logged and the purchase goes on.
  EXPECT_TRUE(runtime_.Logged("has not found any anti-addiction library"));

  const auto cached = CachedOrders();
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].Status, OrderStatus::Claimed);
  // The search text has no quote before the number, so this fails if the cache writes the id as a
  // string, as the gateway's replies do.
  EXPECT_NE(cache->GetString("Orders").find("\"id\": " + std::to_string(order.Id)),
            std::string::npos);
}

// The claim is already done when the handler runs, so its exception is logged and must not turn a
// paid and claimed order into a failure for the buyer.
TEST_F(PurchaseTest, AResolvedHandlerThatFailsLeavesTheClaimedResult) {
  const auto sku = List().at(0);
  payment->OnPurchaseResolved = [](const Order&) {
    throw std::runtime_error("the game's own record could not be written");
  };
  const auto bought = Buy(sku);
  ASSERT_EQ(bought->items.size(), 1u);
  ASSERT_TRUE(bought->items[0].IsOk()) << bought->items[0].Error().ToString();
  EXPECT_EQ(bought->items[0].Data().Status, OrderStatus::Claimed);
  EXPECT_TRUE(runtime_.Logged("the game's own record could not be written"));
}

// All cases share one `Payment` and run in sequence, so each also shows that the ending before it
// left the way free for another purchase.
TEST_F(PurchaseTest, EarlyEndingsEachGiveTheirOneResult) {
  const auto sku = List().at(0);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    PurchaseErrorKind kind;
    std::vector<std::string> ui;
  };
  const std::vector<Case> cases = {
      {"refused by the gate",
       [] {
         // The gate is asked before the overlay goes up, so a refusal here leaves the UI list
         // empty.
         RealNameStateManager::Instance().SetCanPurchaseFunc([](double) {
           return qm::Observables::Return(CanPurchaseOutcome::Err(
               {.StatusCode = 1, .RawMessage = "limit", .LocalizationMessage = "已达上限"}));
         });
       },
       PurchaseErrorKind::AntiaddictionLimit,
       {}},
      {"store failure",
       [this] { phone_.Get().payOutcome = "fail"; },
       PurchaseErrorKind::NativePayFailure,
       {"overlay 30", "hide"}},
      {"store cancel",
       [this] { phone_.Get().payOutcome = "cancel"; },
       PurchaseErrorKind::Cancelled,
       {"overlay 30", "hide"}},
      {"store unknown",
       [this] { phone_.Get().payOutcome = "unknown"; },
       PurchaseErrorKind::UnKnowError,
       {"overlay 30", "hide"}},
      {"order already claimed",
       [this] {
         // The service's code 3 becomes `OrderAlreadyClaimed`, and it is the one ending in this
         // table that shows a toast, between the overlay and its hiding.
         gateway->Override("POST", "/v1/Pay/Purchase", [](const GatewayRequest&) {
           return GatewayReply::Error(400, 3, "exists");
         });
       },
       PurchaseErrorKind::OrderAlreadyClaimed,
       {"overlay 30", "toast  4", "hide"}},
      {"unknown sku",
       [this] {
         // Same HTTP status as the case above; the service's own code, 2 instead of 3, picks the
         // error kind, and no toast is shown.
         gateway->Override("POST", "/v1/Pay/Purchase", [](const GatewayRequest&) {
           return GatewayReply::Error(400, 2, "no sku");
         });
       },
       PurchaseErrorKind::SkuNotFound,
       {"overlay 30", "hide"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything a case can alter is reset before `arrange`, so a case sets just what it needs.
    // Without this the gate refusal of the first case would end all the later ones as well.
    ui->shown.clear();
    phone_.Get().payOutcome = "success";
    RealNameStateManager::Instance().SetCanPurchaseFunc({});
    gateway->ClearOverrides();
    c.arrange();
    // The gateway's record grows over the whole test, so the claims are compared with the count
    // taken before this purchase.
    const auto claimsBefore = Requests("/v1/Pay/Claim");
    const auto bought = Buy(sku);
    ASSERT_EQ(bought->items.size(), 1u);
    ASSERT_FALSE(bought->items[0].IsOk());
    EXPECT_EQ(bought->items[0].Error().Error, c.kind);
    EXPECT_EQ(ui->shown, c.ui);
    EXPECT_EQ(Requests("/v1/Pay/Claim"), claimsBefore);
  }
  EXPECT_TRUE(resolved.empty());
}

TEST_F(PurchaseTest, TheGatesRefusalCarriesItsTextAndSendsNothing) {
  const auto sku = List().at(0);
  RealNameStateManager::Instance().SetCanPurchaseFunc([](double price) {
    // The gate receives the very price given to `Purchase`, without scaling.
    EXPECT_EQ(price, 600);
    return qm::Observables::Return(CanPurchaseOutcome::Err(
        {.StatusCode = 2, .RawMessage = "x", .LocalizationMessage = "未成年"}));
  });
  const auto bought = Buy(sku);
  EXPECT_EQ(bought->items.at(0).Error().Description, "未成年");
  // The refusal has to come before order creation; otherwise a player over the limit would leave
  // an unpaid order at the service.
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 0u);
}

TEST_F(PurchaseTest, OfflineTheToastShowsTheOrderIsStillCreatedAndTheClaimWaits) {
  const auto sku = List().at(0);
  runtime_.Device().SetReachability(qm::engine::NetworkReachability::NotReachable);
  // Started without a price, so the gate is not in play. `Buy` cannot be used here because it
  // would wait for an end that does not come until the device is online and the clock has moved.
  auto bought = Collect(payment->Purchase(sku.Id, 1));
  // This log line marks that the claim loop has reached its wait. At that point the order has been
  // created and paid, while no claim request has been sent.
  ASSERT_TRUE(Until([&] { return CountLogged("claimOrder retrying") == 1; }));
  EXPECT_EQ(ui->shown, (std::vector<std::string>{"toast 网络异常，请稍后尝试 4"}));
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 1u);
  EXPECT_EQ(Requests("/v1/Pay/Claim"), 0u);
  // The paid order waits in the cache for a later claim.
  ASSERT_EQ(CachedOrders().size(), 1u);
  EXPECT_EQ(CachedOrders()[0].Status, OrderStatus::Placed);
  // The network comes back before the clock moves: the step of 2 s wakes the loop, which would
  // find the device still offline and wait again if the order were reversed.
  runtime_.Device().SetReachability(qm::engine::NetworkReachability::LocalNetwork);
  runtime_.Clock().Advance(std::chrono::seconds(2));
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
  EXPECT_TRUE(bought->items.at(0).IsOk());
}

TEST_F(PurchaseTest, APurchaseStartedWhileAnotherWaitsForItsPayResultIsRefusedAtOnce) {
  const auto sku = List().at(0);
  // Another feature object without the overlay: nothing else keeps a second purchase away.
  Payment other(http, true);
  int gateCalls = 0;
  RealNameStateManager::Instance().SetCanPurchaseFunc([&](double) {
    ++gateCalls;
    return qm::Observables::Return(CanPurchaseOutcome::Ok({}));
  });
  // No frame is pumped between `Collect` and the checks, so the refusal must be delivered during
  // the subscription itself.
  const auto refusedAtOnce = [&](const qm::Observable<Payment::PurchaseOutcome>& purchase) {
    auto got = Collect(purchase);
    ASSERT_TRUE(got->completed);
    ASSERT_EQ(got->items.size(), 1u);
    ASSERT_FALSE(got->items[0].IsOk());
    EXPECT_EQ(got->items[0].Error().Error, PurchaseErrorKind::PaymentModuleNotReady);
    EXPECT_EQ(got->items[0].Error().Description, "another purchase is waiting for its pay result");
  };
  // Covers another feature object with and without a price, and the same object again. That
  // `other` is refused too shows the rule spans `Payment` objects.
  const auto every = [&] {
    refusedAtOnce(other.Purchase(sku.Id, 1));
    refusedAtOnce(other.Purchase(sku.Id, 1, sku.Price));
    refusedAtOnce(payment->Purchase(sku.Id, 1));
  };

  // A silent store takes the payment and reports nothing, which keeps the first purchase waiting
  // until the test sends the result by hand.
  phone_.Get().payOutcome = "silent";
  auto first = Collect(payment->Purchase(sku.Id, 1, sku.Price));
  Frame();
  every();  // before its order is made
  ASSERT_TRUE(Until([&] { return bridge_.CountCalls("callPay") == 1; }));
  every();  // while the store takes the payment
  // One gate call and one order request, after six refused purchases: a refusal comes before the
  // gate and leaves nothing behind.
  EXPECT_EQ(gateCalls, 1);
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 1u);
  EXPECT_EQ(ui->shown, (std::vector<std::string>{"overlay 30"}));  // the first one's only

  // A refused one observed late, after the first's pay result, is still the refusal it was.
  auto late = other.Purchase(sku.Id, 1);
  // `callPay` takes order id, product id, name, price and extra. The store's answer joins the
  // first, second and fifth of these with semicolons, hence the indexes 0, 1 and 4.
  const auto args = ArgsOf("callPay").at(0);
  ASSERT_TRUE(phone_.SendToAgent("GooglePlayPay", "recvPaySuccess",
                                 args[0] + ";" + args[1] + ";" + args[4]));
  ASSERT_TRUE(Until([&] { return first->Ended(); }));
  ASSERT_TRUE(first->items.at(0).IsOk()) << first->items[0].Error().ToString();
  EXPECT_EQ(std::to_string(first->items[0].Data().Id), args[0]);
  refusedAtOnce(late);

  // Once the first has its result, a purchase goes through with its own order; one whose caller
  // left while it waited still holds the way until its result comes.
  phone_.Get().payOutcome = "success";
  auto next = Collect(other.Purchase(sku.Id, 1));
  ASSERT_TRUE(Until([&] { return next->Ended(); }));
  ASSERT_TRUE(next->items.at(0).IsOk()) << next->items[0].Error().ToString();
  // A different id proves that this purchase made its own order and did not receive the first
  // one's result.
  EXPECT_NE(next->items[0].Data().Id, first->items[0].Data().Id);

  phone_.Get().payOutcome = "silent";
  {
    // The subscription is dropped at the closing brace, before the purchase has ended. The store
    // may still charge the player, so the purchase runs on and goes on blocking others.
    auto left = payment->Purchase(sku.Id, 1).Subscribe();
  }
  // The third `callPay` of the test, after those of `first` and `next`; its arguments are
  // therefore at index 2 below.
  ASSERT_TRUE(Until([&] { return bridge_.CountCalls("callPay") == 3; }));
  refusedAtOnce(other.Purchase(sku.Id, 1));
  const auto leftArgs = ArgsOf("callPay").at(2);
  ASSERT_TRUE(phone_.SendToAgent("GooglePlayPay", "recvPayCancel",
                                 leftArgs[0] + ";" + leftArgs[1] + ";" + leftArgs[4]));
  // Nobody is subscribed to this purchase any more, so the log is the one sign that its result
  // came in; the frame after it lets the purchase finish before the next one starts.
  ASSERT_TRUE(Until([&] { return runtime_.Logged("pay result Cancel for order " + leftArgs[0]); }));
  Frame();
  phone_.Get().payOutcome = "success";
  auto last = Collect(other.Purchase(sku.Id, 1));
  ASSERT_TRUE(Until([&] { return last->Ended(); }));
  EXPECT_TRUE(last->items.at(0).IsOk());
}

// The way is free again before a purchase's result reaches its handler: a purchase started there
// goes through with its own order, however the first one ended.
TEST_F(PurchaseTest, APurchaseStartedFromTheFirstsResultHandlerGoesThrough) {
  const auto sku = List().at(0);
  for (const char* outcome : {"success", "fail", "cancel"}) {
    SCOPED_TRACE(outcome);
    phone_.Get().payOutcome = outcome;
    std::optional<Payment::PurchaseOutcome> first;
    std::shared_ptr<Collected<Payment::PurchaseOutcome>> second;
    subscriptions_.push_back(
        payment->Purchase(sku.Id, 1, sku.Price).Subscribe([&](const Payment::PurchaseOutcome& got) {
          // The handler copies the result, lets the store succeed and buys again while still
          // inside the first one's delivery. If the way were freed only after delivery, `second`
          // would end with the refusal for a waiting purchase.
          first = got;
          phone_.Get().payOutcome = "success";
          second = Collect(payment->Purchase(sku.Id, 1, sku.Price));
        }));
    // `second` stays null until the handler has run, so this waits for both purchases, and the
    // locals the handler refers to are still alive when it does.
    ASSERT_TRUE(Until([&] { return second && second->Ended(); }));
    EXPECT_EQ(first->IsOk(), std::string(outcome) == "success");
    ASSERT_EQ(second->items.size(), 1u);
    ASSERT_TRUE(second->items[0].IsOk()) << second->items[0].Error().ToString();
    if (first->IsOk()) EXPECT_NE(second->items[0].Data().Id, first->Data().Id);
  }
}

TEST_F(PurchaseTest, TheListIsSharedCachedFor10SecondsAndThrottled) {
  auto first = Collect(payment->ListSku(false));
  // Even a forced list joins a run already under way, so the two calls cost one request.
  auto second = Collect(payment->ListSku(true));  // shares the run in progress
  ASSERT_TRUE(Until([&] { return first->Ended() && second->Ended(); }));
  EXPECT_EQ(Requests("/v1/Pay/ListSKU"), 1u);
  EXPECT_TRUE(second->items.at(0).IsOk());

  auto cached = Collect(payment->ListSku(false));
  EXPECT_TRUE(cached->Ended());  // answered at once from the cache
  EXPECT_EQ(Requests("/v1/Pay/ListSKU"), 1u);
  // Eleven seconds is just past the 10 s life of the cached list, so an unforced call has to fetch
  // again.
  runtime_.Clock().Advance(std::chrono::seconds(11));
  auto stale = Collect(payment->ListSku(false));
  ASSERT_TRUE(Until([&] { return stale->Ended(); }));
  EXPECT_EQ(Requests("/v1/Pay/ListSKU"), 2u);

  // At most three uncached requests in a window of a second, then a refusal.
  std::shared_ptr<Collected<Payment::ListSkuOutcome>> refused;
  int allowed = 0;
  // The break skips the increment, so `allowed` counts the lists that went through. The stale
  // fetch above may fall in the same window and use up one of the three places, so the check below
  // is an upper limit. Four successes in a row would leave `refused` null and fail.
  for (; allowed < 4; ++allowed) {
    auto forced = Collect(payment->ListSku(true));
    ASSERT_TRUE(Until([&] { return forced->Ended(); }));
    if (!forced->items.at(0).IsOk()) {
      refused = forced;
      break;
    }
  }
  ASSERT_TRUE(refused);
  EXPECT_LE(allowed, 3);
  EXPECT_EQ(refused->items.at(0).Error().Error, ListSkuErrorKind::ListSkutThrottled);
  // The text for the player comes from the exception carried in the error, not from its kind.
  EXPECT_EQ(ErrorText(refused->items[0].Error().Exception), "调用接口太频繁！");
}

TEST_F(PurchaseTest, AListAskedFromAHandlerOfItsOwnResultIsAnsweredFromTheCache) {
  std::shared_ptr<Collected<Payment::ListSkuOutcome>> again;
  std::shared_ptr<Collected<Payment::ListSkuOutcome>> forced;
  auto first = payment->ListSku(false);
  subscriptions_.push_back(first.Subscribe([&](const Payment::ListSkuOutcome&) {
    // The cache must be filled and the run marked as over before the result is delivered: the
    // unforced call is then answered from the cache, and the forced one starts a run of its own
    // instead of joining the one that is ending.
    again = Collect(payment->ListSku(false));
    forced = Collect(payment->ListSku(true));
  }));
  ASSERT_TRUE(Until([&] { return forced && forced->Ended(); }));
  ASSERT_TRUE(again->Ended());
  ASSERT_EQ(again->items.size(), 1u);
  EXPECT_TRUE(again->items[0].IsOk());
  EXPECT_EQ(again->items[0].Data().size(), 3u);
  ASSERT_EQ(forced->items.size(), 1u);
  EXPECT_TRUE(forced->items[0].IsOk());
  EXPECT_EQ(Requests("/v1/Pay/ListSKU"), 2u);

  // The end of the run whose handler forced another does not unmark the forced one: a caller
  // during it shares it. The frame ends the throttle's window, as the frames of 2 s on a phone
  // would. The forced run's exchange is held until that caller has come: a quick reply would
  // otherwise end the run before its first wait, inside the handler.
  runtime_.Frame(std::chrono::seconds(2));
  std::optional<qm::testing::OutsideWorkHold> held;
  auto third = payment->ListSku(true);
  subscriptions_.push_back(third.Subscribe([&](const Payment::ListSkuOutcome&) {
    // The hold is taken before the forced list starts, so that its exchange cannot finish until
    // `held` is reset.
    held.emplace(runtime_.Get());
    forced = Collect(payment->ListSku(true));
  }));
  ASSERT_TRUE(Until([&] { return held.has_value(); }));
  EXPECT_FALSE(forced->Ended());
  auto shared = Collect(payment->ListSku(true));
  held.reset();
  ASSERT_TRUE(Until([&] { return forced->Ended() && shared->Ended(); }));
  ASSERT_EQ(shared->items.size(), 1u);
  EXPECT_TRUE(shared->items[0].IsOk());
  // Two requests from the first half, one for `third` and one for `forced`. `shared` adds none,
  // which proves that it joined the forced run.
  EXPECT_EQ(Requests("/v1/Pay/ListSKU"), 4u);
}

TEST_F(PurchaseTest, EveryOkLoginFetchesTheList) {
  auto& link = PaymentAccountsLink::Current();
  // A failed login is raised first, to show that the outcome matters and not just the event.
  link.LoginResult.Raise(false);
  Frame();
  EXPECT_EQ(Requests("/v1/Pay/ListSKU"), 0u);
  link.LoginResult.Raise(true);
  ASSERT_TRUE(Until([&] { return Requests("/v1/Pay/ListSKU") == 1; }));
  payment.reset();  // a dropped feature no longer listens
  link.LoginResult.Raise(true);
  Frame();
  EXPECT_EQ(Requests("/v1/Pay/ListSKU"), 1u);
}

TEST_F(PurchaseTest, AFailedListStillMakesPurchasesSkipTheInstallStep) {
  // The purchase after this failure must not fetch a list of its own: a finished attempt counts as
  // the install step even when it failed.
  gateway->Override("POST", "/v1/Pay/ListSKU",
                    [](const GatewayRequest&) { return GatewayReply::Error(500, 100, "down"); });
  auto list = Collect(payment->ListSku(false));
  ASSERT_TRUE(Until([&] { return list->Ended(); }));
  EXPECT_EQ(list->items.at(0).Error().Error, ListSkuErrorKind::UnknownError);
  gateway->ClearOverrides();
  // The count is taken after the failed list, so any further list request can come only from the
  // purchase.
  const auto before = Requests("/v1/Pay/ListSKU");
  Buy(SKU{});  // an unknown SKU: the service refuses it, but no list is fetched first
  EXPECT_EQ(Requests("/v1/Pay/ListSKU"), before);
}

// Adds a claim route with a scripted sequence of answers and a purchase helper that moves the
// clock through the waits between claims.
class ClaimLoopTest : public PurchaseTest {
 protected:
  explicit ClaimLoopTest(const char* agents = kAndroidPay) : PurchaseTest(agents) {}
  // The claim route answers with these statuses in turn (the last one repeats).
  void ClaimAnswers(std::vector<int> statuses) {
    // The counter is behind a shared pointer so that copies of the handler go on counting
    // together. `statuses` needs at least one entry, since the last one is what repeats.
    auto count = std::make_shared<std::size_t>(0);
    gateway->Override("POST", "/v1/Pay/Claim", [count, statuses](const GatewayRequest& request) {
      // With {2, 2, 3} the claims are answered 2, 2, 3, and then 3 for as long as they go on.
      const auto at = std::min((*count)++, statuses.size() - 1);
      // Skips the first colon and the opening quote, then takes 17 characters. A shorter id brings
      // the text after it along, but `stoll` stops at the first character that is not a digit:
      // `123","claim_extra` still reads as 123.
      const auto id = request.body.substr(request.body.find(':') + 2, 17);
      return GatewayReply::Json(
          R"({"order": )" +
          OrderJson(std::stoll(id), statuses[at], R"(, "third_party_order_id": "GPA.9")") + "}");
    });
  }
  // Runs the purchase, stepping the clock over each 2 s wait, until it ends; counts the waits.
  std::shared_ptr<Collected<Payment::PurchaseOutcome>> BuyStepping(const SKU& sku, int& waits) {
    // The loop below compares retry lines with its own count from zero, so lines of an earlier
    // purchase have to go first.
    runtime_.ClearLines();
    auto bought = Collect(payment->Purchase(sku.Id, 1));
    for (waits = 0;;) {
      // Waits for one retry line more than the waits already stepped over: the first for `waits`
      // 0, the second for 1. The clock thus moves once per wait, and just after that wait has
      // begun.
      EXPECT_TRUE(Until(
          [&] { return bought->Ended() || CountLogged("claimOrder retrying") == waits + 1; }));
      if (bought->Ended()) return bought;
      runtime_.Clock().Advance(std::chrono::seconds(2));
      ++waits;
    }
  }
};

TEST_F(ClaimLoopTest, EachClaimAnswerEndsOrRetriesAsItShould) {
  const auto sku = List().at(0);
  struct Case {
    const char* name;
    std::vector<int> statuses;
    // A purchase can fail in two ways: as an error outcome, which is an item of the stream, or as
    // an error of the stream itself, which delivers no item.
    std::optional<PurchaseErrorKind> kind;  // none: Ok, or a stream error
    std::string streamError;
    int waits;
  };
  // Probes the limit of 15 claims from both sides. With 14 paid answers the fifteenth claim may
  // still succeed; with 15 the loop gives up. Both have 14 waits, because no wait follows the last
  // claim.
  std::vector<int> paidThenClaimed(14, 2);
  paidThenClaimed.push_back(3);
  const std::vector<Case> cases = {
      {"14 paid, then claimed", paidThenClaimed, std::nullopt, "", 14},
      {"15 paid", std::vector<int>(15, 2), std::nullopt, "OrderNotClaimable", 14},
      {"expired", {4}, PurchaseErrorKind::OrderHasBeenExpired, "", 0},
      {"refunded", {6}, std::nullopt, "order status Refunded", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimAnswers(c.statuses);
    // Both records are emptied for each case, since the counts below are for a single purchase.
    resolved.clear();
    bridge_.ClearCalls();
    int waits = 0;
    const auto bought = BuyStepping(sku, waits);
    EXPECT_EQ(waits, c.waits);
    // The store is asked to finish the payment after each claim answer that carries its order id,
    // whatever the status: 15 times in the first two cases, once for the expired and the refunded
    // order.
    EXPECT_EQ(bridge_.CountCalls("callConfirmPaySuccess"), static_cast<std::size_t>(waits + 1));
    if (!c.streamError.empty()) {
      EXPECT_TRUE(bought->items.empty());
      EXPECT_EQ(ErrorText(bought->error), c.streamError);
      continue;
    }
    ASSERT_EQ(bought->items.size(), 1u);
    if (c.kind) {
      EXPECT_EQ(bought->items[0].Error().Error, *c.kind);
      EXPECT_TRUE(resolved.empty());
    } else {
      EXPECT_TRUE(bought->items[0].IsOk());
      EXPECT_EQ(resolved.size(), 1u);
    }
  }
}

TEST_F(ClaimLoopTest, AnOrderClaimedElsewhereConfirmsItsStoreIdAndEnds) {
  const auto sku = List().at(0);
  // The service reports that the order was claimed already and gives the store's id in the error
  // details. The id must still be confirmed to the store, although this purchase ends as an error
  // and resolves nothing.
  gateway->Override("POST", "/v1/Pay/Claim", [](const GatewayRequest&) {
    return GatewayReply::Json(
        R"({"error": 20003, "errordetails": {"third_party_order_id": "GPA.77"}})", 400);
  });
  int waits = 0;
  const auto bought = BuyStepping(sku, waits);
  EXPECT_EQ(bought->items.at(0).Error().Error, PurchaseErrorKind::OrderAlreadyClaimed);
  EXPECT_EQ(bought->items[0].Error().Details->at("third_party_order_id"), "GPA.77");
  EXPECT_EQ(ArgsOf("callConfirmPaySuccess"), (std::vector<std::vector<std::string>>{{"GPA.77"}}));
  EXPECT_TRUE(resolved.empty());
}

// Runs with the scripted agent in place of the Android one, so that pre-pay results, store prices
// and failures inside a call can be set directly.
class ScriptedPurchaseTest : public ClaimLoopTest {
 protected:
  ScriptedPurchaseTest() : ClaimLoopTest(kScriptedPay) {}
};

// A purchase acts for the account session of its call: when the player logs out, or another
// signs in, while the gate or the pre-pay is still on its way, no order is made and nothing is
// bought, the stream ends with `OwnerEndedError`, and the way is free for the next purchase.
TEST_F(ScriptedPurchaseTest, APurchaseWhoseSessionEndedBeforeItsOrderBuysNothing) {
  const auto sku = List().at(0);
  qm::OwnerScope accounts("session");
  accounts.Begin();
  // The session source refers to a local of this test, so it is taken back in the last line,
  // before `accounts` goes away.
  PaymentAccountsLink::Current().Session = [&] { return accounts.Current(); };
  // Four rounds: the session ends during the gate or during the pre-pay, by a logout or by another
  // login.
  for (const bool gated : {true, false}) {
    for (const bool otherLogin : {false, true}) {
      SCOPED_TRACE(std::string(gated ? "gate" : "pre-pay") + (otherLogin ? ", login" : ", logout"));
      // The gate and the pre-pay are both held in each round; whether a price is passed decides
      // which of them the purchase is waiting at.
      qm::AsyncSubject<CanPurchaseOutcome> gate;
      RealNameStateManager::Instance().SetCanPurchaseFunc(
          [gate](double) { return gate.AsObservable(); });
      qm::TaskCompletionSource<Agents::PrePayResult> prePay;
      Scripted().heldPrePay = prePay;
      auto bought =
          Collect(gated ? payment->Purchase(sku.Id, 1, sku.Price) : payment->Purchase(sku.Id, 1));
      Frame();
      // `Begin` replaces the running session with a new one, while `End` leaves none. Comparing
      // for the presence of a session alone would miss the first case.
      otherLogin ? static_cast<void>(accounts.Begin()) : accounts.End();
      // Both answers are favourable and come after the session change, so nothing but the session
      // check can stop the order.
      gate.OnNext(CanPurchaseOutcome::Ok({}));
      gate.OnCompleted();
      prePay.TrySetResult({});
      ASSERT_TRUE(Until([&] { return bought->Ended(); }));
      ASSERT_TRUE(bought->error);
      EXPECT_THROW(std::rethrow_exception(bought->error), qm::OwnerEndedError);
      EXPECT_TRUE(bought->items.empty());
      EXPECT_EQ(Requests("/v1/Pay/Purchase"), 0u);
      EXPECT_EQ(bridge_.CountCalls("callPay"), 0u);
      EXPECT_TRUE(runtime_.Logged("came for a session that has ended and is dropped"));
      // After a logout no session is left, and the next round needs one to start its purchase in;
      // after another login the new one is still running.
      if (!otherLogin) accounts.Begin();
    }
  }
  // The way is free, and the session under way buys.
  Scripted().heldPrePay.reset();
  RealNameStateManager::Instance().SetCanPurchaseFunc({});
  const auto bought = Buy(sku);
  ASSERT_TRUE(bought->items.at(0).IsOk()) << bought->items[0].Error().ToString();
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 1u);
  PaymentAccountsLink::Current().Session = {};
}

TEST_F(ScriptedPurchaseTest, APrePayThatCarriesAPaidOrderIsClaimedWithoutANewOrder) {
  const auto sku = List().at(0);
  // `ParamPay` is JSON text inside a JSON string, so it is parsed twice. Its `orderId` and `extra`
  // become the `order_id` and `claim_extra` of the claim.
  Scripted().prePay.Extra = R"({"ParamPay": "{\"orderId\": \"123\", \"extra\": \"receipt\"}"})";
  ClaimAnswers({3});
  const auto bought = Buy(sku);
  ASSERT_TRUE(bought->items.at(0).IsOk());
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 0u);
  EXPECT_EQ(gateway->RequestsTo("/v1/Pay/Claim").at(0).body,
            R"({"order_id":"123","claim_extra":"receipt"})");
  EXPECT_EQ(bridge_.CountCalls("callPay"), 0u);

  // An order id that is not a plain positive number ends the purchase instead of being guessed at:
  // letters, a minus sign and surrounding spaces are all refused, as is text that is not JSON.
  for (const char* unusable :
       {R"({"ParamPay": "{\"orderId\": \"abc\"}"})", R"({"ParamPay": "not json"})",
        R"({"ParamPay": "{\"orderId\": \"-1\"}"})",
        R"({"ParamPay": "{\"orderId\": \" 123 \"}"})"}) {
    Scripted().prePay.Extra = unusable;
    EXPECT_EQ(Buy(sku)->items.at(0).Error().Error, PurchaseErrorKind::NativePayFailure) << unusable;
  }
}

TEST_F(ScriptedPurchaseTest, APrePayCancelEndsAsCancelledAndASkuIdReplacesTheProduct) {
  const auto skus = List();
  // A cancel is told by the option type, so the text in `Extra` need not be JSON.
  Scripted().prePay = {.Extra = "no way", .PayWayOptionType = Agents::PayWayOptionType::Cancel};
  EXPECT_EQ(Buy(skus[0])->items.at(0).Error().Error, PurchaseErrorKind::Cancelled);
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 0u);

  // The purchase is called with the first SKU while the agent's answer names the second, so the id
  // in the request shows which one won. The extra field has a space after its colon, which parsing
  // and writing the text again could lose.
  Scripted().prePay = {.Extra = R"({"sku_id": ")" + skus[1].Id.ToString() + R"(", "x": 1})",
                       .PayWayOptionType = Agents::PayWayOptionType::Select};
  EXPECT_TRUE(Buy(skus[0])->items.at(0).IsOk());
  const auto body = gateway->RequestsTo("/v1/Pay/Purchase").at(0).body;
  EXPECT_NE(body.find(skus[1].Id.ToString()), std::string::npos);
  // The pre-pay text goes with the order exactly as the agent gave it.
  EXPECT_NE(body.find(R"(\"x\": 1)"), std::string::npos);
}

TEST_F(ScriptedPurchaseTest, StorePricesRoundHalfToEvenUnlessTheStoreGivesItsOwnText) {
  Scripted().meta = Agents::IResult<std::vector<Agents::MetaProductInfo>>{
      .isOk = true,
      .extra = "",
      .Data = std::vector<Agents::MetaProductInfo>{
          {"com.quillmarsh.sample.gems60", "0.99", "USD", ""},
          {"com.quillmarsh.sample.gems300", "2.345", "USD", ""},
          {"com.quillmarsh.sample.reedhat", "2.5", "USD", "$2.50"}}};
  const auto skus = List();
  ASSERT_EQ(skus.size(), 3u);
  // Prices are rounded to two places, a tie going to the even digit: 2.345 lies between 2.34 and
  // 2.35 and becomes 2.34. The third product's `$2.50` is shown as the store wrote it, without the
  // currency code.
  EXPECT_EQ(skus[0].Loc_price, "USD 0.99");
  EXPECT_EQ(skus[1].Loc_price, "USD 2.34");
  EXPECT_EQ(skus[2].Loc_price, "$2.50");

  // A successful answer without data is not a failure: the list keeps the catalogue's prices, and
  // the first of them is the fallback expected in the table below.
  Scripted().meta = Agents::IResult<std::vector<Agents::MetaProductInfo>>{
      .isOk = true, .extra = "", .Data = std::nullopt};
  const auto catalogue = List().at(0).Loc_price;

  // A price that does not read leaves that product with the store's text or the catalogue's
  // price; the others are priced.
  struct Case {
    const char* culture;
    const char* price;
    const char* localized;
    std::optional<std::string> shown;  // none: the catalogue's price
  };
  // The device culture decides how a price is read. In German the comma is the decimal mark, so
  // `0,99` reads and `0.99` does not. Group separators, trailing text, NaN and values too large
  // for a double are refused as well, even where the culture would write them.
  for (const auto& c : std::vector<Case>{
           {"de-DE", "0.99", "", std::nullopt},
           {"de-DE", "0.99", "0,99 €", "0,99 €"},
           {"de-DE", "0,99", "", "USD 0,99"},
           {"vi-VN", "1.234.567", "", std::nullopt},
           {"en-US", "2,3x", "", std::nullopt},
           {"en-US", "1e400", "", std::nullopt},
           {"en-US", "abc", "$1.99", "$1.99"},
           {"en-US", "1,234.56", "", std::nullopt},
           {"en-US", "NaN", "", std::nullopt},
           {"de-DE", "0,99 €", "", std::nullopt},
       }) {
    SCOPED_TRACE(std::string(c.culture) + " " + c.price + " " + c.localized);
    qm::text::DeviceCulture::Current().Set(c.culture);
    // The store leaves out the second product here, and the list must still hold three. The hat's
    // price reads in all these cultures, which shows that one bad price does not spoil the others.
    Scripted().meta = Agents::IResult<std::vector<Agents::MetaProductInfo>>{
        .isOk = true,
        .extra = "",
        .Data = std::vector<Agents::MetaProductInfo>{
            {"com.quillmarsh.sample.gems60", c.price, "USD", c.localized},
            {"com.quillmarsh.sample.reedhat", "2", "USD", ""}}};
    // Emptied so that the log check below sees the lines of this row and not those of an earlier
    // one.
    runtime_.ClearLines();
    runtime_.Clock().Advance(std::chrono::seconds(2));  // past the list throttle
    const auto priced = List();
    ASSERT_EQ(priced.size(), 3u);
    EXPECT_EQ(priced[0].Loc_price, c.shown ? *c.shown : catalogue);
    // Trailing zeros are not added: a price of 2 is shown without decimals.
    EXPECT_EQ(priced[2].Loc_price, "USD 2");
    // True for the rows whose price did not read, whether they fell back to the catalogue or to
    // the store's text. The row with `0,99` is the exception, since its shown text was built from
    // the number.
    if (!c.shown || *c.shown == c.localized) {
      EXPECT_TRUE(runtime_.Logged("store price of com.quillmarsh.sample.gems60 does not read"));
    }
  }
  // The culture is shared state, so it is set back for the steps and tests that follow.
  qm::text::DeviceCulture::Current().Set("en-US");

  // A default-built answer counts as a failure, unlike the one above that is ok but has no data.
  Scripted().meta = Agents::IResult<std::vector<Agents::MetaProductInfo>>{};
  runtime_.ClearLines();
  auto list = Collect(payment->ListSku(true));
  // Three failed attempts, each followed by 3 s.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // The clock moves after the failure is logged, so each step of 3 s meets a wait that has
    // begun. The last attempt is followed by a wait too, and the list ends after it.
    ASSERT_TRUE(Until([&] { return CountLogged("获取原生商品信息失败") == attempt; }));
    runtime_.Clock().Advance(std::chrono::seconds(3));
  }
  ASSERT_TRUE(Until([&] { return list->Ended(); }));
  EXPECT_EQ(list->items.at(0).Error().Error, ListSkuErrorKind::PaymentModuleNotReady);
}

TEST_F(ScriptedPurchaseTest, AFailureRaisedInsideCallPayEndsThePurchase) {
  const auto sku = List().at(0);
  // The agent reports the failure before `callPay` has returned. The purchase must already be
  // listening for its result by then, or it would miss the report and wait on.
  Scripted().failInsideCallPay = true;
  const auto bought = Buy(sku);
  ASSERT_EQ(bought->items.size(), 1u);
  EXPECT_EQ(bought->items[0].Error().Error, PurchaseErrorKind::NativePayFailure);
  EXPECT_EQ(bought->items[0].Error().Details->at("Reason"), "declined at once");
}

TEST_F(ScriptedPurchaseTest, AnInstallStepThatANewerOneSupersedesEndsWithTheNewerOutcome) {
  // Price requests now pile up in `metaRequests` and stay open until the test answers them.
  Scripted().holdMeta = true;
  // Not ready yet: the purchase runs its own install step and waits for the store's prices.
  auto bought =
      Collect(payment->Purchase(*qm::Guid::Parse("5a1e0000-0000-4000-8000-000001000006"), 1));
  // The purchase's price request has to be out before the list is called, so that the list's
  // install step is surely the newer one.
  ASSERT_TRUE(Until([&] { return Scripted().metaRequests.size() == 1; }));
  auto list = Collect(payment->ListSku(false));  // a newer install step
  ASSERT_TRUE(Until([&] { return Scripted().metaRequests.size() == 2; }));
  // Only the newer request is answered; the first stays open to the end. The purchase can
  // therefore finish only by taking over the newer step's outcome.
  Scripted().metaRequests[1].SetResult({.isOk = true, .extra = "", .Data = std::nullopt});
  ASSERT_TRUE(Until([&] { return list->Ended() && bought->Ended(); }));
  EXPECT_TRUE(list->items.at(0).IsOk());
  ASSERT_EQ(bought->items.size(), 1u);
  EXPECT_TRUE(bought->items[0].IsOk()) << bought->items[0].Error().ToString();
}

}  // namespace
}  // namespace payments_test
