#include "shop.h"

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "accounts/account_state_manager.h"
#include "accounts/sdk_events.h"
#include "launcher/states/quillmarsh_service.h"
#include "payments/history/local_order_module.h"
#include "payments/payment.h"
#include "payments/prop.h"
#include "platform/base/console.h"
#include "platform/base/event.h"
#include "platform/base/runtime.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/files/preferences.h"
#include "platform/json/binder.h"
#include "platform/text/enum_names.h"
#include "real_name.h"
#include "sample_menu.h"

namespace orvane {
namespace {

namespace Features = Quillmarsh::Services::Accounts::Features;
using Features::GenericItemConfig;
using Features::Order;
using Features::OrderStatus;
using Features::Payment;
using Features::PurchaseErrorKind;
using Features::SKU;
using Quillmarsh::Services::Accounts::Sdk::AccountResult;
using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;
using Quillmarsh::Services::Accounts::Sdk::SdkEvents;

// What each product gives, by the prop id of its item configuration in the catalogue.
struct Goods {
  const char* propId;
  std::int32_t gems;
  const char* item;  // an item to own instead of gems
};
constexpr Goods kGoods[] = {
    {"gems_60", 60, nullptr},
    {"gems_300", 300, nullptr},
    {"reed_hat", 0, "Reed Hat"},
};

// What the shop keeps for the life of the process: a runtime slot, so that nothing outlives the
// runtime and a restarted app starts afresh.
struct ShopState {
  std::unique_ptr<Payment> payment;
  qm::engine::Handle<SampleMenu> menu;
  qm::engine::Handle<SampleMenu> screen;  // the shop's own screen while it is open
  bool buying = false;
  std::function<void()> detach;
  qm::SubscriptionBag work;

  // The runtime's end: the work and the SDK's events go before the SDK does.
  void Stop() {
    work.Clear();
    if (detach) detach();
    detach = nullptr;
    payment.reset();
  }
};

ShopState& State() {
  return qm::Runtime::Current().Get<ShopState>();
}

// The outcome for the player: on the shop's status line while it is open, and on the menu's.
void Status(const std::string& text) {
  qm::Log::Info("[Orvane] " + text);
  auto& state = State();
  if (auto* screen = state.screen.TryGet()) screen->SetStatus(text);
  if (auto* menu = state.menu.TryGet()) menu->SetStatus(text);
}

bool SignedIn() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->HasLoggedIn();
}

// Each player has a wallet of their own on the device: "orvane.wallet.<player id>.<name>".
std::string WalletKey(const char* name) {
  const auto manager = AccountStateManager::Instance();
  const auto player = SignedIn() && manager->State->User ? manager->State->User->Id : 0;
  return "orvane.wallet." + std::to_string(player) + "." + name;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = std::min(text.find(',', start), text.size());
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void NoteInHistory(const Order& order, const GenericItemConfig& item);
bool Grant(const Order& order);

// The payment feature, made once the SDK runs; null, with a log line, without it.
Payment* Payments() {
  auto& state = State();
  if (state.payment) return state.payment.get();
  try {
    const auto sdk = Generated::QuillmarshSdkClient::QuillmarshService::GetSdk();
    state.payment = std::make_unique<Payment>(sdk->httpClient, false);
  } catch (const std::exception& e) {
    qm::Log::Warning(std::string("[Orvane] the shop has no SDK: ") + e.what());
    return nullptr;
  }
  // The SDK tells the game of every purchase that ends claimed, before its result.
  state.payment->OnPurchaseResolved = [](const Order& order) { Grant(order); };
  return state.payment.get();
}

// Gives what a claimed order bought, once per order, and then tells the SDK that it is granted.
// True when it was granted now.
bool Grant(const Order& order) {
  auto* payment = Payments();
  if (!payment) return false;
  auto wallet = Wallet::Load();
  if (wallet.grantedOrders.contains(order.Id)) {
    payment->ConfirmOrder(order);
    return false;
  }
  GenericItemConfig bought;
  try {
    // The SDK hands over only a claimed order; until the commit it keeps the order aside.
    Features::Prop().Receive<GenericItemConfig>(
        order, [&](const GenericItemConfig& item, std::function<void()> commit) {
          bought = item;
          for (const auto& goods : kGoods) {
            if (item.PropId != goods.propId) continue;
            wallet.gems += goods.gems;
            if (goods.item) wallet.items.insert(goods.item);
          }
          wallet.grantedOrders.insert(order.Id);
          wallet.Save();
          commit();
        });
  } catch (const std::exception& e) {
    qm::Log::Error("[Orvane] order " + std::to_string(order.Id) +
                   " has a payload the game cannot read: " + e.what());
    return false;
  }
  if (!wallet.grantedOrders.contains(order.Id)) return false;  // not claimed: nothing to give
  qm::Log::Info("[Orvane] order " + std::to_string(order.Id) +
                " granted: " + bought.PropId.value_or("?") + " · wallet " + wallet.Describe());
  RealNameChecks::ReportPurchase(order.Charged);
  NoteInHistory(order, bought);
  payment->ConfirmOrder(order);
  if (auto* screen = State().screen.TryGet()) screen->SetBuild(wallet.Describe());
  return true;
}

// The device's own order list, which the "Orders" panel shows.
void NoteInHistory(const Order& order, const GenericItemConfig& item) {
  auto& history = ZaraDuz::Module::LocalOrderModule::Instance();
  ZaraDuz::Agent::ParamPay pay;
  pay.orderId = std::to_string(order.Id);
  pay.productId = item.ProductId;
  history.StartPay(pay);
  history.ConfirmOrder(pay);
  history.RestorePendingOrders();
}

// After a sign-in: an order paid while the game was stopped (or claimed while it stopped) is
// claimed now and granted.
void RecoverPaidOrders() {
  auto* payment = Payments();
  if (!payment) return;
  qm::Log::Info("[Orvane] looking for purchases that were paid but not delivered");
  try {
    State().work += payment->RestoreOrders().Subscribe(
        [](const Payment::RestoreOrdersOutcome& outcome) {
          if (!outcome.IsOk()) {
            qm::Log::Warning("[Orvane] earlier purchases not checked: " +
                             outcome.Error().ToString());
            return;
          }
          int granted = 0;
          for (const auto& each : outcome.Data().Orders) {
            // A claimed order that this device never cached was granted by another device.
            if (each.Order.Status == OrderStatus::Claimed && !each.Received)
              granted += Grant(each.Order) ? 1 : 0;
          }
          if (granted > 0) {
            Status("Delivered " + std::to_string(granted) + " earlier purchase" +
                   (granted == 1 ? "" : "s") + " · " + Wallet::Load().Describe());
          }
        },
        [](std::exception_ptr error) { qm::Log::Exception(error, "[Orvane] earlier purchases"); });
  } catch (const std::exception& e) {
    qm::Log::Warning(std::string("[Orvane] earlier purchases not checked: ") + e.what());
  }
}

// The product's prop id, which names its button; the SKU id when the catalogue gives none.
std::string PropIdOf(const SKU& sku) {
  try {
    if (const auto item = qm::json::Read<GenericItemConfig>(sku.Item_config.value_or("")).PropId)
      return *item;
  } catch (const std::exception&) {
  }
  return sku.Id.ToString();
}

std::string Explain(const Payment::PurchaseOutcome& outcome, const SKU& sku) {
  if (outcome.IsOk()) return "Bought " + sku.Name + " · " + Wallet::Load().Describe();
  const auto& error = outcome.Error();
  switch (error.Error) {
    case PurchaseErrorKind::Cancelled:
      return "Purchase cancelled";
    case PurchaseErrorKind::AntiaddictionLimit:
      return "Purchase refused: " + error.Description.value_or("over the limit");
    case PurchaseErrorKind::NativePayFailure:
      return "The payment did not go through";
    case PurchaseErrorKind::OrderAlreadyClaimed:
      return "This order was already delivered";
    default:
      return "Purchase failed (" + std::string(qm::EnumName(error.Error)) + ")";
  }
}

void Buy(const SKU& sku) {
  auto& state = State();
  auto* payment = Payments();
  if (!payment || state.buying) return;
  state.buying = true;
  Status("Buying " + sku.Name + "…");
  state.work += payment->Purchase(sku.Id, 1, sku.Price)
                    .Subscribe(
                        [sku](const Payment::PurchaseOutcome& outcome) {
                          State().buying = false;
                          Status(Explain(outcome, sku));
                        },
                        [](std::exception_ptr error) {
                          // The claim could not decide; the order is claimed after a later
                          // sign-in.
                          State().buying = false;
                          qm::Log::Exception(error, "[Orvane] purchase");
                          Status("Payment not confirmed yet: it is delivered once it is");
                        });
}

void CloseShop() {
  auto& state = State();
  if (auto* screen = state.screen.TryGet()) screen->Owner().Destroy();
  state.screen = {};
  if (auto* menu = state.menu.TryGet()) menu->SetStatus(Wallet::Load().Describe());
}

void OpenShop() {
  auto& state = State();
  if (state.screen.TryGet()) return;
  if (!SignedIn()) {
    Status("Sign in to open the shop");
    return;
  }
  auto* payment = Payments();
  if (!payment) {
    Status("The shop is closed: the SDK did not start");
    return;
  }
  auto& screen = SampleMenu::Show();
  screen.Owner().SetName("ShopScreen");
  screen.SetTitle("Shop");
  screen.SetBuild(Wallet::Load().Describe());
  screen.SetStatus("Loading the catalogue…");
  state.screen = qm::engine::Handle<SampleMenu>(screen);

  state.work += payment->ListSku(false).Subscribe(
      [](const Payment::ListSkuOutcome& outcome) {
        auto* screen = State().screen.TryGet();
        if (!screen) return;
        if (outcome.IsOk()) {
          for (const auto& sku : outcome.Data()) {
            screen->AddItem("Buy-" + PropIdOf(sku), sku.Name + " · " + sku.Loc_price,
                            [sku] { Buy(sku); });
          }
          screen->SetStatus(outcome.Data().empty() ? "Nothing for sale here" : "Choose a product");
        } else {
          screen->SetStatus("The catalogue did not load (" +
                            std::string(qm::EnumName(outcome.Error().Error)) + ")");
        }
        screen->AddItem("Orders", "Orders", [] {
          if (auto* open = State().screen.TryGet())
            ZaraDuz::Module::LocalOrderModule::Instance().ShowHistoryOrders(&open->Owner());
        });
        screen->AddItem("Back", "Back", [] { CloseShop(); });
      },
      [](std::exception_ptr error) { qm::Log::Exception(error, "[Orvane] catalogue"); });
}

}  // namespace

void Shop::AddTo(SampleMenu& menu) {
  auto& state = State();
  state.menu = qm::engine::Handle<SampleMenu>(menu);
  menu.AddItem("Shop", "Shop", [] { OpenShop(); });
  if (state.detach) return;
  const auto login = SdkEvents::All().LoginResultAction.Add([](const AccountResult& result) {
    if (result && result->IsOk()) RecoverPaidOrders();
  });
  state.detach = [login] { SdkEvents::All().LoginResultAction.Remove(login); };
}

Wallet Wallet::Load() {
  const auto& preferences = qm::files::Preferences::Current();
  Wallet wallet;
  wallet.gems = preferences.GetInt(WalletKey("gems"));
  for (const auto& item : Split(preferences.GetString(WalletKey("items"))))
    wallet.items.insert(item);
  for (const auto& id : Split(preferences.GetString(WalletKey("orders")))) {
    try {
      wallet.grantedOrders.insert(std::stoll(id));
    } catch (const std::exception&) {
    }
  }
  return wallet;
}

void Wallet::Save() const {
  auto& preferences = qm::files::Preferences::Current();
  std::string items, orders;
  for (const auto& item : this->items)
    items += (items.empty() ? "" : ",") + item;
  for (const auto id : grantedOrders)
    orders += (orders.empty() ? "" : ",") + std::to_string(id);
  preferences.SetInt(WalletKey("gems"), gems);
  preferences.SetString(WalletKey("items"), items);
  preferences.SetString(WalletKey("orders"), orders);
  // Written at once: a granted order must not be granted again after a crash.
  preferences.Save();
}

std::string Wallet::Describe() const {
  std::string text = std::to_string(gems) + " gems";
  for (const auto& item : items)
    text += " · " + item;
  return text;
}

}  // namespace orvane
