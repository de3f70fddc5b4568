#include "agents_fixture.h"
#include "payments/agents/ping_xx_pay_agent.h"
#include "payments/agents/ping_xx_pay_way_panel.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "sdk_foundation/util/qr_code_utils.h"

namespace payments_test {
namespace {

namespace Agents = ZaraDuz::Agent;
using ZaraDuz::Module::PingXXPayWayPanel;

std::string PingXX(const std::string& payway) {
  return R"([{"universalType": "Pingxx", "nuvraAgent": "PingXXPayAgent",
             "androidAgentInfo": {"androidAgent": "PingXXPay"}, "sdkParams": {"payway": ")" +
         payway + R"("}}])";
}

class PingXXTest : public AgentsTest {
 protected:
  PingXXTest() : AgentsTest({"PingXXPay"}) {
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::RegisterSdkUiTypes(qm::engine::TypeRegistry::Current());
    qm::ui::UiSystem::Current().SetScreenSize(720, 1280);
    http->SetDefaultHeader("x-distro-id", "sample-china");
  }
  void Start(const std::string& payway) {
    StartHub(PayDistro("PingXX", PingXX(payway)));
    payment = std::make_unique<Payment>(http, false);
  }
  qm::engine::GameObject* Panel() {
    auto* panel = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
                      .Owner()
                      .GetComponentInChildren<PingXXPayWayPanel>();
    return panel ? &panel->Owner() : nullptr;
  }
  std::vector<std::string> PayWayButtons() {
    std::vector<std::string> names;
    for (auto* child :
         Panel()->Find("ContentNode/Scroll View/Viewport/Content/Center")->Children()) {
      if (child->ActiveSelf()) names.push_back(child->Name());
    }
    return names;
  }
  void Press(qm::engine::GameObject* node) {
    ASSERT_TRUE(node);
    node->GetComponent<qm::ui::Button>()->Press();
  }
  std::string TextAt(const char* path) {
    return Panel()->Find(path)->GetComponent<qm::ui::Text>()->GetText();
  }
  std::unique_ptr<Payment> payment;
};

TEST_F(PingXXTest, TheSettingsBitsChooseTheButtonsInOrder) {
  for (const auto& [payway, names] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"9", {"微信App支付", "微信扫码支付"}}}) {
    Start(payway);
    auto answer = Hub().Pay()->callPrePayInfo({});
    ASSERT_TRUE(Panel());
    EXPECT_EQ(PayWayButtons(), names);
    Press(Panel()->Find("ContentNode/TopBar/BackButton"));
    Frame();
    ASSERT_TRUE(Until([&] { return answer.IsDone(); }));
    EXPECT_EQ(answer.Get().PayWayOptionType, Agents::PayWayOptionType::Cancel);
    EXPECT_EQ(answer.Get().Extra, R"({"Channel":"","ClientIp":""})");
  }
}

TEST_F(PingXXTest, APanelThatGoesAwayWithoutAnswerEndsThePrePayAsCancelled) {
  Start("0");
  auto first = Hub().Pay()->callPrePayInfo({});
  EXPECT_TRUE(runtime_.Logged("PingXX配置中未选择任何支付方式"));
  auto second = Hub().Pay()->callPrePayInfo({});  // replaces the first
  ASSERT_TRUE(Until([&] { return first.IsDone(); }));
  EXPECT_EQ(first.Get().PayWayOptionType, Agents::PayWayOptionType::Cancel);
  EXPECT_EQ(first.Get().Extra, R"({"Channel":null,"ClientIp":null})");
  for (auto* panel : Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas().Owner().Children())
    panel->Destroy();
  Frame();
  ASSERT_TRUE(Until([&] { return second.IsDone(); }));
  EXPECT_EQ(second.Get().PayWayOptionType, Agents::PayWayOptionType::Cancel);
}

TEST_F(PingXXTest, AWeChatQrPaymentShowsTheCodeAndPollsUntilPaid) {
  Start("9");
  const auto list = Await(payment->ListSku(false));
  ASSERT_TRUE(list.IsOk());
  const auto sku = list.Data().at(0);
  auto bought = Collect(payment->Purchase(sku.Id, 1));
  ASSERT_TRUE(Until([&] { return Panel() != nullptr; }));
  Press(Panel()->Find("ContentNode/Scroll View/Viewport/Content/Center/微信扫码支付"));
  Frame();  // the panel closes on the next frame
  ASSERT_TRUE(
      Until([&] { return Panel() != nullptr && Panel()->Find("QRCodeNode")->ActiveSelf(); }));
  EXPECT_EQ(bridge_.CountCalls("callPay"), 0u);
  const auto purchase = gateway->RequestsTo("/v1/Pay/Purchase").at(0).body;
  EXPECT_NE(purchase.find(R"(\"Channel\":\"wx_pub_qr\",\"ClientIp\":\"\")"), std::string::npos);

  const auto& code =
      *Panel()->Find("QRCodeNode/QRCode")->GetComponent<qm::ui::RawImage>()->GetTexture();
  const auto scanned = ZaraDuz::Util::QRCodeUtils::ScanQrCode(code, 256, 256);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(scanned->rfind("weixin://wxpay/bizpayurl?pr=", 0), 0u);
  const std::string orderId = scanned->substr(28);
  EXPECT_EQ(TextAt("QRCodeNode/oderIdText"), "订单号：" + orderId);
  EXPECT_EQ(TextAt("QRCodeNode/priceText"), "¥6.00");
  EXPECT_FALSE(Panel()->Find("QRCodeNode/buttonConfirm")->ActiveSelf());

  // A poll every 3 s; the confirm button from 3 s on.
  Frame();
  runtime_.Frame(std::chrono::milliseconds(3100));
  ASSERT_TRUE(Until([&] { return Requests("/v1/Pay/QueryOrder") == 1; }));
  EXPECT_TRUE(Panel()->Find("QRCodeNode/buttonConfirm")->ActiveSelf());
  qm::http::HttpRequest page;
  page.method = "POST";
  page.url = "/sandbox/Pay/Complete";
  page.body = R"({"order_id": ")" + orderId + R"("})";
  http->Send(std::move(page));
  runtime_.Frame(std::chrono::milliseconds(3100));
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
  ASSERT_TRUE(bought->items.at(0).IsOk()) << bought->items[0].Error().ToString();
  Frame();
  EXPECT_EQ(Panel(), nullptr);
}

TEST_F(PingXXTest, AQrPanelThatGoesAwayWithoutAResultEndsThePurchaseAsCancelled) {
  Start("8");
  const auto list = Await(payment->ListSku(false));
  ASSERT_TRUE(list.IsOk());
  auto bought = Collect(payment->Purchase(list.Data().at(0).Id, 1));
  ASSERT_TRUE(Until([&] { return Panel() != nullptr; }));
  Press(Panel()->Find("ContentNode/Scroll View/Viewport/Content/Center/微信扫码支付"));
  Frame();
  ASSERT_TRUE(
      Until([&] { return Panel() != nullptr && Panel()->Find("QRCodeNode")->ActiveSelf(); }));
  Panel()->Destroy();
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
  EXPECT_EQ(bought->items.at(0).Error().Error, PurchaseErrorKind::Cancelled);
}

TEST_F(PingXXTest, TheQrPanelStopsAskingAfter600Seconds) {
  Start("8");
  auto& agent = dynamic_cast<Agents::PingXXPayAgent&>(*Hub().Pay());
  int asked = 0;
  auto token = Hub().Callback().onQueryOrder.Subscribe([&](std::int64_t) {
    ++asked;
    return qm::Task<bool>::FromResult(false);
  });
  agent.HandleQRCodePurchase(
      "42", 600, R"({"charge_essentials": {"credential": {"wx_pub_qr": "weixin://x"}}})");
  Frame();
  for (int i = 0; i < 250; ++i)
    runtime_.Frame(std::chrono::milliseconds(3001));
  EXPECT_LT(asked, 201);
  EXPECT_GT(asked, 190);
  const int before = asked;
  for (int i = 0; i < 5; ++i)
    runtime_.Frame(std::chrono::milliseconds(3001));
  EXPECT_EQ(asked, before);

  std::vector<std::string> failures;
  auto pays = Hub().Callback().onPay.Subscribe(
      [&](const std::optional<Agents::ParamPay>& pay, Agents::PayState state, Agents::SdkAgent*) {
        if (state == Agents::PayState::Fail) failures.push_back(pay->extra.value_or(""));
      });
  agent.HandleQRCodePurchase("43", 600, "");
  agent.HandleQRCodePurchase("43", 600, R"({"charge_essentials": {}})");
  agent.HandleQRCodePurchase("43", 600, "{bad");
  EXPECT_EQ(failures, (std::vector<std::string>{"Get redirectUrl error", "Get wx_pub_qr url error",
                                                "Get redirectUrl error"}));
}

TEST_F(PingXXTest, AWeChatAppCancelWaitsForThePlayersAnswer) {
  Start("1");
  auto& agent = dynamic_cast<Agents::PingXXPayAgent&>(*Hub().Pay());
  auto answer = agent.callPrePayInfo({});
  Press(Panel()->Find("ContentNode/Scroll View/Viewport/Content/Center/微信App支付"));
  Frame();
  ASSERT_TRUE(Until([&] { return answer.IsDone(); }));
  EXPECT_EQ(agent.CurrentPayWay(), "wx");
  std::vector<Agents::PayState> states;
  auto pays = Hub().Callback().onPay.Subscribe([&](const std::optional<Agents::ParamPay>&,
                                                   Agents::PayState state,
                                                   Agents::SdkAgent*) { states.push_back(state); });
  agent.recvPayCancel("7;p;x");
  EXPECT_TRUE(states.empty());
  auto* dialog = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
                     .Owner()
                     .GetComponentInChildren<Quillmarsh::Common::UI::QMPopWindowView>();
  ASSERT_TRUE(dialog);
  dialog->Owner().Find("content/cancelButton")->GetComponent<qm::ui::Button>()->Press();
  EXPECT_EQ(states, std::vector<Agents::PayState>{Agents::PayState::Cancel});
}

}  // namespace
}  // namespace payments_test
