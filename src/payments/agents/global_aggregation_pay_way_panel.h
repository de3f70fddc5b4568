#pragma once

// The pay-way chooser of the aggregating agent: a panel with one button per offered pay way
// (Google Play, Vv, PayerMax, in that order) and a close button. A pay-way button answers the
// pending pre-pay with the SKU of the same game item under that way; the close button answers
// `Cancel`, and so does a panel destroyed without a button. One answer is pending per process: a
// new launch cancels the previous one.
//
// Main thread.

#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "sdk_foundation/agent/pay_records.h"

namespace qm::engine {
class Transform;
}

namespace ZaraDuz::Agent {
class GlobalAggregationAgent;
}

namespace ZaraDuz::Module {

class GlobalAggregationPayWayPanel : public qm::engine::Component {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/GlobalAggregationPayWayPanel";

  // Shows the panel under `parentTransform` and gives the answer its buttons will give.
  static qm::Task<Agent::PrePayResult> LaunchPanel(Agent::GlobalAggregationAgent& agent,
                                                   std::vector<Agent::SkuPayType> supportedPayTypes,
                                                   Agent::PrePayExtraInfo extraInfo,
                                                   qm::engine::GameObject* parentTransform);

  void OnStart() override;
  // A panel that goes without a button (its canvas destroyed) answers `Cancel`, so the purchase
  // ends instead of waiting for ever.
  void OnDestroyed() override;

 private:
  void OnPayWay(Agent::SkuPayType way);
  void OnClose();

  qm::engine::Handle<qm::ui::Button> _buttonClose;
  qm::engine::Handle<qm::ui::Button> _buttonGpPay;
  qm::engine::Handle<qm::ui::Button> _buttonVv;
  qm::engine::Handle<qm::ui::Button> _buttonPayermax;
  std::vector<Agent::SkuPayType> _supportedPayTypes;
  qm::engine::Handle<Agent::GlobalAggregationAgent> _agent;
  Agent::PrePayExtraInfo _extraInfo;
  std::vector<qm::Subscription> tokens_;
  // The answer of the launch that made this panel; a newer launch has its own.
  std::optional<qm::TaskCompletionSource<Agent::PrePayResult>> answer_;
};

}  // namespace ZaraDuz::Module
