/*
 * Builds the chooser from its prefab and turns button clicks into the result of a pending task.
 * LaunchPanel opens a new task, fills the component and activates the panel; OnStart then finds
 * the buttons and wires them. A click completes the task first and destroys the panel second, and
 * OnDestroyed covers a panel that goes without an answer.
 */
#include "payments/agents/global_aggregation_pay_way_panel.h"

#include "payments/agents/global_aggregation_agent.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/json/value.h"
#include "platform/json/writer.h"

namespace ZaraDuz::Module {

using Agent::PayWayOptionType;
using Agent::PrePayResult;
using Agent::SkuPayType;

namespace {

// The answer the open panel will give: one per process.
struct PayWayPanelAnswer {
  std::optional<qm::TaskCompletionSource<PrePayResult>> task;
};

PayWayPanelAnswer& Answer() {
  return qm::Runtime::Current().Get<PayWayPanelAnswer>();
}

// Throws when the node or its Button is absent, so a prefab that does not match shows up at start
// and not as a button that never reacts.
qm::engine::Handle<qm::ui::Button> ButtonAt(qm::engine::GameObject& root, const char* path) {
  auto* node = root.Find(path);
  auto* button = node ? node->GetComponent<qm::ui::Button>() : nullptr;
  if (!button) throw qm::MissingObjectError(std::string("pay-way panel lacks ") + path);
  return qm::engine::Handle<qm::ui::Button>(button);
}

}  // namespace

qm::Task<PrePayResult> GlobalAggregationPayWayPanel::LaunchPanel(
    Agent::GlobalAggregationAgent& agent, std::vector<SkuPayType> supportedPayTypes,
    Agent::PrePayExtraInfo extraInfo, qm::engine::GameObject* parentTransform) {
  auto& answer = Answer();
  // Releases the earlier caller before its source leaves the shared slot.
  if (answer.task && !answer.task->IsDone()) answer.task->TrySetCanceled();
  answer.task.emplace();
  auto pending = answer.task->Task();
  auto& panel = qm::engine::Templates::Current().Instantiate(PREFAB_PATH, parentTransform);
  if (parentTransform) {
    auto& behaviour = panel.AddComponent<GlobalAggregationPayWayPanel>();
    // OnStart reads _supportedPayTypes and the clicks read the other fields, so they are filled
    // before the panel is activated.
    behaviour._supportedPayTypes = std::move(supportedPayTypes);
    behaviour._agent = qm::engine::Handle<Agent::GlobalAggregationAgent>(&agent);
    behaviour._extraInfo = std::move(extraInfo);
    behaviour.answer_ = answer.task;
    panel.SetActive(true);
  }
  return pending;
}

void GlobalAggregationPayWayPanel::OnStart() {
  auto& root = Owner();
  _buttonClose = ButtonAt(root, "content/closeBtn");
  _buttonGpPay = ButtonAt(root, "content/Panel/GPPay");
  _buttonVv = ButtonAt(root, "content/Panel/VVPay");
  _buttonPayermax = ButtonAt(root, "content/Panel/Payermax");
  // Listeners hold a handle instead of `this`, so a click that arrives after the panel is gone
  // does nothing.
  const qm::engine::Handle<GlobalAggregationPayWayPanel> self(this);
  tokens_.push_back(_buttonClose->OnClick().AddListener([self] {
    if (auto* panel = self.TryGet()) panel->OnClose();
  }));
  const std::pair<qm::engine::Handle<qm::ui::Button>, SkuPayType> ways[] = {
      {_buttonGpPay, SkuPayType::GooglePlay},
      {_buttonVv, SkuPayType::Vv},
      {_buttonPayermax, SkuPayType::PayerMax}};
  // The ways are first hidden, whatever the prefab shows; the next loop shows the offered ones and
  // gives only those a listener.
  for (const auto& [button, way] : ways)
    button->Owner().SetActive(false);
  for (const auto& [button, way] : ways) {
    if (std::find(_supportedPayTypes.begin(), _supportedPayTypes.end(), way) ==
        _supportedPayTypes.end()) {
      continue;
    }
    button->Owner().SetActive(true);
    tokens_.push_back(button->OnClick().AddListener([self, way = way] {
      if (auto* panel = self.TryGet()) panel->OnPayWay(way);
    }));
  }
}

// The way becomes current on the agent before the answer goes out, because the later callPay picks
// its agent by it. If the agent is gone, no result is set here and the destroyed panel answers
// `Cancel`.
void GlobalAggregationPayWayPanel::OnPayWay(SkuPayType way) {
  if (auto* agent = _agent.TryGet()) {
    agent->callSetCurrentPayType(way);
    const auto target = agent->GetTargetPayTypeSkuIdByPayTypeAndSkuId(way, _extraInfo.SkuId);
    qm::json::Value extra{qm::json::Object()};
    extra.AsObject().Set("sku_id", qm::json::Value(target.ToString()));
    auto& answer = Answer();
    if (answer.task && !answer.task->IsDone()) {
      answer.task->TrySetResult({.Extra = qm::json::Write(extra, qm::json::Format::Indented),
                                 .PayWayOptionType = PayWayOptionType::Select});
    }
  }
  Owner().Destroy();
}

void GlobalAggregationPayWayPanel::OnDestroyed() {
  // Uses this launch's own source, not the shared slot, so an old panel that goes late does not
  // cancel a newer launch. After an answer the task is done and nothing happens.
  if (answer_ && !answer_->IsDone()) {
    answer_->TrySetResult({.Extra = std::nullopt, .PayWayOptionType = PayWayOptionType::Cancel});
  }
}

void GlobalAggregationPayWayPanel::OnClose() {
  auto& answer = Answer();
  if (answer.task && !answer.task->IsDone()) {
    answer.task->TrySetResult(
        {.Extra = std::nullopt, .PayWayOptionType = PayWayOptionType::Cancel});
  }
  Owner().Destroy();
}

}  // namespace ZaraDuz::Module
