#include <set>

#include "agents_fixture.h"
#include "payments/agents/global_aggregation_agent.h"
#include "payments/agents/global_aggregation_pay_way_panel.h"
#include "payments/agents/web_pay_agents.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/ui/sdk_ui_types.h"

namespace payments_test {
namespace {

namespace Agents = ZaraDuz::Agent;

constexpr const char* kAggregation = R"([
  {"universalType": "GlobalAggregation", "nuvraAgent": "GlobalAggregationAgent",
   "androidAgentInfo": {"androidAgent": "None"}},
  {"universalType": "GooglePlay", "nuvraAgent": "GooglePlayPayAgent",
   "androidAgentInfo": {"androidAgent": "GooglePlayPay"}},
  {"universalType": "PayerMax", "nuvraAgent": "PayerMaxPayAgent",
   "androidAgentInfo": {"androidAgent": "None"}}])";

constexpr const char* kAllWays = R"([
  {"universalType": "GlobalAggregation", "nuvraAgent": "GlobalAggregationAgent"},
  {"universalType": "GooglePlay", "nuvraAgent": "GooglePlayPayAgent",
   "androidAgentInfo": {"androidAgent": "GooglePlayPay"}},
  {"universalType": "PayerMax", "nuvraAgent": "PayerMaxPayAgent"},
  {"universalType": "Vv", "nuvraAgent": "VvAgent"}])";

class AggregationTest : public AgentsTest {
 protected:
  explicit AggregationTest(const char* agents = kAggregation)
      : AgentsTest({"GooglePlayPay"}), store(bridge_, phone_) {
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::RegisterSdkUiTypes(qm::engine::TypeRegistry::Current());
    qm::ui::UiSystem::Current().SetScreenSize(720, 1280);
    store.Get().products = {{"com.quillmarsh.sample.gems60", "60 Gems", "USD", "0.99", "$0.99"},
                            {"com.quillmarsh.sample.gems300", "300 Gems", "USD", "4.99", "$4.99"},
                            {"com.quillmarsh.sample.reedhat", "Reed Hat", "USD", "1.99", "$1.99"}};
    http->SetDefaultHeader("x-distro-id", "sample-vietnam");  // Google Play, PayerMax and Vv
    StartHub(PayDistro("GlobalAggregation", agents));
    payment = std::make_unique<Payment>(http, false);
  }
  Agents::GlobalAggregationAgent& Aggregator() {
    return dynamic_cast<Agents::GlobalAggregationAgent&>(*Hub().Pay());
  }
  qm::engine::GameObject* Panel() {
    auto* panel = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
                      .Owner()
                      .GetComponentInChildren<ZaraDuz::Module::GlobalAggregationPayWayPanel>();
    return panel ? &panel->Owner() : nullptr;
  }
  void Click(const char* path) {
    auto* node = Panel()->Find(path);
    ASSERT_TRUE(node) << path;
    node->GetComponent<qm::ui::Button>()->Press();
  }
  qm::sandbox::GooglePlayPayStandIn store;
  std::unique_ptr<Payment> payment;
};

TEST_F(AggregationTest, TheListShowsGooglePlaySkusAndEachWayGetsOnlyItsOwn) {
  const auto list = Await(payment->ListSku(false));
  ASSERT_TRUE(list.IsOk()) << list.Error().ToString();
  ASSERT_EQ(list.Data().size(), 3u);
  for (const auto& sku : list.Data())
    EXPECT_EQ(sku.Pay_type, PayV1::PayType::GooglePlay);
  EXPECT_EQ(list.Data()[0].Loc_price, "$0.99");
  // Vv has no agent here, so it is not offered.
  EXPECT_EQ(Aggregator().FinalSupportTypes(),
            (std::vector<Agents::SkuPayType>{Agents::SkuPayType::GooglePlay,
                                             Agents::SkuPayType::PayerMax}));
  // The Google Play agent asked the store for the Google Play SKUs' products only, each once a
  // request: each way's SKUs name the same store products, so another way's would repeat them.
  const auto asked = ArgsOf("callRequestProductInfo");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ((std::set<std::vector<std::string>>(asked.begin(), asked.end())),
            (std::set<std::vector<std::string>>{
                {"0", "com.quillmarsh.sample.gems60,com.quillmarsh.sample.gems300"},
                {"1", "com.quillmarsh.sample.reedhat"}}));
}

TEST_F(AggregationTest, PayingWithPayerMaxOpensThePageAndTheReturnClaimsOnce) {
  const auto list = Await(payment->ListSku(false));
  const auto sku = list.Data().at(0);
  auto bought = Collect(payment->Purchase(sku.Id, 1));
  ASSERT_TRUE(Until([&] { return Panel() != nullptr; }));
  Frame();
  // While it is under way, in the chooser or on the page, another purchase is refused at once.
  const auto refused = [&] {
    auto second = Collect(payment->Purchase(sku.Id, 1));
    return second->Ended() && second->items.size() == 1 &&
           second->items[0].Error().Error == PurchaseErrorKind::PaymentModuleNotReady;
  };
  EXPECT_TRUE(refused());
  EXPECT_TRUE(Panel()->Find("content/Panel/GPPay")->ActiveSelf());
  EXPECT_TRUE(Panel()->Find("content/Panel/Payermax")->ActiveSelf());
  EXPECT_FALSE(Panel()->Find("content/Panel/VVPay")->ActiveSelf());
  Click("content/Panel/Payermax");

  ASSERT_TRUE(Until([&] { return !runtime_.Device().OpenedUrls().empty(); }));
  EXPECT_TRUE(refused());
  Frame();
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 1u);
  const auto purchase = gateway->RequestsTo("/v1/Pay/Purchase").at(0).body;
  EXPECT_EQ(purchase.find(sku.Id.ToString()), std::string::npos);  // the PayerMax SKU instead
  EXPECT_NE(purchase.find("sku_id"), std::string::npos);
  EXPECT_NE(runtime_.Device().OpenedUrls().at(0).find("https://pay.corp.test/checkout/"),
            std::string::npos);

  // The player pays on the page, then comes back.
  const auto orderId = runtime_.Device().OpenedUrls().at(0).substr(31);
  qm::http::HttpRequest page;
  page.method = "POST";
  page.url = "/sandbox/Pay/Complete";
  page.body = R"({"order_id": ")" + orderId + R"("})";
  http->Send(std::move(page));
  runtime_.Engine().SetFocus(false);
  runtime_.Engine().SetFocus(true);
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
  ASSERT_TRUE(bought->items.at(0).IsOk()) << bought->items[0].Error().ToString();
  EXPECT_EQ(gateway->RequestsTo("/v1/Pay/Claim").at(0).body.find("claim_extra"), std::string::npos);

  // A later return to the app, with no payment running, raises nothing.
  int raised = 0;
  auto token =
      Hub().Callback().onPay.Subscribe([&](const std::optional<Agents::ParamPay>&, Agents::PayState,
                                           Agents::SdkAgent*) { ++raised; });
  runtime_.Engine().SetFocus(false);
  runtime_.Engine().SetFocus(true);
  Frame();
  EXPECT_EQ(raised, 0);
}

TEST_F(AggregationTest, ClosingTheChooserCancelsWithoutAnOrder) {
  const auto list = Await(payment->ListSku(false));
  auto bought = Collect(payment->Purchase(list.Data().at(0).Id, 1));
  ASSERT_TRUE(Until([&] { return Panel() != nullptr; }));
  Frame();
  Click("content/closeBtn");
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
  EXPECT_EQ(bought->items.at(0).Error().Error, PurchaseErrorKind::Cancelled);
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 0u);

  // A chooser that goes without a button answers as its close button would.
  auto again = Collect(payment->Purchase(list.Data().at(0).Id, 1));
  ASSERT_TRUE(Until([&] { return Panel() != nullptr; }));
  Panel()->Destroy();
  ASSERT_TRUE(Until([&] { return again->Ended(); }));
  EXPECT_EQ(again->items.at(0).Error().Error, PurchaseErrorKind::Cancelled);
  EXPECT_EQ(Requests("/v1/Pay/Purchase"), 0u);
}

TEST_F(AggregationTest, AWebPayWithoutAnAddressFailsAtOnce) {
  auto* payerMax = Hub().GetPayAgent(ZaraDuz::Config::UniversalSdkType::PayerMax);
  std::vector<std::string> failures;
  auto token = Hub().Callback().onPay.Subscribe(
      [&](const std::optional<Agents::ParamPay>& pay, Agents::PayState state, Agents::SdkAgent*) {
        if (state == Agents::PayState::Fail) failures.push_back(pay->extra.value_or(""));
      });
  for (const char* extra : {"", "not json", R"({"redirectUrl": ""})", R"({"other": 1})"}) {
    payerMax->callPay("1", "p", "n", 100, extra);
  }
  EXPECT_EQ(failures, std::vector<std::string>(4, "Get redirectUrl error"));
  EXPECT_TRUE(runtime_.Device().OpenedUrls().empty());
}

TEST_F(AggregationTest, SetExtraChoosesTheWaysAndAnUnreadableOneLeavesNone) {
  Await(payment->ListSku(false));
  Aggregator().callSetExtra(R"({"supportedPayTypes": [18]})");
  EXPECT_EQ(Aggregator().FinalSupportTypes(),
            std::vector<Agents::SkuPayType>{Agents::SkuPayType::PayerMax});
  Aggregator().callSetExtra("not json");
  EXPECT_TRUE(Aggregator().FinalSupportTypes().empty());
  // With no way offered the pre-pay answers at once and the purchase keeps its own SKU.
  auto answer = Aggregator().callPrePayInfo({});
  ASSERT_TRUE(answer.IsDone());
  EXPECT_FALSE(answer.Get().Extra);
}

class AggregationWithoutGooglePlayTest : public AgentsTest {
 protected:
  AggregationWithoutGooglePlayTest() : AgentsTest({}) {
    http->SetDefaultHeader("x-distro-id", "sample-vietnam");
    StartHub(PayDistro("GlobalAggregation", R"([
      {"universalType": "GlobalAggregation", "nuvraAgent": "GlobalAggregationAgent",
       "androidAgentInfo": {"androidAgent": "None"}},
      {"universalType": "PayerMax", "nuvraAgent": "PayerMaxPayAgent",
       "androidAgentInfo": {"androidAgent": "None"}}])"));
  }
};

TEST_F(AggregationWithoutGooglePlayTest, NoWayIsOfferedThatNoAgentCanTake) {
  Payment payment(http, false);
  Await(payment.ListSku(false));
  auto& aggregator = dynamic_cast<Agents::GlobalAggregationAgent&>(*Hub().Pay());
  // The list has Google Play SKUs, but only a PayerMax agent: the aggregator itself takes none.
  EXPECT_EQ(aggregator.FinalSupportTypes(),
            std::vector<Agents::SkuPayType>{Agents::SkuPayType::PayerMax});
}

// ---- Each way of the aggregator from catalogue to claim.

struct WayCase {
  const char* button;
  bool webPage;  // paid on the page the way opens, then the player returns to the game
};

void PrintTo(const WayCase& c, std::ostream* out) {
  *out << c.button;
}

class AggregatorWayTest : public AggregationTest, public ::testing::WithParamInterface<WayCase> {
 protected:
  AggregatorWayTest() : AggregationTest(kAllWays) {}
};

TEST_P(AggregatorWayTest, APurchaseGoesFromCatalogueToClaim) {
  ASSERT_NE(Hub().GetPayAgent(ZaraDuz::Config::UniversalSdkType::Vv), nullptr);
  int resolved = 0;
  payment->OnPurchaseResolved = [&](const Order&) { ++resolved; };
  const auto list = Await(payment->ListSku(false));
  ASSERT_TRUE(list.IsOk()) << list.Error().ToString();
  auto bought = Collect(payment->Purchase(list.Data().at(0).Id, 1));
  ASSERT_TRUE(Until([&] { return Panel() != nullptr; }));
  Frame();
  Click((std::string("content/Panel/") + GetParam().button).c_str());
  if (GetParam().webPage) {
    ASSERT_TRUE(Until([&] { return !runtime_.Device().OpenedUrls().empty(); }));
    const auto url = runtime_.Device().OpenedUrls().back();
    ASSERT_EQ(url.rfind("https://pay.corp.test/checkout/", 0), 0u) << url;
    qm::http::HttpRequest page;
    page.method = "POST";
    page.url = "/sandbox/Pay/Complete";
    page.body = R"({"order_id": ")" + url.substr(31) + R"("})";
    ASSERT_EQ(http->Send(std::move(page)).statusCode, 200);
    runtime_.Engine().SetFocus(false);
    runtime_.Engine().SetFocus(true);
  }
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
  ASSERT_EQ(bought->items.size(), 1u);
  ASSERT_TRUE(bought->items[0].IsOk()) << bought->items[0].Error().ToString();
  EXPECT_EQ(bought->items[0].Data().Status, OrderStatus::Claimed);
  EXPECT_EQ(resolved, 1);
  EXPECT_TRUE(store.Get().unconsumed.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryWay, AggregatorWayTest,
                         ::testing::Values(WayCase{"GPPay", false}, WayCase{"Payermax", true},
                                           WayCase{"VVPay", true}));

}  // namespace
}  // namespace payments_test
