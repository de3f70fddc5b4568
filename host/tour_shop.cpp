// The tour's shop steps, after the sign-in: the catalogue at the store's prices, a purchase from
// catalogue to claim through the distribution's way of paying, the gems it grants, and the order
// history. Global pays through Google Play; china by web pay with its QR code, which the tour
// reads back from the picture of the panel and pays as the sandbox's pay page does; vietnam
// through the aggregator's chooser, by PayerMax's web page and by Google Play.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/cairo_painter.h"
#include "host/sandbox_phone.h"
#include "host/tour_driver.h"
#include "host/tour_steps.h"
#include "payments/agents/global_aggregation_pay_way_panel.h"
#include "payments/agents/ping_xx_pay_way_panel.h"
#include "payments/history/order_history_panel.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/http/http_client.h"
#include "platform/qr/qr_code.h"
#include "platform/ui/text.h"
#include "sandbox/android/google_play_pay_stand_in.h"
#include "sandbox/gateway/gateway.h"
#include "sdk_foundation/ui/common_ui_utils.h"

namespace qm::host {
namespace {

// The three paths below are built from this string while the program starts. Within one file such
// constants are initialized in the order they are written, so this one has to stay above them.
const std::string kShop = "ShopScreen";
const std::string kShopItems = kShop + "/Card/Items/";
const std::string kShopStatus = kShop + "/Card/Status";
const std::string kWallet = kShop + "/Card/Build";
// What follows either prefix is taken as the order id: the QR code's text and the checkout page's
// address are both cut at the prefix's length.
constexpr const char* kQrPrefix = "weixin://wxpay/bizpayurl?pr=";
constexpr const char* kCheckoutPrefix = "https://pay.corp.test/checkout/";

// The gems on the shop's wallet line ("60 gems · Reed Hat").
int Gems(TourDriver& tour) {
  const auto text = tour.TextAt(kWallet);
  try {
    // Reads the leading digits and stops at the first other character, so "60 gems · Reed Hat"
    // gives 60. A line that starts with no number, or with one too large for an int, throws and is
    // reported with its text.
    return std::stoi(text);
  } catch (const std::exception&) {
    Expect(false, "the wallet line reads \"" + text + "\"");
  }
  return 0;
}

// The panel's object under the SDK's canvas, or null while there is none. The steps use null both
// to wait for a panel to open and to check that it has closed, so look it up afresh rather than
// keep the pointer across frames.
template <class Panel>
engine::GameObject* PanelOf() {
  auto* panel =
      Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas().Owner().GetComponentInChildren<Panel>();
  return panel ? &panel->Owner() : nullptr;
}

// Null counts as not active, so the result of a Find can be passed straight in.
bool Active(engine::GameObject* object) {
  return object && object->ActiveInHierarchy();
}

// Waits for the purchase's outcome on the shop's status line and checks that it was bought.
void ExpectBought(TourDriver& tour, int gemsBefore, int gems) {
  // Anything other than "Buying" ends the wait, so a refused or failed purchase is reported with
  // its own status text by the "Bought" check and not as a timeout. Call this only after the click
  // or payment that sets the purchase going.
  const bool ended = tour.RunUntil(std::chrono::seconds(40),
                                   [&] { return !tour.TextAt(kShopStatus).starts_with("Buying"); });
  const auto status = tour.TextAt(kShopStatus);
  Expect(ended, "the purchase has not ended: \"" + status + "\"");
  Expect(status.starts_with("Bought"), "the status reads \"" + status + "\"");
  // The gain is exact: with 60 gems before and 60 bought the wallet must read 120. The caller
  // therefore reads gemsBefore ahead of the payment.
  Expect(Gems(tour) == gemsBefore + gems, "the wallet went from " + std::to_string(gemsBefore) +
                                              " to " + std::to_string(Gems(tour)) + " gems");
}

// The sandbox's pay page reports that the player paid `orderId`, as a web page's server does.
void PayOnThePage(TourDriver& tour, SandboxPhone& phone, const std::string& orderId) {
  const auto* gateway = phone.LocalGateway();
  Expect(gateway != nullptr, "no local gateway to pay on");
  auto options = gateway->ClientOptions();
  const auto client = http::HttpClient::Create(std::move(options));
  http::HttpRequest page;
  page.method = "POST";
  page.url = "/sandbox/Pay/Complete";
  page.headers.Set("Content-Type", "application/json");
  page.body = R"({"order_id": ")" + orderId + R"("})";
  // 0 means no answer yet, -1 that the request failed without a reply, and any other value is the
  // HTTP status. Both callbacks share ownership of the number, so one that runs after the
  // ten-second wait has given up still writes to live memory.
  auto status = std::make_shared<std::atomic<int>>(0);
  client->Start(
      std::move(page), {}, [status](http::HttpResponse reply) { *status = reply.statusCode; },
      [status](std::exception_ptr) { *status = -1; });
  // Waiting through RunUntil keeps the game's frames running while the request is under way.
  tour.RunUntil(std::chrono::seconds(10), [&] { return *status != 0; });
  Expect(*status == 200, "the pay page's report answered " + std::to_string(*status));
}

// The text of the QR code that the picture in `file` shows.
std::optional<std::string> ReadQrCode(const std::filesystem::path& file) {
  // An unreadable picture and one without a decodable code both come back without a text; the
  // caller reports them alike.
  const auto image = ReadPngPixels(file);
  if (!image) return std::nullopt;
  return qr::Decode(*image);
}

// A copy of the addresses opened so far, oldest first, as callers compare its size before and
// after a click and then take the last. With any device port but the desktop one it is empty, so a
// wait for a new page runs out.
std::vector<std::string> OpenedUrls() {
  auto* desk =
      dynamic_cast<engine::DesktopDevicePort*>(&Runtime::Current().Get<engine::DevicePort>());
  return desk ? desk->OpenedUrls() : std::vector<std::string>{};
}

bool OpenShop(TourDriver& tour) {
  return tour.Step("the shop shows the catalogue at the store's prices", [&] {
    tour.Click(kMenuItems + "Shop");
    tour.Frames(2);
    Expect(tour.Engine().Find(kShop) != nullptr,
           "no shop; the menu reads \"" + tour.TextAt(kMenuStatus) + "\"");
    // Any change from the loading text ends the wait; the exact comparison below then separates a
    // loaded catalogue from an error message.
    const bool loaded = tour.RunUntil(std::chrono::seconds(30), [&] {
      return tour.TextAt(kShopStatus) != "Loading the catalogue…";
    });
    Expect(loaded, "no catalogue after 30 s");
    const auto status = tour.TextAt(kShopStatus);
    Expect(status == "Choose a product", "the status reads \"" + status + "\"");
    const auto label = tour.TextAt(kShopItems + "Buy-gems_60/Text");
    const auto price = tour.Options().distro == "china" ? "¥6.00" : "$0.99";
    // Google Play's price: the store's own text from a fresh fetch; a later listing answers from
    // the finished fetch, which has only the currency's code and the amount.
    const bool store = tour.Options().distro == "vietnam" && label == "60 Gems · USD 0.99";
    // China must read "60 Gems · ¥6.00" and the others "60 Gems · $0.99"; vietnam alone may also
    // read "60 Gems · USD 0.99".
    Expect(store || label == std::string("60 Gems · ") + price,
           "the product reads \"" + label + "\"");
    tour.Frames(2);
    tour.Screenshot("shop-catalogue");
  });
}

bool GooglePlayPurchase(TourDriver& tour, SandboxPhone& phone) {
  return tour.Step("buying 60 gems through Google Play, from catalogue to claim", [&] {
    const int before = Gems(tour);
    // Counted before the purchase because the gateway may already hold claims from earlier; only a
    // higher count afterwards proves that this order was claimed. Without a local gateway the
    // count stays 0 and the check is skipped.
    const auto claims =
        phone.LocalGateway() ? phone.LocalGateway()->RequestsTo("/v1/Pay/Claim").size() : 0;
    tour.Click(kShopItems + "Buy-gems_60");
    ExpectBought(tour, before, 60);
    tour.Screenshot("shop-bought");
    if (auto* store = phone.GooglePlayStore()) {
      // The lock covers the look at the store's purchases. A consumable bought through Google Play
      // has to be consumed before it can be bought again, so one left here would block the next
      // purchase of the same product.
      std::lock_guard lock(store->Get().mutex);
      Expect(store->Get().unconsumed.empty(), "the store still holds the purchase unconsumed");
    }
    if (phone.LocalGateway()) {
      Expect(phone.LocalGateway()->RequestsTo("/v1/Pay/Claim").size() > claims,
             "the order was never claimed");
    }
  });
}

// Three steps on one purchase: the first leaves the panel open for the second, and the second
// hands the order id to the third. Each early return is there because the next step has nothing to
// work on when the one before has failed.
bool WebPayWithQrCode(TourDriver& tour, SandboxPhone& phone) {
  bool ok = tour.Step("web pay offers WeChat's app and QR-code ways", [&] {
    tour.Click(kShopItems + "Buy-gems_60");
    const bool shown = tour.RunUntil(std::chrono::seconds(20), [&] {
      return PanelOf<ZaraDuz::Module::PingXXPayWayPanel>() != nullptr;
    });
    Expect(shown, "no pay-way panel");
    tour.Frames(2);
    tour.Screenshot("shop-web-pay-ways");
    const auto ways = PanelOf<ZaraDuz::Module::PingXXPayWayPanel>()->Path() +
                      "/ContentNode/Scroll View/Viewport/Content/Center/";
    Expect(Active(tour.Engine().Find(ways + "微信App支付")), "no WeChat app button");
    Expect(Active(tour.Engine().Find(ways + "微信扫码支付")), "no WeChat QR-code button");
  });
  if (!ok) return false;
  std::string orderId;
  ok &= tour.Step("the QR code in the picture of the panel is the order's pay address", [&] {
    tour.Click(PanelOf<ZaraDuz::Module::PingXXPayWayPanel>()->Path() +
               "/ContentNode/Scroll View/Viewport/Content/Center/微信扫码支付");
    const bool shown = tour.RunUntil(std::chrono::seconds(20), [&] {
      auto* panel = PanelOf<ZaraDuz::Module::PingXXPayWayPanel>();
      // The panel is already open before the code is shown, so its presence is not enough; the
      // node with the code must be active too.
      return panel && Active(panel->Find("QRCodeNode"));
    });
    Expect(shown, "no QR code");
    tour.Frames(2);
    const auto scanned = ReadQrCode(tour.Picture("shop-qr-code"));
    Expect(scanned.has_value(), "the picture shows no readable QR code");
    Expect(scanned->starts_with(kQrPrefix), "the QR code reads \"" + *scanned + "\"");
    // If the text after the prefix is "A17", the order id is "A17" and the panel must read
    // "订单号：A17". Comparing the two shows that the picture and the label name the same order.
    orderId = scanned->substr(std::string(kQrPrefix).size());
    const auto panel = PanelOf<ZaraDuz::Module::PingXXPayWayPanel>()->Path();
    const auto shownId = tour.TextAt(panel + "/QRCodeNode/oderIdText");
    Expect(shownId == "订单号：" + orderId, "the panel names \"" + shownId + "\"");
    Expect(tour.TextAt(panel + "/QRCodeNode/priceText") == "¥6.00", "the price is not ¥6.00");
  });
  if (!ok) return false;
  ok &= tour.Step("paid on the sandbox's pay page, the order is claimed and the panel closes", [&] {
    // The order is still unpaid here, so the wallet does not yet hold its gems.
    const int before = Gems(tour);
    PayOnThePage(tour, phone, orderId);
    ExpectBought(tour, before, 60);
    tour.Frames(2);
    Expect(PanelOf<ZaraDuz::Module::PingXXPayWayPanel>() == nullptr, "the QR panel stayed open");
    tour.Screenshot("shop-bought");
  });
  return ok;
}

bool AggregatorPurchases(TourDriver& tour, SandboxPhone& phone) {
  using ZaraDuz::Module::GlobalAggregationPayWayPanel;
  // Starts a purchase, waits for the chooser and returns the path of its buttons with a closing
  // slash, ready for a button's name to be appended.
  const auto choose = [&](const std::string& product) {
    tour.Click(kShopItems + product);
    const bool shown = tour.RunUntil(std::chrono::seconds(20), [&] {
      return PanelOf<GlobalAggregationPayWayPanel>() != nullptr;
    });
    Expect(shown, "no chooser");
    tour.Frames(2);
    return PanelOf<GlobalAggregationPayWayPanel>()->Path() + "/content/Panel/";
  };
  bool ok = tour.Step("the aggregator's chooser offers the ways that its agents take", [&] {
    const auto ways = choose("Buy-gems_60");
    tour.Screenshot("shop-pay-ways");
    for (const char* way : {"GPPay", "Payermax", "VVPay"})
      Expect(Active(tour.Engine().Find(ways + way)), std::string("no ") + way + " button");
    // The choice is the next step's; the chooser stays open for it.
  });
  if (!ok) return false;
  ok &= tour.Step("paying with PayerMax on its web page, claimed on the return to the game", [&] {
    const int before = Gems(tour);
    // Pages opened earlier stay in the list, so a new one shows as growth in its size and is then
    // the last entry.
    const auto opened = OpenedUrls().size();
    tour.Click(PanelOf<GlobalAggregationPayWayPanel>()->Path() + "/content/Panel/Payermax");
    const bool page =
        tour.RunUntil(std::chrono::seconds(20), [&] { return OpenedUrls().size() > opened; });
    Expect(page, "no pay page opened");
    const auto url = OpenedUrls().back();
    Expect(url.starts_with(kCheckoutPrefix), "the page is " + url);
    PayOnThePage(tour, phone, url.substr(std::string(kCheckoutPrefix).size()));
    // The player comes back from the browser.
    tour.Engine().SetFocus(false);
    tour.Frames(1);
    tour.Engine().SetFocus(true);
    ExpectBought(tour, before, 60);
    tour.Screenshot("shop-bought-payermax");
  });
  // Runs even if the PayerMax step failed, as it opens a chooser of its own for another product.
  ok &= tour.Step("paying with Google Play through the aggregator", [&] {
    const int before = Gems(tour);
    // The call to choose runs first and brings up the chooser; the outer click then presses the
    // button at the path it returned.
    tour.Click(choose("Buy-gems_300") + "GPPay");
    ExpectBought(tour, before, 300);
    if (auto* store = phone.GooglePlayStore()) {
      std::lock_guard lock(store->Get().mutex);
      Expect(store->Get().unconsumed.empty(), "the store still holds the purchase unconsumed");
    }
  });
  return ok;
}

bool OrderHistory(TourDriver& tour) {
  bool ok = tour.Step("the order history lists the claimed orders", [&] {
    tour.Click(kShopItems + "Orders");
    engine::GameObject* panel = nullptr;
    // The result of the wait is not needed, since the captured pointer stays null if no panel
    // appears. This panel is looked for under the shop, unlike the pay panels on the SDK's canvas.
    tour.RunUntil(std::chrono::seconds(5), [&] {
      auto* found = tour.Find(kShop).GetComponentInChildren<ZaraDuz::Module::OrderHistoryPanel>();
      panel = found ? &found->Owner() : nullptr;
      return panel != nullptr;
    });
    Expect(panel != nullptr, "no history panel");
    tour.Frames(2);
    tour.Screenshot("shop-orders");
    int rows = 0;
    for (auto* row : panel->Find("Table/Viewport/Content")->Children()) {
      // Inactive children are not counted, so they cannot make an empty history pass.
      if (!row->ActiveSelf()) continue;
      ++rows;
      const auto id = row->Find("OrderIdText")->GetComponent<ui::Text>()->GetText();
      Expect(!id.empty(), "a row without its order id");
    }
    Expect(rows >= 1, "the history has no rows");
    tour.Click(panel->Path() + "/TopBar/BackButton");
    tour.Frames(2);
    Expect(tour.Find(kShop).GetComponentInChildren<ZaraDuz::Module::OrderHistoryPanel>() == nullptr,
           "the history stayed open");
  });
  ok &= tour.Step("leaving the shop shows the wallet on the menu", [&] {
    // Read before leaving, because the wallet line goes away with the shop. The menu must then
    // show the very same text, not just the same number of gems.
    const auto wallet = tour.TextAt(kWallet);
    tour.Click(kShopItems + "Back");
    tour.Frames(2);
    Expect(tour.Engine().Find(kShop) == nullptr, "the shop stayed open");
    const auto status = tour.TextAt(kMenuStatus);
    Expect(status == wallet, "the menu reads \"" + status + "\"");
  });
  return ok;
}

}  // namespace

bool ShopTour(TourDriver& tour, SandboxPhone& phone) {
  // Every later step clicks inside the shop, so nothing else is tried when it does not open.
  if (!OpenShop(tour)) return false;
  bool ok = true;
  const auto& distro = tour.Options().distro;
  if (distro == "china") {
    ok &= WebPayWithQrCode(tour, phone);
  } else if (distro == "vietnam") {
    ok &= AggregatorPurchases(tour, phone);
  } else {
    ok &= GooglePlayPurchase(tour, phone);
  }
  // The &= does not short-circuit: the history and the way back to the menu are run even after a
  // failed purchase, and the failure still counts in the result.
  ok &= OrderHistory(tour);
  return ok;
}

}  // namespace qm::host
