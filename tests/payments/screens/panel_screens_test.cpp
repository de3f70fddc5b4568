/*
 * Brings up payment panels and the order history off screen, paints them to PNG files and reads
 * the pixels back. The fixture prepares the text shaper, UI resources, panel types and painter
 * first. A test then starts a hub with a distribution that leads to the wanted panel, or makes a
 * canvas itself, and calls Shoot. Shoot reports missing sprites and unreadable pictures; the QR
 * test goes further and decodes the pixels.
 */
#include <filesystem>

#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "payments/agents/agents_fixture.h"
#include "payments/agents/global_aggregation_agent.h"
#include "payments/agents/global_aggregation_pay_way_panel.h"
#include "payments/agents/ping_xx_pay_agent.h"
#include "payments/agents/ping_xx_pay_way_panel.h"
#include "payments/history/local_order_module.h"
#include "payments/history/order_history_panel.h"
#include "platform/engine/game_object.h"
#include "platform/qr/qr_code.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text_shaper.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"
#include "sdk_foundation/ui/sdk_ui_types.h"

namespace payments_test {
namespace {

namespace Agents = ZaraDuz::Agent;

// The panels as a player sees them: painted to PNG files in the build folder, which the test
// reads back as pixels.
class PanelScreensTest : public AgentsTest {
 protected:
  PanelScreensTest() : AgentsTest({"PingXXPay"}) {
    auto shaper = std::make_unique<qm::host::PangoTextShaper>();
    // The runtime's port takes ownership below, so the raw pointer is taken before the move. The
    // painter needs the same shaper, so that text is measured and painted alike.
    shaper_ = shaper.get();
    runtime_.Get().Set<qm::ui::TextShaperPort>(
        std::make_unique<qm::ui::TextShaperPort>(std::move(shaper)));
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::RegisterSdkUiTypes(qm::engine::TypeRegistry::Current());
    ZaraDuz::Module::RegisterOrderHistoryTypes(qm::engine::TypeRegistry::Current());
    // Must match the 720 by 1280 that Shoot passes to WritePng, or layout and picture would differ
    // in size.
    qm::ui::UiSystem::Current().SetScreenSize(720, 1280);
    painter_ = std::make_unique<qm::host::CairoPainter>(qm::testing::SourceFolder() / "resources",
                                                        *shaper_);
    std::filesystem::create_directories(folder_);
  }
  // Paints the screen to `<build>/payment_screens/<name>.png` and reads it back.
  qm::qr::Image Shoot(const std::string& name) {
    // A frame runs before the draw list is built, so that changes a test has just made are in the
    // picture.
    Frame();
    qm::ui::DrawList list;
    qm::ui::UiSystem::Current().BuildDrawList(list);
    const auto file = folder_ / (name + ".png");
    painter_->WritePng(list, 720, 1280, file, {1, 1, 1, 1});
    // The painter collects the sprites it could not find while it paints, so this check has to
    // follow WritePng.
    EXPECT_TRUE(painter_->MissingSprites().empty());
    auto image = qm::host::ReadPngPixels(file);
    EXPECT_TRUE(image.has_value()) << file;
    // The checks above do not stop the test, so an unreadable file gives an empty image here
    // instead of a bad access.
    return image.value_or(qm::qr::Image{});
  }

  // Not owned: the runtime's TextShaperPort holds the shaper.
  qm::host::PangoTextShaper* shaper_ = nullptr;
  std::unique_ptr<qm::host::CairoPainter> painter_;
  std::filesystem::path folder_ = std::filesystem::path(QM_BINARY_DIR) / "payment_screens";
};

TEST_F(PanelScreensTest, TheWebPayPanelsAndTheQrCodeThatThePictureShows) {
  StartHub(PayDistro("PingXX", R"([{"universalType": "Pingxx", "nuvraAgent": "PingXXPayAgent",
      "androidAgentInfo": {"androidAgent": "PingXXPay"}, "sdkParams": {"payway": "11"}}])"));
  // A cast to a reference throws std::bad_cast if the distribution led to another agent, so the
  // test ends here and not in a later call.
  auto& agent = dynamic_cast<Agents::PingXXPayAgent&>(*Hub().Pay());
  auto answer = agent.callPrePayInfo({});
  Shoot("web_pay_ways");
  // The pay way panel is removed and a frame is run, so that the second picture shows the QR code
  // without it.
  for (auto* child : Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas().Owner().Children())
    child->Destroy();
  Frame();

  const std::string address = "weixin://wxpay/bizpayurl?pr=12345678901234567";
  // The charge carries the address under credential.wx_pub_qr, and that string has to reach the QR
  // code unaltered.
  agent.HandleQRCodePurchase(
      "12345678901234567", 600,
      R"({"charge_essentials": {"credential": {"wx_pub_qr": ")" + address + R"("}}})");
  const auto picture = Shoot("web_pay_qr");
  // Decoding the painted pixels covers the whole way from the charge JSON through the panel to the
  // PNG file.
  EXPECT_EQ(qm::qr::Decode(picture), address);
}

// The question that a WeChat app payment asks when the app comes back without an answer.
TEST_F(PanelScreensTest, TheWeChatPaymentQuestion) {
  // The distribution differs from the web pay test in payway alone: "1" here, "11" there.
  StartHub(PayDistro("PingXX", R"([{"universalType": "Pingxx", "nuvraAgent": "PingXXPayAgent",
      "androidAgentInfo": {"androidAgent": "PingXXPay"}, "sdkParams": {"payway": "1"}}])"));
  auto& agent = dynamic_cast<Agents::PingXXPayAgent&>(*Hub().Pay());
  auto answer = agent.callPrePayInfo({});
  auto* ways = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
                   .Owner()
                   .GetComponentInChildren<ZaraDuz::Module::PingXXPayWayPanel>();
  ASSERT_TRUE(ways);
  // The path names each node from the panel down to the button, so it has to change together with
  // the template.
  ways->Owner()
      .Find("ContentNode/Scroll View/Viewport/Content/Center/微信App支付")
      ->GetComponent<qm::ui::Button>()
      ->Press();
  Frame();
  // Pressing the button is what completes the pre-pay answer. The cancel follows only then, as for
  // a payment that has already begun.
  ASSERT_TRUE(Until([&] { return answer.IsDone(); }));
  agent.recvPayCancel("7;p;x");
  // The cancel is answered with a pop window and not with an end of the payment; without this
  // check the picture could show an empty canvas.
  ASSERT_TRUE(Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
                  .Owner()
                  .GetComponentInChildren<Quillmarsh::Common::UI::QMPopWindowView>());
  Shoot("wechat_payment_question");
}

TEST_F(PanelScreensTest, ThePayWayChooser) {
  StartHub(PayDistro("GlobalAggregation", R"([
      {"universalType": "GlobalAggregation", "nuvraAgent": "GlobalAggregationAgent",
       "androidAgentInfo": {"androidAgent": "None"}},
      {"universalType": "PayerMax", "nuvraAgent": "PayerMaxPayAgent",
       "androidAgentInfo": {"androidAgent": "None"}},
      {"universalType": "Vv", "nuvraAgent": "VvAgent", "androidAgentInfo": {"androidAgent": "None"}}])"));
  http->SetDefaultHeader("x-distro-id", "sample-vietnam");
  Payment payment(http, false);
  const auto list = Await(payment.ListSku(false));
  // The purchase stays open until the chooser is answered, so its results are collected in the
  // background. Awaiting it here would never get as far as the chooser.
  auto bought = Collect(payment.Purchase(list.Data().at(0).Id, 1));
  ASSERT_TRUE(Until([] {
    return Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
               .Owner()
               .GetComponentInChildren<ZaraDuz::Module::GlobalAggregationPayWayPanel>() != nullptr;
  }));
  Shoot("pay_way_chooser");
  auto* panel = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas()
                    .Owner()
                    .GetComponentInChildren<ZaraDuz::Module::GlobalAggregationPayWayPanel>();
  // Closing the chooser without a choice must end the purchase stream; the wait below also leaves
  // no purchase open when the fixture is taken down.
  panel->Owner().Find("content/closeBtn")->GetComponent<qm::ui::Button>()->Press();
  ASSERT_TRUE(Until([&] { return bought->Ended(); }));
}

TEST_F(PanelScreensTest, TheOrderHistory) {
  StartHub(PayDistro("PingXX", R"([])"));
  auto& module = ZaraDuz::Module::LocalOrderModule::Instance();
  // The module is filled directly, so no store is asked. The two orders differ in id, product,
  // time and one flag, which gives two unlike rows.
  module.orders = {{"12345678901234567", "gems_60", 0, true, false},
                   {"12345678901234568", "reed_hat", 86400000, false, false}};
  // No pay agent has opened a panel in this test, so it makes the canvas that Show needs.
  auto& canvas = qm::engine::GameObject::Create("Canvas");
  canvas.AddComponent<qm::ui::Canvas>();
  ASSERT_TRUE(ZaraDuz::Module::OrderHistoryPanel::Show(&canvas));
  Shoot("order_history");
}

}  // namespace
}  // namespace payments_test
