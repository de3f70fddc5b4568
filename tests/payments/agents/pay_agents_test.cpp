#include <filesystem>
#include <fstream>

#include "agents_fixture.h"
#include "payments/agents/channel_pay_agents.h"
#include "payments/agents/google_play_pay_agent.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"
#include "platform/settings/settings.h"
#include "sandbox/android/channel_pay_stand_in.h"
#include "sdk_foundation/config/store_manager_iap.h"
#include "sdk_foundation/util/json_util.h"

namespace payments_test {
namespace {

namespace Agents = ZaraDuz::Agent;

struct AgentCase {
  const char* nuvraAgent;
  const char* kind;  // pay type and agent kind of the distribution
  const char* javaType;
  bool holdsSuccessUntilFocus = false;
};

void PrintTo(const AgentCase& c, std::ostream* out) {
  *out << c.nuvraAgent;
}

const AgentCase kAgentCases[] = {
    {"GooglePlayPayAgent", "GooglePlay", "GooglePlayPay"},
    {"BaiDuPayAgent", "BaiDu", "BaiDuPay"},
    {"BiliBiliPayAgent", "BiliBili", "BiliBiliPay"},
    {"ByteDancePayAgent", "ByteDance", "ByteDancePay"},
    {"Game4399PayAgent", "Game4399", "Game4399Pay", true},
    {"Game7723PayAgent", "Game7723", "Game7723Pay"},
    {"HuaWeiPayAgent", "HuaWei", "HuaWeiPay"},
    {"KuaiShouPayAgent", "KuaiShou", "KuaiShouPay"},
    {"ShangYouPayAgent", "ShangYou", "ShangYouPay"},
    {"UCPayAgent", "UC", "UCPay"},
};

class CatalogueToClaimTest : public AgentsTest, public ::testing::WithParamInterface<AgentCase> {
 protected:
  CatalogueToClaimTest() : AgentsTest({GetParam().javaType}), store(bridge_, phone_) {
    store.Get().products = {{"com.quillmarsh.sample.gems60", "60 Gems", "USD", "0.99", "$0.99"}};
    StartHub(PayDistro(GetParam().kind,
                       AgentRow(GetParam().kind, GetParam().nuvraAgent, GetParam().javaType)));
  }
  qm::sandbox::GooglePlayPayStandIn store;
};

TEST_P(CatalogueToClaimTest, APurchaseGoesFromCatalogueToClaim) {
  EXPECT_EQ(Hub().Pay()->ShortTypeName(), GetParam().nuvraAgent);
  Payment payment(http, false);
  int resolved = 0;
  payment.OnPurchaseResolved = [&](const Order&) { ++resolved; };
  const auto list = Await(payment.ListSku(false));
  ASSERT_TRUE(list.IsOk()) << list.Error().ToString();
  const auto& sku = list.Data().at(0);

  auto bought = Collect(payment.Purchase(sku.Id, 1, sku.Price));
  if (GetParam().holdsSuccessUntilFocus) {
    ASSERT_TRUE(Until([&] { return bridge_.CountCalls("callPay") == 1; }));
    Frame();
    EXPECT_FALSE(bought->Ended());
    runtime_.Engine().SetFocus(false);
    runtime_.Engine().SetFocus(true);
  }
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
  ASSERT_EQ(bought->items.size(), 1u);
  ASSERT_TRUE(bought->items[0].IsOk()) << bought->items[0].Error().ToString();
  EXPECT_EQ(bought->items[0].Data().Status, OrderStatus::Claimed);
  EXPECT_EQ(resolved, 1);
  EXPECT_EQ(bridge_.CountCalls("callConfirmPaySuccess"), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryStoreAgent, CatalogueToClaimTest, ::testing::ValuesIn(kAgentCases));

// ---- Google Play.

class GooglePlayTest : public AgentsTest {
 protected:
  GooglePlayTest() : AgentsTest({"GooglePlayPay"}), store(bridge_, phone_) {
    qm::Settings settings = qm::Settings::Current();
    store.Get().products = {{"com.quillmarsh.sample.gems60", "60 Gems", "USD", "0.99", "$0.99"},
                            {"com.quillmarsh.sample.gems300", "300 Gems", "USD", "1.999", "$1.99"}};
    StartHub(
        PayDistro("GooglePlay", AgentRow("GooglePlay", "GooglePlayPayAgent", "GooglePlayPay")));
  }
  Agents::GooglePlayPayAgent& Agent() {
    return dynamic_cast<Agents::GooglePlayPayAgent&>(*Hub().Pay());
  }
  std::vector<Agents::ParamPay> Restore() {
    auto task = Agent().callGetHistoryOrders("777");
    EXPECT_TRUE(Until([&] { return task.IsDone(); }));
    return task.IsSucceeded() ? task.Get() : std::vector<Agents::ParamPay>{};
  }
  qm::sandbox::GooglePlayPayStandIn store;
};

TEST_F(GooglePlayTest, StorePricesFillTheCatalogueInCentsAndPriceTheList) {
  Payment payment(http, false);
  const auto list = Await(payment.ListSku(false));
  ASSERT_TRUE(list.IsOk());
  EXPECT_EQ(list.Data().at(0).Loc_price, "$0.99");
  const auto product =
      ZaraDuz::Config::StoreManagerIAP::Instance().GetProduct("com.quillmarsh.sample.gems300");
  ASSERT_TRUE(product);
  EXPECT_EQ(product->price, 199);  // 1.999 x 100, cut
  // Once fetched, prices come from the catalogue at once, without the store's own text.
  auto again = Agent().callGetMetaProductsInfo();
  ASSERT_TRUE(again.IsDone());
  EXPECT_EQ(again.Get().Data->at(0).price, "0.99");
  EXPECT_EQ(again.Get().Data->at(0).localizedPrice, "");
}

TEST_F(GooglePlayTest, APendingPriceRequestEndsWhenTheStoreFailsOrSendsNonsense) {
  Agents::ProductRequestInfo info;
  info.id = "com.quillmarsh.sample.gems60";
  bridge_.DefineClass(qm::sandbox::AgentStandIn::ClassName("GooglePlayPay"))
      .Method("callRequestProductInfo",
              [](qm::sandbox::FakeJavaCall&) { return qm::java::JavaValue(); });
  Agent().callRequestProductInfo(std::vector<Agents::ProductRequestInfo>{info});
  for (const char* answer : {"recvProductInfoFail", "recvProductInfoSuccess", "recvSdkNotInit"}) {
    auto pending = Agent().callGetMetaProductsInfo();
    EXPECT_FALSE(pending.IsDone());
    phone_.SendToAgent("GooglePlayPay", answer, "[not json");
    ASSERT_TRUE(Until([&] { return pending.IsDone(); })) << answer;
    EXPECT_FALSE(pending.Get().isOk);
  }
}

TEST_F(GooglePlayTest, RestoresWaitForTheMarkersCountInAnyOrderAndEachRestoreForItsOwn) {
  store.Get().unconsumed = {{"1", "p", "t1", "GPA.1"}, {"2", "p", "t2", "GPA.2"}};
  store.Get().restoreBatch = 1;  // one order per message, the marker last
  auto first = Restore();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].channelOrderId, "GPA.2");

  // A later restore must not finish on the previous marker's count.
  store.Get().unconsumed.push_back({"3", "p", "t3", "GPA.3"});
  const auto second = Restore();
  EXPECT_EQ(second.size(), 3u);

  store.Get().unconsumed.clear();
  EXPECT_TRUE(Restore().empty());
}

// Two restores asked at once end together: the second shares the first while the Java side
// sends, and a second that asks the store anew (the Java side has not yet said that it sends)
// ends the first with its own outcome, also when that outcome is the time limit.
TEST_F(GooglePlayTest, TwoRestoresAskedAtOnceBothEnd) {
  store.Get().unconsumed = {{"1", "p", "t1", "GPA.1"}, {"2", "p", "t2", "GPA.2"}};
  auto first = Agent().callGetHistoryOrders("777");
  auto shared = Agent().callGetHistoryOrders("777");
  ASSERT_TRUE(Until([&] { return first.IsDone() && shared.IsDone(); }));
  EXPECT_EQ(first.Get().size(), 2u);
  EXPECT_EQ(shared.Get().size(), 2u);

  for (const char* marker : {"", R"("5")"}) {
    SCOPED_TRACE(marker);
    store.Get().restoreMarkerExtra = marker;
    auto older = Agent().callGetHistoryOrders("777");
    Agent().Set("hasSendPurchaseFinish", qm::java::JavaValue(true));
    auto newer = Agent().callGetHistoryOrders("777");
    for (int i = 0; i < 5; ++i)
      Frame();
    if (*marker) runtime_.Clock().Advance(std::chrono::seconds(40));
    ASSERT_TRUE(Until([&] { return newer.IsDone(); }));
    ASSERT_TRUE(Until([&] { return older.IsDone(); }));
    EXPECT_EQ(older.IsSucceeded(), newer.IsSucceeded());
  }
}

TEST_F(GooglePlayTest, ARestoreThatCannotEndEndsAsFailedAndTheNextOneAsksTheStore) {
  store.Get().unconsumed = {{"1", "p", "t1", "GPA.1"}, {"2", "p", "t2", "GPA.2"}};
  // The first restore asked while the Java side says that it is still sending one of its own
  // waits for that one, and ends at the time limit when it does not end.
  Agent().Set("hasSendPurchaseFinish", qm::java::JavaValue(false));
  const auto before = bridge_.CountCalls("callRestoreAllUnConsumeProducts");
  auto waiting = Agent().callGetHistoryOrders("777");
  Frame();
  EXPECT_FALSE(waiting.IsDone());
  EXPECT_EQ(bridge_.CountCalls("callRestoreAllUnConsumeProducts"), before);
  runtime_.Clock().Advance(std::chrono::seconds(40));
  ASSERT_TRUE(Until([&] { return waiting.IsDone(); }));
  EXPECT_FALSE(waiting.IsSucceeded());
  EXPECT_EQ(Restore().size(), 2u);

  struct Case {
    const char* markerExtra;   // JSON text; empty: the true count
    const char* firstMessage;  // sent before the others; empty: none
    bool needsTheLimit;        // ends only when 40 s have passed
  };
  for (const auto& c : std::vector<Case>{
           {R"("three")", "", false},
           {"null", "", false},
           {R"("")", "", false},
           {R"("99999999999")", "", false},
           {R"("2.0")", "", false},
           {"", "not json", false},
           {"", R"({"orderId": "-1", "extra": "0"})", false},
           {"", "[1]", false},
           {R"("5")", "", true},  // the count is never reached
       }) {
    SCOPED_TRACE(std::string(c.markerExtra) + " " + c.firstMessage);
    store.Get().restoreMarkerExtra = c.markerExtra;
    store.Get().restoreFirstMessage = c.firstMessage;
    const auto asked = bridge_.CountCalls("callRestoreAllUnConsumeProducts");
    auto task = Agent().callGetHistoryOrders("777");
    if (c.needsTheLimit) {
      for (int i = 0; i < 5; ++i)
        Frame();
      EXPECT_FALSE(task.IsDone());
      runtime_.Clock().Advance(std::chrono::seconds(40));
    }
    ASSERT_TRUE(Until([&] { return task.IsDone(); }));
    EXPECT_FALSE(task.IsSucceeded());
    EXPECT_TRUE(runtime_.Logged("restore ends without the store's orders"));

    store.Get().restoreMarkerExtra.clear();
    store.Get().restoreFirstMessage.clear();
    EXPECT_EQ(Restore().size(), 2u);
    EXPECT_EQ(bridge_.CountCalls("callRestoreAllUnConsumeProducts"), asked + 2);
  }

  // Through the payment feature: the restore answers at once, and the next one asks again.
  store.Get().unconsumed = {{"", "p", "t3", "GPA.3"}, {"", "p", "t4", "GPA.4"}};
  Payment payment(http, false);
  store.Get().restoreMarkerExtra = R"("three")";
  auto failed = Collect(payment.RestoreOrders());
  ASSERT_TRUE(Until([&] { return failed->Ended(); }));
  EXPECT_TRUE(failed->items.at(0).IsOk());
  store.Get().restoreMarkerExtra.clear();
  const auto restored = Await(payment.RestoreOrders());
  ASSERT_TRUE(restored.IsOk());
  EXPECT_EQ(restored.Data().LegacyOrders.size(), 2u);
}

TEST_F(GooglePlayTest, APaySuccessWithoutOrderIsALegacyOrderFailure) {
  std::vector<std::pair<Agents::PayState, std::string>> seen;
  auto token = Hub().Callback().onPay.Subscribe(
      [&](const std::optional<Agents::ParamPay>& pay, Agents::PayState state, Agents::SdkAgent*) {
        seen.emplace_back(state, pay && pay->extra ? *pay->extra : "");
      });
  Agent().recvPaySuccess(R"({"orderId": "", "productId": "p"})");
  Agent().recvPaySuccess("");
  Agent().recvPaySuccess(R"({"orderId": "9", "extra": {"k": 1}})");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::pair<Agents::PayState, std::string>{
                         Agents::PayState::Fail,
                         R"({"Reason":"Has A Legacy Order Need To Band!","ErrorCode":10001})"}));
  EXPECT_EQ(seen[1].first, Agents::PayState::Unknown);
  EXPECT_EQ(seen[2], (std::pair<Agents::PayState, std::string>{Agents::PayState::Success,
                                                               "{\n  \"k\": 1\n}"}));
}

TEST_F(GooglePlayTest, TheOrderCacheKeepsWaitingOrdersEncipheredUntilConfirmed) {
  Agents::CacheOrderInfo order;
  order.ThirdPartyOrderId = "GPA.7";
  order.OrderId = "7";
  Agent().callSaveOrder2KeyChain({order, order});
  ASSERT_EQ(Agent().LoadOrderCaches()->orderList.size(), 2u);
  const auto path = Agent().GameConfigPath();
  const auto file = qm::files::DeviceFiles::Current().ToHost(path);
  const auto before = std::filesystem::last_write_time(file);
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find("GPA.7"), std::string::npos);  // enciphered

  Agent().callConfirmPaySuccess("GPA.8");  // not there: the file is not rewritten
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
  Agent().callConfirmPaySuccess("GPA.7");
  EXPECT_TRUE(Agent().LoadOrderCaches()->orderList.empty());

  // A file that does not read is set aside, not overwritten.
  std::ofstream(file) << "damaged";
  EXPECT_FALSE(Agent().LoadOrderCaches());
  Agent().callSaveOrder2KeyChain({order});
  EXPECT_EQ(Agent().LoadOrderCaches()->orderList.size(), 1u);
  auto aside = file;
  aside += ".damaged";
  EXPECT_EQ(qm::files::ReadFileText(aside), "damaged");

  // One order that does not read hides and loses none of the others.
  const auto stored = [&] {
    return *ZaraDuz::Util::JsonUtil::LoadJsonWithCrypt(path,
                                                       Agents::GooglePlayPayAgent::secretKey());
  };
  auto value = stored();
  auto& list = value.AsObject().Find("orderList")->AsArray();
  auto damaged = list.at(0);
  damaged.AsObject().Set("Created_at", "yesterday");
  damaged.AsObject().Set("ThirdPartyOrderId", "GPA.9");
  list.insert(list.begin(), damaged);
  ZaraDuz::Util::JsonUtil::SaveJsonWithCrypt(value, path, Agents::GooglePlayPayAgent::secretKey());
  order.ThirdPartyOrderId = "GPA.10";
  Agent().callSaveOrder2KeyChain({order});
  EXPECT_EQ(Agent().LoadOrderCaches()->orderList.size(), 2u);
  EXPECT_TRUE(runtime_.Logged("OCahce.txt orderList: entry 0 does not read"));
  Agent().callConfirmPaySuccess("GPA.7");
  const auto left = stored().Find("orderList")->AsArray();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].Find("Created_at")->Text(), "yesterday");
  EXPECT_EQ(left[1].Find("ThirdPartyOrderId")->Text(), "GPA.10");
}

// ---- The China channels.

struct PrePayCase {
  const char* nuvraAgent;
  const char* extra;  // the expected pre-pay text; "" for none
};
void PrintTo(const PrePayCase& c, std::ostream* out) {
  *out << c.nuvraAgent;
}

const PrePayCase kPrePayCases[] = {
    {"BaiDuPayAgent", "{\n  \"userId\": \"u1\"\n}"},
    {"BiliBiliPayAgent", ""},
    {"ByteDancePayAgent", "{\n  \"risk_control_info\": null,\n  \"sdk_open_id\": \"u1\"\n}"},
    {"Game4399PayAgent", ""},
    {"Game7723PayAgent",
     "{\n  \"userID\": \"u1\",\n  \"roleID\": \"r1\",\n  \"roleName\": \"Reed\",\n  "
     "\"roleLevel\": \"3\",\n  \"serverID\": null,\n  \"serverName\": null\n}"},
    {"HuaWeiPayAgent", ""},
    {"KuaiShouPayAgent",
     "{\n  \"channelId\": \"11\",\n  \"userId\": \"u1\",\n  \"roleId\": \"r1\",\n  \"roleName\": "
     "\"Reed\",\n  \"roleLevel\": \"3\",\n  \"serverId\": null,\n  \"serverName\": null\n}"},
    {"ShangYouPayAgent",
     "{\n  \"account\": \"t1\",\n  \"third_account\": \"u1\",\n  \"role_id\": \"r1\",\n  "
     "\"extra\": null\n}"},
    {"UCPayAgent", "{\n  \"accountId\": \"u1\"\n}"},
};

class ChannelPrePayTest : public AgentsTest, public ::testing::WithParamInterface<PrePayCase> {
 protected:
  ChannelPrePayTest() : AgentsTest({"KuaiShouPay"}) {
    StartHub(PayDistro("GooglePlay", AgentRow("GooglePlay", GetParam().nuvraAgent, "KuaiShouPay")));
  }
};

TEST_P(ChannelPrePayTest, ThePrePayCarriesExactlyTheChannelsKeysInOrder) {
  auto& user = Hub().userInfo;
  user.UserId = "u1";
  user.ThirdPartyUserId = "t1";
  user.RoleId = "r1";
  user.RoleName = "Reed";
  user.RoleLevel = "3";
  auto answer = Hub().Pay()->callPrePayInfo({});
  ASSERT_TRUE(answer.IsDone());
  EXPECT_EQ(answer.Get().Extra.value_or(""), GetParam().extra);
  EXPECT_EQ(answer.Get().PayWayOptionType, Agents::PayWayOptionType::Select);
}

INSTANTIATE_TEST_SUITE_P(EveryChannel, ChannelPrePayTest, ::testing::ValuesIn(kPrePayCases));

class ChannelTest : public AgentsTest {
 protected:
  ChannelTest() : AgentsTest({"HuaWeiPay"}) {}
  void Start(const char* nuvraAgent) {
    StartHub(PayDistro("GooglePlay", AgentRow("GooglePlay", nuvraAgent, "HuaWeiPay")));
  }
};

TEST_F(ChannelTest, HuaWeiHistoryReadsAllFieldsAndABadMessageLeavesTheRequestPending) {
  Start("HuaWeiPayAgent");
  auto history = Hub().Pay()->callGetHistoryOrders("777");
  EXPECT_EQ(ArgsOf("callGetHistoryOrders"), (std::vector<std::vector<std::string>>{{"777"}}));
  phone_.SendToAgent("HuaWeiPay", "recvHistoryOrders", R"([{"orderId": "1"}])");
  phone_.SendToAgent("HuaWeiPay", "recvHistoryOrders", "not json");
  Frame();
  EXPECT_FALSE(history.IsDone());
  phone_.SendToAgent("HuaWeiPay", "recvHistoryOrders",
                     R"([{"orderId": "1", "productId": "p", "purchaseToken": "tk",
                          "channelOrderId": "c1"}])");
  ASSERT_TRUE(Until([&] { return history.IsDone(); }));
  const auto list = history.Get();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].orderId, "1");
  EXPECT_EQ(list[0].extra, "tk");
  EXPECT_EQ(list[0].channelOrderId, "c1");
}

TEST_F(ChannelTest, Game4399DeliversOnlyTheLatestHeldSuccessAtTheNextFocus) {
  Start("Game4399PayAgent");
  std::vector<std::string> successes;
  auto token = Hub().Callback().onPay.Subscribe(
      [&](const std::optional<Agents::ParamPay>& pay, Agents::PayState state, Agents::SdkAgent*) {
        if (state == Agents::PayState::Success) successes.push_back(pay->orderId.value_or(""));
      });
  runtime_.Engine().SetFocus(false);
  runtime_.Engine().SetFocus(true);
  Frame();
  EXPECT_TRUE(successes.empty());
  Hub().Pay()->recvPaySuccess("1;p;x");
  Hub().Pay()->recvPaySuccess("2;p;x");
  Frame();
  EXPECT_TRUE(successes.empty());
  runtime_.Engine().SetFocus(false);
  runtime_.Engine().SetFocus(true);
  Frame();
  EXPECT_EQ(successes, std::vector<std::string>{"2"});
  runtime_.Engine().SetFocus(false);
  runtime_.Engine().SetFocus(true);
  Frame();
  EXPECT_EQ(successes.size(), 1u);

  Hub().Pay()->callConsumeAllOrders();
  phone_.SendToAgent("HuaWeiPay", "recvLoopOrder", "GPA.3");
  Frame();
  EXPECT_EQ(bridge_.CountCalls("callConsumeAllOrders"), 1u);
  EXPECT_EQ(ArgsOf("callLoopOrder"), (std::vector<std::vector<std::string>>{{"GPA.3"}}));
}

}  // namespace
}  // namespace payments_test

namespace payments_test {
namespace {

class ChannelRestoreTest : public AgentsTest {
 protected:
  ChannelRestoreTest() : AgentsTest({"BiliBiliPay"}), channel(bridge_, phone_, {"BiliBiliPay"}) {
    channel.Get().history = R"([{"orderId": "CH-1", "productId": "p"},
                                {"orderId": "CH-2", "productId": "q"}])";
    StartHub(PayDistro("BiliBili", AgentRow("BiliBili", "BiliBiliPayAgent", "BiliBiliPay")));
  }
  qm::sandbox::ChannelPayStandIn channel;
};

TEST_F(ChannelRestoreTest, AChannelsWholeHistoryIsItsLegacyOrders) {
  Payment payment(http, false);
  const auto restored = Await(payment.RestoreOrders());
  ASSERT_TRUE(restored.IsOk()) << restored.Error().ToString();
  const auto& legacy = restored.Data().LegacyOrders;
  ASSERT_EQ(legacy.size(), 2u);
  EXPECT_EQ(legacy[0].ThirdPartyOrderId, "CH-1");
  EXPECT_EQ(ArgsOf("callGetHistoryOrders"), (std::vector<std::vector<std::string>>{{"777"}}));
}

}  // namespace
}  // namespace payments_test

namespace payments_test {
namespace {

// The app stops after the store took the payment and before the claim got through: the next
// start finds the paid order through the store's unconsumed purchases and claims it.
TEST_F(GooglePlayTest, AnOrderPaidAtTheStoreButNeverClaimedIsRecoveredByTheNextStart) {
  std::int64_t orderId = 0;
  {
    Payment first(http, false);
    const auto list = Await(first.ListSku(false));
    runtime_.Device().SetReachability(qm::engine::NetworkReachability::NotReachable);
    auto bought = Collect(first.Purchase(list.Data().at(0).Id, 1));
    ASSERT_TRUE(Until([&] { return CountLogged("claimOrder retrying") == 1; }));
    ASSERT_EQ(store.Get().unconsumed.size(), 1u);
    orderId = std::stoll(store.Get().unconsumed[0].orderId);
  }  // the app stops here
  runtime_.Device().SetReachability(qm::engine::NetworkReachability::LocalNetwork);
  EXPECT_EQ(Requests("/v1/Pay/Claim"), 0u);

  Payment next(http, false);
  const auto restored = Await(next.RestoreOrders());
  ASSERT_TRUE(restored.IsOk());
  const auto& orders = restored.Data().Orders;
  const auto found = std::find_if(orders.begin(), orders.end(),
                                  [&](const auto& each) { return each.Order.Id == orderId; });
  ASSERT_NE(found, orders.end());
  EXPECT_EQ(found->Order.Status, OrderStatus::Claimed);
  EXPECT_TRUE(store.Get().unconsumed.empty());  // confirmed to the store
  EXPECT_TRUE(restored.Data().LegacyOrders.empty());

  // The stopped app's own claim, had it gone on, finds the order claimed and ends.
  runtime_.Clock().Advance(std::chrono::seconds(2));
  ASSERT_TRUE(Until([&] { return Requests("/v1/Pay/Claim") == 2; }));
}

}  // namespace
}  // namespace payments_test
