#pragma once

// The game module's order-history panel: one row per entry of the local order list, cloned from
// the panel's row template, filled once before the first frame. A row shows the order id, its
// creation time in local time, the product and whether it was paid; an unpaid row's check
// button passes the order to `LocalOrderModule::CheckOrder`.
//
// Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "payments/history/local_order_module.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace ZaraDuz::Module {

class OrderItem : public qm::engine::Component {
 public:
  void OnCreated() override;
  OrderItem& Setup(const LocalOrderInfo& orderInfo);
  static qm::DateTime GetTime(std::int64_t timeStamp);

  const LocalOrderInfo& Info() const { return info_; }

 private:
  LocalOrderInfo info_;
  qm::engine::Handle<qm::ui::Text> orderIdText_, dateText_, productNameText_, stateText_;
  qm::engine::Handle<qm::ui::Button> checkButton_, doneButton_;
  qm::Subscription checkToken_;
};

class OrderHistoryPanel : public qm::engine::Component {
 public:
  static constexpr const char* PREFAB_PATH = "OrderHistoryPanel";

  // Under `root`, or the scene's first canvas; none, after an error log, without either.
  static OrderHistoryPanel* Show(qm::engine::GameObject* root);

  void OnCreated() override;
  void OnStart() override;
  void OnClick_Close();

 private:
  qm::engine::GameObject* content_ = nullptr;
  qm::engine::GameObject* template_ = nullptr;
  qm::Subscription closeToken_;
};

// Describes the panel's components for templates; the composition root calls it.
void RegisterOrderHistoryTypes(qm::engine::TypeRegistry& registry);

}  // namespace ZaraDuz::Module
