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
}

TEST_F(PingXXTest, AQrPayThatCannotBeReadFailsWithoutAPanel) {
  Start("8");
  auto& agent = dynamic_cast<Agents::PingXXPayAgent&>(*Hub().Pay());
  std::vector<std::string> failures;
  auto pays = Hub().Callback().onPay.Subscribe(
      [&](const std::optional<Agents::ParamPay>& pay, Agents::PayState state, Agents::SdkAgent*) {
        if (state == Agents::PayState::Fail) failures.push_back(pay->extra.value_or(""));
      });
  const std::string code = R"({"charge_essentials": {"credential": {"wx_pub_qr": "weixin://x"}}})";
  struct Case {
    const char* orderId;
    std::string extra;
    const char* failure;
  };
  for (const auto& [orderId, extra, failure] : std::vector<Case>{
           {"43", "", "Get redirectUrl error"},
           {"43", R"({"charge_essentials": {}})", "Get wx_pub_qr url error"},
           {"43", "{bad", "Get redirectUrl error"},
           {"43", R"([{"charge_essentials": {}}])", "Get redirectUrl error"},
           {"43", R"("weixin://x")", "Get redirectUrl error"},
           {"order-43", code, "Get redirectUrl error"},
           {"", code, "Get redirectUrl error"},
           // An order id is a run of decimal digits, nothing else.
           {"-1", code, "Get redirectUrl error"},
           {"+42", code, "Get redirectUrl error"},
           {" 42 ", code, "Get redirectUrl error"},
           {"42\n", code, "Get redirectUrl error"},
           {"9223372036854775808", code, "Get redirectUrl error"},
       }) {
    failures.clear();
    agent.HandleQRCodePurchase(orderId, 600, extra);
    EXPECT_EQ(failures, std::vector<std::string>{failure}) << orderId << " " << extra;
    Frame();
    EXPECT_EQ(Panel(), nullptr) << orderId << " " << extra;
  }
}

TEST_F(PingXXTest, TheQrPanelsButtonsReportThePayOnceAndCloseIt) {
  Start("8");
  auto& agent = dynamic_cast<Agents::PingXXPayAgent&>(*Hub().Pay());
  std::vector<std::pair<Agents::PayState, std::optional<std::string>>> pays;
  auto token = Hub().Callback().onPay.Subscribe(
      [&](const std::optional<Agents::ParamPay>& pay, Agents::PayState state, Agents::SdkAgent*) {
        pays.emplace_back(state, pay ? pay->orderId : std::nullopt);
      });
  for (const auto& [button, state] : std::vector<std::pair<const char*, Agents::PayState>>{
           {"QRCodeNode/buttonConfirm", Agents::PayState::Success},
           {"QRCodeNode/buttonCancel", Agents::PayState::Cancel}}) {
    pays.clear();
    agent.HandleQRCodePurchase(
        "42", 600, R"({"charge_essentials": {"credential": {"wx_pub_qr": "weixin://x"}}})");
    Frame();
    runtime_.Frame(std::chrono::milliseconds(3100));  // the confirm button shows from 3 s on
    ASSERT_TRUE(Panel()) << button;
    ASSERT_TRUE(Panel()->Find(button)->ActiveInHierarchy()) << button;
    Press(Panel()->Find(button));
    EXPECT_EQ(pays, (std::vector<std::pair<Agents::PayState, std::optional<std::string>>>{
                        {state, std::string()}}))
        << button;
    Frame();
    EXPECT_EQ(Panel(), nullptr) << button;
    EXPECT_EQ(pays.size(), 1u) << button;  // the closing reports nothing more
  }
}

TEST_F(PingXXTest, AnAlipayPaymentGoesToTheJavaAgentAndItsCancelEndsThePurchaseAtOnce) {
  Start("3");
  phone_.Get().payOutcome = "silent";
  auto& agent = dynamic_cast<Agents::PingXXPayAgent&>(*Hub().Pay());
  const auto list = Await(payment->ListSku(false));
  ASSERT_TRUE(list.IsOk());
  for (const bool paid : {true, false}) {
    const auto calls = bridge_.CountCalls("callPay");
    auto bought = Collect(payment->Purchase(list.Data().at(0).Id, 1));
    ASSERT_TRUE(Until([&] { return Panel() != nullptr; }));
    EXPECT_EQ(PayWayButtons(), (std::vector<std::string>{"微信App支付", "支付宝App支付"}));
    Press(Panel()->Find("ContentNode/Scroll View/Viewport/Content/Center/支付宝App支付"));
    Frame();
    ASSERT_TRUE(Until([&] { return bridge_.CountCalls("callPay") == calls + 1; }));
    EXPECT_EQ(agent.CurrentPayWay(), "alipay");
    EXPECT_NE(gateway->RequestsTo("/v1/Pay/Purchase")
                  .back()
                  .body.find(R"(\"Channel\":\"alipay\",\"ClientIp\":\"\")"),
              std::string::npos);
    EXPECT_EQ(Panel(), nullptr);  // no QR code for this way
    const auto args = ArgsOf("callPay").back();
    const std::string arg = args.at(0) + ";" + args.at(1) + ";" + args.at(4);
    if (paid) {
      qm::http::HttpRequest page;
      page.method = "POST";
      page.url = "/sandbox/Pay/Complete";
      page.body = R"({"order_id": ")" + args.at(0) + R"("})";
      ASSERT_EQ(http->Send(std::move(page)).statusCode, 200);
      agent.recvPaySuccess(arg);
    } else {
      agent.recvPayCancel(arg);
      EXPECT_FALSE(Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
                       .Owner()
                       .GetComponentInChildren<Quillmarsh::Common::UI::QMPopWindowView>());
    }
    ASSERT_TRUE(Until([&] { return bought->Ended(); }));
    ASSERT_EQ(bought->items.size(), 1u);
    if (paid) {
      ASSERT_TRUE(bought->items[0].IsOk()) << bought->items[0].Error().ToString();
      EXPECT_EQ(bought->items[0].Data().Status, OrderStatus::Claimed);
    } else {
      EXPECT_EQ(bought->items[0].Error().Error, PurchaseErrorKind::Cancelled);
    }
  }
}

TEST_F(PingXXTest, AWeChatAppCancelWaitsForThePlayersAnswer) {
  Start("1");
  auto& agent = dynamic_cast<Agents::PingXXPayAgent&>(*Hub().Pay());
  auto answer = agent.callPrePayInfo({});
  Press(Panel()->Find("ContentNode/Scroll View/Viewport/Content/Center/微信App支付"));
  Frame();
  ASSERT_TRUE(Until([&] { return answer.IsDone(); }));
  EXPECT_EQ(agent.CurrentPayWay(), "wx");
  std::vector<std::pair<Agents::PayState, std::optional<std::string>>> states;
  auto pays = Hub().Callback().onPay.Subscribe(
      [&](const std::optional<Agents::ParamPay>& pay, Agents::PayState state, Agents::SdkAgent*) {
        states.emplace_back(state, pay ? pay->orderId : std::nullopt);
      });
  const auto dialog = [] {
    return Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
        .Owner()
        .GetComponentInChildren<Quillmarsh::Common::UI::QMPopWindowView>();
  };
  struct Case {
    const char* answer;  // the dialog's button, or null for a success the Java agent reports
    const char* text;
    Agents::PayState state;
  };
  for (const auto& [button, text, state] :
       std::vector<Case>{{"content/confirmButton", "已完成", Agents::PayState::Success},
                         {"content/cancelButton", "未完成", Agents::PayState::Cancel},
                         {nullptr, "", Agents::PayState::Success}}) {
    states.clear();
    agent.recvPayCancel("7;p;x");
    EXPECT_TRUE(states.empty());
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->Owner().Find("title")->GetComponent<qm::ui::Text>()->GetText(), "确认支付");
    if (button) {
      auto* node = dialog()->Owner().Find(button);
      EXPECT_EQ(node->Find("Text")->GetComponent<qm::ui::Text>()->GetText(), text);
      node->GetComponent<qm::ui::Button>()->Press();
    } else {
      agent.recvPaySuccess("7;p;x");
    }
    EXPECT_EQ(states, (std::vector<std::pair<Agents::PayState, std::optional<std::string>>>{
                          {state, std::string("7")}}))
        << text;
    Frame();
    EXPECT_FALSE(dialog()) << text;
  }
}

}  // namespace
}  // namespace payments_test
