#include "agents_fixture.h"
#include "payments/agents/nuvra_iap_agent.h"
#include "platform/engine/device_port.h"
#include "platform/json/binder.h"
#include "platform/json/parser.h"
#include "platform/text/culture.h"
#include "sandbox/store/iap_store_stand_in.h"
#include "sdk_foundation/util/file_util.h"

namespace payments_test {
namespace {

namespace Agents = ZaraDuz::Agent;
namespace Iap = ZaraDuz::Agent::Iap;
using Agents::NuvraIAPAgent;

constexpr const char* kIap = R"([{"universalType": "Apple", "nuvraAgent": "NuvraIAPAgent",
    "androidAgentInfo": {"androidAgent": "None"}}])";

class IapTest : public AgentsTest {
 protected:
  IapTest() : AgentsTest({}) {
    auto owned = std::make_unique<qm::sandbox::IapStoreStandIn>();
    store = owned.get();
    store->catalogue = {{.id = "gems",
                         .storeSpecificId = "ios.gems",
                         .type = Iap::ProductType::Consumable,
                         .localizedPrice = *qm::Decimal::Parse("0.99"),
                         .isoCurrencyCode = "USD"}};
    Iap::IapStorePort::Install(std::move(owned));
    StartHub(PayDistro("AppleIAP", kIap));
    token = Hub().Callback().onPay.Subscribe([this](const std::optional<Agents::ParamPay>& pay,
                                                    Agents::PayState state, Agents::SdkAgent*) {
      events.emplace_back(state, pay.value_or(Agents::ParamPay{}));
    });
  }
  // Hands the product list over, which starts the store.
  void Offer() {
    std::vector<Agents::ProductRequestInfo> products(1);
    products[0].id = "gems";
    products[0].skuId = sku;
    Agent().callRequestProductInfo(products);
  }
  // The keychain keeps what is saved in `keychain`, by service.
  void KeepKeychain() {
    auto& helper = Iap::QuillmarshKeychainHelper::Current();
    helper.Save = [this](const std::string& service, const std::string& data) {
      keychain[service] = data;
    };
    helper.Load = [this](const std::string& service) { return keychain[service]; };
  }
  NuvraIAPAgent& Agent() { return dynamic_cast<NuvraIAPAgent&>(*Hub().Pay()); }
  qm::sandbox::IapStoreStandIn* store = nullptr;
  qm::Guid sku = *qm::Guid::Parse("5a1e0000-0000-4000-8000-000001000007");
  std::vector<std::pair<Agents::PayState, Agents::ParamPay>> events;
  std::map<std::string, std::string> keychain;
  qm::Subscription token;
};

TEST(IapUuidTest, OrderIdsMapToMixedEndianUuidTextAndBack) {
  EXPECT_EQ(NuvraIAPAgent::StringToUUID("1"), "00000001-0000-0000-0000-000000000000");
  EXPECT_EQ(NuvraIAPAgent::StringToUUID("1234567890123456789"),
            "7de98115-10f4-1122-0000-000000000000");
  EXPECT_EQ(NuvraIAPAgent::UUIDToString("7de98115-10f4-1122-0000-000000000000"),
            "1234567890123456789");
  EXPECT_EQ(NuvraIAPAgent::UUIDToString("00000001-0000-0000-0000-0000000000ff"), "1");
  EXPECT_THROW(NuvraIAPAgent::StringToUUID("12x"), std::invalid_argument);
}

TEST_F(IapTest, APurchaseIsTaggedWithItsOrderAndConfirmedOnlyAfterTheClaim) {
  Offer();
  EXPECT_EQ(store->initializeCalls, 1);
  auto prices = Agent().callGetMetaProductsInfo();
  ASSERT_TRUE(Until([&] { return prices.IsDone(); }));
  EXPECT_EQ(prices.Get().Data->at(0).price, "0.99");
  auto pre = Agent().callPrePayInfo({.ProductId = "", .SkuId = sku});
  ASSERT_TRUE(pre.IsDone());
  EXPECT_EQ(pre.Get().PayWayOptionType, Agents::PayWayOptionType::Select);
  EXPECT_FALSE(pre.Get().Extra);

  Agent().callPay("1234567890123456789", "gems", "Gems", 99,
                  R"({"CreatedAt": "2026-12-29T10:00:00.123Z"})");
  ASSERT_EQ(store->initiated.size(), 1u);
  EXPECT_EQ(store->initiated[0].second, "7de98115-10f4-1122-0000-000000000000");
  EXPECT_EQ(store->applicationUsername, "7de98115-10f4-1122-0000-000000000000");
  EXPECT_EQ(Agent().PendingProducts().at("gems").ToIsoString(), "2026-12-29T10:00:00.123+00:00");

  EXPECT_EQ(store->CompletePurchase("gems", "tx-1"), Iap::PurchaseProcessingResult::Pending);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, Agents::PayState::Success);
  EXPECT_EQ(events[0].second.orderId, "1234567890123456789");
  EXPECT_EQ(events[0].second.extra, "{\n  \"OriginalTransactionId\": \"tx-1\"\n}");
  EXPECT_TRUE(store->confirmed.empty());  // only after the server's claim
  Agent().callConfirmPaySuccess("tx-1");
  EXPECT_EQ(store->confirmed, std::vector<std::string>{"gems"});
}

TEST_F(IapTest, TheSecondPurchaseOfAProductWaits200SecondsOfOrderTime) {
  Offer();
  Agent().callPay("1", "gems", "Gems", 99, R"({"CreatedAt": "2026-12-29T10:00:00Z"})");
  // The app restarts here: the pending time is in the product state file.
  Agent().Init();
  Agent().callPay("2", "gems", "Gems", 99, R"({"CreatedAt": "2026-12-29T10:03:19.999Z"})");
  EXPECT_EQ(store->initiated.size(), 1u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, Agents::PayState::Fail);
  EXPECT_FALSE(events[0].second.orderId);
  EXPECT_TRUE(ZaraDuz::Util::FileUtil::Exists(qm::engine::PersistentDataPath() + "/productstate"));
  Agent().callPay("3", "gems", "Gems", 99, R"({"CreatedAt": "2026-12-29T10:03:20Z"})");
  EXPECT_EQ(store->initiated.size(), 2u);
  EXPECT_THROW(Agent().callPay("4", "gems", "Gems", 99, "not json"), std::exception);
}

TEST_F(IapTest, FailuresAreReportedAndADeferredPurchaseStaysSilent) {
  Offer();
  Agent().callPay("5", "gems", "Gems", 99, "{}");
  store->FailPurchase("gems", "tx-5", Iap::PurchaseFailureReason::UserCancelled);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, Agents::PayState::Fail);
  EXPECT_EQ(events[0].second.orderId, "5");
  EXPECT_TRUE(store->confirmed.empty());
  store->FailPurchase("gems", "tx-6", Iap::PurchaseFailureReason::PaymentDeclined);
  EXPECT_EQ(store->confirmed, std::vector<std::string>{"gems"});  // confirmed at once

  events.clear();
  Agent().callPay("7", "gems", "Gems", 99, "{}");
  EXPECT_EQ(store->CompletePurchase("gems", "tx-7", R"({"Payload": "purchaseState\\\":4"})"),
            Iap::PurchaseProcessingResult::Pending);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(Agent().PendingProducts().contains("gems"));

  // An unknown product ends the purchase at once instead of leaving it waiting.
  Agent().callPay("8", "nothing", "Nothing", 99, "{}");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, Agents::PayState::Fail);
}

TEST_F(IapTest, HistoryComesFromTheReceiptOnApplePlatformsOnly) {
  Offer();
  auto never = Agent().callGetHistoryOrders("");
  Frame();
  EXPECT_FALSE(never.IsDone());  // a desktop phone counts as Android here

  runtime_.Device().SetPlatform(qm::engine::PlatformKind::IOS);
  store->appReceipt = "cmVjZWlwdA==";
  store->receipt.inAppPurchaseReceipts = {
      {.productID = "gems",
       .productType = 1,
       .transactionID = "old",
       .purchaseDate = qm::DateTimeOffset::UtcNow().AddDays(-2)},
      {.productID = "gems",
       .productType = 1,
       .transactionID = "new",
       .purchaseDate = qm::DateTimeOffset::UtcNow().AddDays(-1)}};
  auto history = Agent().callGetHistoryOrders("");
  ASSERT_TRUE(history.IsDone());
  // A consumable without an order link is dropped.
  EXPECT_TRUE(history.Get().empty());

  store->receiptIsNull = true;
  auto open = Agent().callGetHistoryOrders("");
  EXPECT_FALSE(open.IsDone());
  EXPECT_TRUE(runtime_.Logged("空票据异常"));
}

TEST_F(IapTest, AFailedStoreStartIsRetriedByThePurchaseAndPricesGiveUpAfter15Seconds) {
  store->initOutcome = "failed";
  Offer();
  EXPECT_FALSE(NuvraIAPAgent::Inited());
  auto pre = Agent().callPrePayInfo({.ProductId = "", .SkuId = sku});
  EXPECT_EQ(pre.Get().PayWayOptionType, Agents::PayWayOptionType::Cancel);
  auto prices = Agent().callGetMetaProductsInfo();
  runtime_.Clock().Advance(std::chrono::seconds(15));
  ASSERT_TRUE(Until([&] { return prices.IsDone(); }));
  EXPECT_FALSE(prices.Get().isOk);

  Agent().callPay("9", "gems", "Gems", 99, "{}");
  EXPECT_EQ(store->initializeCalls, 2);
  ASSERT_EQ(events.size(), 1u);  // the purchase ends at once
  EXPECT_EQ(events[0].first, Agents::PayState::Fail);
}

TEST_F(IapTest, AnUnfinishedStorePurchaseMakesThePrePayClaimItsOrder) {
  Offer();
  // A keychain that keeps the order records, and a store that reports an unfinished purchase.
  KeepKeychain();
  auto& helper = Iap::QuillmarshKeychainHelper::Current();
  helper.PendingPurchase = [](const std::string&) { return std::string("1,gems,tx-7"); };
  Agent().callPay("77", "gems", "Gems", 99, R"({"CreatedAt": "2026-12-29T10:00:00Z"})");
  Agent().callPay("78", "other", "Other", 99, "{}");  // not in the catalogue: not recorded
  store->appReceipt = "cmVjZWlwdA==";
  store->receipt.inAppPurchaseReceipts = {
      {.productID = "gems",
       .productType = 1,
       .transactionID = "tx-7",
       .originalTransactionIdentifier = "",
       .purchaseDate = *qm::DateTimeOffset::ParseIso("2026-12-29T10:01:00Z"),
       .originalPurchaseDate = {},
       .expired = Iap::SubscriptionExpired::Unsupported}};

  auto pre = Agent().callPrePayInfo({.ProductId = "", .SkuId = sku});
  ASSERT_TRUE(pre.IsDone());
  const auto extra = qm::json::Parse(pre.Get().Extra.value_or(""));
  const auto* param = extra.Find("ParamPay");
  ASSERT_TRUE(param && param->IsString());
  const auto pay = qm::json::Read<Agents::ParamPay>(param->AsString());
  EXPECT_EQ(pay.orderId, "77");
  EXPECT_EQ(pay.channelOrderId, "tx-7");

  // Once confirmed, the order's record and its pending state are gone.
  store->CompletePurchase("gems", "tx-7");
  Agent().callConfirmPaySuccess("tx-7");
  EXPECT_EQ(store->confirmed, std::vector<std::string>{"gems"});
}

TEST_F(IapTest, TheKeychainOrderCacheIsMergedListedAndClearedByItsConfirmation) {
  Offer();
  KeepKeychain();
  const auto order = [](const char* id, const char* transaction, const char* created) {
    return Agents::CacheOrderInfo{.ProductId = "gems",
                                  .ThirdPartyOrderId = transaction,
                                  .PurchaseToken = std::string("token-") + transaction,
                                  .OrderId = id,
                                  .Created_at = *qm::DateTimeOffset::ParseIso(created),
                                  .Extra = std::string("extra-") + transaction};
  };
  Agent().callSaveOrder2KeyChain({order("11", "tx-1", "2026-12-29T10:00:00+00:00"),
                                  order("", "tx-0", "2026-12-29T10:00:00+00:00")});
  Agent().callSaveOrder2KeyChain({order("12", "tx-2", "2026-12-29T11:00:00+08:00")});
  const auto stored = [&] {
    return qm::json::Read<std::map<std::string, std::string>>(keychain["QuillmarshOrderRecord"]);
  };
  ASSERT_EQ(stored().size(), 2u);  // merged; an order without an id is not kept
  const auto first = qm::json::Parse(stored().at("11"));
  EXPECT_EQ(first.Find("ThirdPartyOrderId")->Text(), "tx-1");
  EXPECT_TRUE(first.Find("PurchaseToken")->IsNull());  // the store's token is not kept

  // On an Apple platform the history lists the cache beside what the receipt holds (nothing).
  runtime_.Device().SetPlatform(qm::engine::PlatformKind::IOS);
  auto history = Agent().callGetHistoryOrders("");
  ASSERT_TRUE(history.IsDone());
  ASSERT_EQ(history.Get().size(), 2u);
  const auto listed = history.Get().at(1);
  EXPECT_EQ(listed.orderId, "12");
  EXPECT_EQ(listed.productId, "gems");
  EXPECT_EQ(listed.channelOrderId, "tx-2");
  EXPECT_EQ(listed.extra, "extra-tx-2");
  EXPECT_EQ(listed.purchaseToken, "extra-tx-2");
  ASSERT_TRUE(listed.dateTimeOffset);
  EXPECT_EQ(listed.dateTimeOffset->ToIsoString(), "2026-12-29T11:00:00+08:00");

  // A confirmation takes the order of its transaction out of the cache.
  Agent().callConfirmPaySuccess("tx-1");
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_TRUE(stored().contains("12"));

  // A cached order that does not read (no creation time, not JSON) is left out of the history
  // and kept; the others are listed, confirmed and merged as before.
  auto document = qm::json::Parse(keychain["QuillmarshOrderRecord"]);
  document.AsObject().Set("13", R"({"OrderId": "13"})");
  document.AsObject().Set("14", "not json");
  keychain["QuillmarshOrderRecord"] = qm::json::Write(document);
  auto partial = Agent().callGetHistoryOrders("");
  ASSERT_TRUE(partial.IsDone());
  ASSERT_EQ(partial.Get().size(), 1u);
  EXPECT_EQ(partial.Get()[0].orderId, "12");
  EXPECT_TRUE(runtime_.Logged("QuillmarshOrderRecord: entry \"14\" does not read"));
  Agent().callConfirmPaySuccess("tx-2");
  Agent().callSaveOrder2KeyChain({order("15", "tx-5", "2026-12-29T12:00:00+00:00")});
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"13", "14", "15"}));
}

TEST_F(IapTest, AnOrderRecordThatDoesNotReadIsKeptBesideTheOthers) {
  Offer();
  KeepKeychain();
  keychain["NuvraIAPOrderRecord"] = R"({"DataDictionary": {"gems": {
      "bad": {"OrderId": "bad", "TransActionId": "tx-8", "DateTimeOffset": "soon"},
      "old": {"OrderId": "old", "TransActionId": "tx-7", "DateTimeOffset": "2026-12-28T10:00:00Z"}},
      "other": 5}})";
  Agent().callPay("1234567890123456789", "gems", "Gems", 99,
                  R"({"CreatedAt": "2026-12-29T10:00:00Z"})");
  Agent().callConfirmPaySuccess("tx-7");
  const auto records = qm::json::Parse(keychain["NuvraIAPOrderRecord"]);
  const auto* gems = records.FindPath("DataDictionary.gems");
  ASSERT_TRUE(gems);
  std::vector<std::string> kept;
  for (const auto& [key, value] : gems->AsObject())
    kept.push_back(key);
  EXPECT_EQ(kept, (std::vector<std::string>{"bad", "7de98115-10f4-1122-0000-000000000000"}));
  EXPECT_EQ(gems->Find("bad")->Find("DateTimeOffset")->Text(), "soon");
  EXPECT_TRUE(records.FindPath("DataDictionary.other"));
}

// A keychain entry that does not read as a whole is kept under the first free "<name>.damaged"
// before the next save writes a new one.
TEST_F(IapTest, AKeychainEntryThatDoesNotReadAsAWholeIsKeptAside) {
  Offer();
  KeepKeychain();
  keychain["QuillmarshOrderRecord"] = R"({"11": "{\"OrderId\": \"11\"")";
  keychain["QuillmarshOrderRecord.damaged"] = "an earlier one";
  keychain["NuvraIAPOrderRecord"] = R"(["gems"])";
  Agents::CacheOrderInfo order;
  order.ThirdPartyOrderId = "tx-6";
  order.OrderId = "16";
  order.Created_at = *qm::DateTimeOffset::ParseIso("2026-12-29T10:00:00+00:00");
  Agent().callSaveOrder2KeyChain({order});
  Agent().callPay("1234567890123456789", "gems", "Gems", 99,
                  R"({"CreatedAt": "2026-12-29T10:00:00Z"})");
  EXPECT_EQ(keychain["QuillmarshOrderRecord.damaged"], "an earlier one");
  EXPECT_EQ(keychain["QuillmarshOrderRecord.damaged-1"], R"({"11": "{\"OrderId\": \"11\"")");
  EXPECT_EQ(keychain["NuvraIAPOrderRecord.damaged"], R"(["gems"])");
  EXPECT_TRUE(qm::json::Parse(keychain["QuillmarshOrderRecord"]).Find("16"));
  EXPECT_TRUE(qm::json::Parse(keychain["NuvraIAPOrderRecord"]).FindPath("DataDictionary.gems"));
}

TEST_F(IapTest, AFailedRestoreLeavesTheHistoryRequestOpen) {
  Offer();
  runtime_.Device().SetPlatform(qm::engine::PlatformKind::IOS);
  store->restoreSucceeds = false;  // and no app receipt, so the store is asked to restore
  auto history = Agent().callGetHistoryOrders("");
  Frame();
  EXPECT_FALSE(history.IsDone());
  EXPECT_TRUE(runtime_.Logged("[中台] 调用Apple恢复订单接口结束：False"));
  EXPECT_TRUE(runtime_.Logged("[中台] 调用苹果IAP Restore 失败！无法返回历史订单，请稍后重试！"));

  // The next request, whose restore succeeds, is answered.
  store->restoreSucceeds = true;
  auto again = Agent().callGetHistoryOrders("");
  ASSERT_TRUE(again.IsDone());
  EXPECT_TRUE(again.Get().empty());
}

TEST_F(IapTest, APurchaseGoesFromCatalogueToClaimThroughTheStore) {
  store->catalogue[0].id = "com.quillmarsh.sample.gems60";
  http->SetDefaultHeader("x-distro-id", "sample-ios");
  Payment payment(http, false);
  const auto list = Await(payment.ListSku(false));
  ASSERT_TRUE(list.IsOk()) << list.Error().ToString();
  const auto& sku = list.Data().at(0);
  EXPECT_EQ(sku.Loc_price, "USD 0.99");
  auto bought = Collect(payment.Purchase(sku.Id, 1));
  ASSERT_TRUE(Until([&] { return !store->initiated.empty(); }));
  store->CompletePurchase("com.quillmarsh.sample.gems60", "tx-9");
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
  ASSERT_TRUE(bought->items.at(0).IsOk()) << bought->items[0].Error().ToString();
  EXPECT_EQ(gateway->RequestsTo("/v1/Pay/Claim").at(0).body.find("OriginalTransactionId") !=
                std::string::npos,
            true);
}

TEST_F(IapTest, StorePricesAreWrittenAndReadInTheDevicesNumberFormat) {
  store->catalogue[0].id = "com.quillmarsh.sample.gems60";
  http->SetDefaultHeader("x-distro-id", "sample-ios");
  qm::text::DeviceCulture::Current().Set("vi-VN");
  Payment payment(http, false);
  const auto list = Await(payment.ListSku(false));
  ASSERT_TRUE(list.IsOk()) << list.Error().ToString();
  EXPECT_EQ(list.Data().at(0).Loc_price, "USD 0,99");
}

}  // namespace
}  // namespace payments_test
