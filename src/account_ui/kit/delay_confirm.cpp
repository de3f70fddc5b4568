/*
 * Runs the confirm panel from opening to answer. `ShowDelayConfirm` stores texts, actions and
 * delay and then activates the object; enabling starts the countdown routine, which lowers
 * `_checkTime` once a second. The agree click reads that same counter to decide whether it counts.
 */
#include "account_ui/kit/delay_confirm.h"

#include "platform/engine/game_object.h"
#include "platform/text/format.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

namespace {

void SetLabel(const qm::engine::Handle<qm::ui::Button>& button, const std::string& label) {
  // A button that is gone, or one without a text below it, is passed over silently.
  auto* widget = button.TryGet();
  if (!widget) return;
  if (auto* text = widget->Owner().GetComponentInChildren<qm::ui::Text>(true)) text->SetText(label);
}

}  // namespace

void DelayConfirm::OnEnabled() {
  if (NeedDealyTime && DelayTime > 0) {
    // Set before the routine starts, because the routine shows this number first.
    _checkTime = DelayTime;
    countdown_ = StartRoutine(ReadTimeReducing(), "ReadTimeReducing");
  } else {
    // A countdown cut short by an earlier disable must not keep the agree button locked.
    _checkTime = 0;
    UpdateTimeText();
  }
}

void DelayConfirm::OnStart() {
  // The click listeners hold a handle, not a bare pointer, so a click after the component's end
  // finds nothing and does nothing.
  const qm::engine::Handle<DelayConfirm> self(this);
  if (auto* agree = AgreeButton.TryGet()) {
    agreeToken_ = agree->OnClick().AddListener([self] {
      if (auto* panel = self.TryGet()) panel->OnClickAgree();
    });
  }
  if (auto* disagree = DisagreeButton.TryGet()) {
    disagreeToken_ = disagree->OnClick().AddListener([self] {
      if (auto* panel = self.TryGet()) panel->OnClickDisagree();
    });
  }
  SetLabel(DisagreeButton, DefaultDisAgreeBtnString);
}

void DelayConfirm::OnDisabled() {
  // `_checkTime` keeps its remaining seconds here; the next enable sets it afresh.
  if (NeedDealyTime) countdown_.Stop();
}

void DelayConfirm::OnClickAgree() {
  if (_checkTime > 0) return;
  // The panel is hidden before the event is raised, so an action that opens it again is not undone
  // by this hide.
  Owner().SetActive(false);
  afterAgreeClick.Invoke(&Owner());
}

void DelayConfirm::OnClickDisagree() {
  Owner().SetActive(false);
  afterDisagreeClick.Invoke(&Owner());
}

void DelayConfirm::UpdateTimeText() {
  SetLabel(AgreeButton, _checkTime <= 0
                            ? DefaultAgreeBtnString
                            : qm::text::Format("{0}({1})", DefaultAgreeBtnString, _checkTime));
}

qm::engine::Routine DelayConfirm::ReadTimeReducing() {
  while (true) {
    // With a delay of 2 and the label "OK" this shows "OK(2)", waits a second, shows "OK(1)",
    // waits again, then shows "OK" and ends.
    UpdateTimeText();
    if (_checkTime <= 0) {
      UpdateTimeText();
      co_return;
    }
    co_await qm::engine::WaitRealSeconds{1};
    --_checkTime;
  }
}

void DelayConfirm::ShowDelayConfirm(const std::string& desc, const std::string& confirmContent,
                                    std::function<void()> agreeAction,
                                    std::function<void()> disagreeAction, int delaySeconds,
                                    const std::string& agreeBtnString,
                                    const std::string& disagreeBtnString) {
  DelayTime = delaySeconds;
  if (auto* text = ContentText.TryGet()) text->SetText(desc);
  if (auto* text = ConfirmText.TryGet()) text->SetText(confirmContent);
  if (AgreeButton) {
    afterAgreeClick.RemoveAllListeners();
    agreeAction_ = afterAgreeClick.AddListener([action = std::move(agreeAction)] {
      // Calling an empty `std::function` throws, so a null action is allowed and the click then
      // just hides the panel.
      if (action) action();
    });
  }
  if (DisagreeButton) {
    afterDisagreeClick.RemoveAllListeners();
    disagreeAction_ = afterDisagreeClick.AddListener([action = std::move(disagreeAction)] {
      if (action) action();
    });
  }
  DefaultAgreeBtnString = agreeBtnString;
  DefaultDisAgreeBtnString = disagreeBtnString;
  SetLabel(AgreeButton, DefaultAgreeBtnString);
  SetLabel(DisagreeButton, DefaultDisAgreeBtnString);
  // Activation comes last, since enabling reads `DelayTime` and the agree label set above.
  Owner().SetActive(true);
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
