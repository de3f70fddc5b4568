/*
 * Shows the local order history as a panel made from a template. `Show` picks a parent and creates
 * the panel, `OnCreated` finds its nodes and hides the row template, and `OnStart` clones that
 * template for the entries of `LocalOrderModule::orders`. A row finds its own nodes first and is
 * then filled by `Setup`. The list is read once, so later changes to the orders do not reach an
 * open panel.
 */
#include "payments/history/order_history_panel.h"

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/templates.h"
#include "platform/ui/canvas.h"

namespace ZaraDuz::Module {

namespace {

// Throws with the missing path in the message, so a template that no longer fits fails on creation
// and not later through an empty handle.
template <class T>
qm::engine::Handle<T> Part(qm::engine::GameObject& root, const char* path) {
  auto* node = root.Find(path);
  auto* part = node ? node->GetComponent<T>() : nullptr;
  if (!part) throw qm::MissingObjectError(std::string("order history lacks ") + path);
  return qm::engine::Handle<T>(part);
}

}  // namespace

// Reverses `ConvertDateTimeToJava`: at UTC+8, 1000 gives 1970-01-01 08:00:01.
qm::DateTime OrderItem::GetTime(std::int64_t timeStamp) {
  return LocalOrderModule::LocalEpoch() +
         qm::TimeSpan::FromMilliseconds(static_cast<double>(timeStamp));
}

// Has to run before `Setup`, which uses these handles unchecked. Both buttons stay hidden until
// `Setup` chooses one.
void OrderItem::OnCreated() {
  auto& root = Owner();
  orderIdText_ = Part<qm::ui::Text>(root, "OrderIdText");
  dateText_ = Part<qm::ui::Text>(root, "DateText");
  productNameText_ = Part<qm::ui::Text>(root, "ProductNameText");
  stateText_ = Part<qm::ui::Text>(root, "StateText");
  checkButton_ = Part<qm::ui::Button>(root, "Operation/CheckButton");
  doneButton_ = Part<qm::ui::Button>(root, "Operation/DoneButton");
  checkButton_->Owner().SetActive(false);
  doneButton_->Owner().SetActive(false);
  // The listener holds a handle, not `this`, so a click after the row is gone does nothing. It
  // reads `info_` when clicked, so filling the row again needs no new listener.
  checkToken_ = checkButton_->OnClick().AddListener([self = qm::engine::Handle<OrderItem>(this)] {
    auto* item = self.TryGet();
    if (!item) return;
    qm::Log::Info("OnClick_CheckOrder : " + item->info_.orderId);
    LocalOrderModule::Instance().CheckOrder(item->info_.orderId);
  });
}

OrderItem& OrderItem::Setup(const LocalOrderInfo& orderInfo) {
  // A copy, because entries in `orders` can move or be erased while the row is shown.
  info_ = orderInfo;
  orderIdText_->SetText(orderInfo.orderId);
  dateText_->SetText(GetTime(orderInfo.timeTick).Format("yyyy-MM-dd HH:mm:ss"));
  productNameText_->SetText(orderInfo.productName);
  // The texts say "payment succeeded" and "payment failed"; `isPending` plays no part in the
  // choice.
  stateText_->SetText(orderInfo.isPayed ? "支付成功" : "支付失败");
  doneButton_->Owner().SetActive(orderInfo.isPayed);
  checkButton_->Owner().SetActive(!orderInfo.isPayed);
  return *this;
}

OrderHistoryPanel* OrderHistoryPanel::Show(qm::engine::GameObject* root) {
  if (!root) {
    auto* canvas = qm::engine::Engine::Current().FindObjectOfType<qm::ui::Canvas>();
    root = canvas ? &canvas->Owner() : nullptr;
  }
  if (!root) {
    qm::Log::Error("Root Transform Not Exist!");
    return nullptr;
  }
  auto& panel = qm::engine::Templates::Current().Instantiate(PREFAB_PATH, root);
  return panel.GetComponent<OrderHistoryPanel>();
}

void OrderHistoryPanel::OnCreated() {
  auto& root = Owner();
  content_ = root.Find("Table/Viewport/Content");
  if (!content_ || content_->Children().empty()) {
    throw qm::MissingObjectError("order history lacks Table/Viewport/Content/OrderItem");
  }
  // The first child serves as the template, so its position under the content node matters.
  template_ = content_->Children().front();
  template_->SetActive(false);
  // Called for its check alone: the result is dropped, but a panel without the tips text is
  // refused.
  Part<qm::ui::Text>(root, "BottomBar/Tips");
  closeToken_ = Part<qm::ui::Button>(root, "TopBar/BackButton")
                    ->OnClick()
                    .AddListener([self = qm::engine::Handle<OrderHistoryPanel>(this)] {
                      if (auto* panel = self.TryGet()) panel->OnClick_Close();
                    });
}

void OrderHistoryPanel::OnStart() {
  // A local list that grows with each clone. Index 0 is the template, so the search below starts
  // at 1. Orders A, B, A give two rows, because the third entry finds the first row and fills it
  // again.
  auto children = content_->Children();
  for (auto* child : children)
    child->SetActive(false);
  for (const auto& entry : LocalOrderModule::Instance().orders) {
    OrderItem* row = nullptr;
    for (std::size_t i = 1; i < children.size() && !row; ++i) {
      auto* item = children[i]->GetComponent<OrderItem>();
      if (item && item->Info().orderId == entry.orderId) row = item;
    }
    if (!row) {
      auto& copy = qm::engine::Instantiate(*template_, content_);
      row = copy.GetComponent<OrderItem>();
      children.push_back(&copy);
    }
    // The template was hidden, so its clone has to be shown explicitly.
    row->Owner().SetActive(true);
    row->Setup(entry);
  }
}

void OrderHistoryPanel::OnClick_Close() {
  Owner().Destroy();
}

void RegisterOrderHistoryTypes(qm::engine::TypeRegistry& registry) {
  registry.Register<OrderItem>("ZaraDuz.Module.OrderItem");
  registry.Register<OrderHistoryPanel>("ZaraDuz.Module.OrderHistoryPanel");
}

}  // namespace ZaraDuz::Module
