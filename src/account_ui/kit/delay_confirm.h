#pragma once

// A confirm panel whose agree button unlocks after a countdown of whole seconds (real time): the
// label shows "Agree(5)", "Agree(4)", ... then the plain label, and only then is an agree click
// taken. Both clicks hide the panel and raise their event. Code-added actions of
// `ShowDelayConfirm` replace the ones of an earlier call; calls bound in the template stay.
// Main thread only.

#include <functional>
#include <string>

#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

class DelayConfirm : public qm::engine::Component {
 public:
  bool NeedDealyTime = true;
  int DelayTime = 0;
  std::string DefaultAgreeBtnString = "是";
  std::string DefaultDisAgreeBtnString = "不是";
  qm::engine::Handle<qm::ui::Text> ContentText;
  qm::engine::Handle<qm::ui::Text> ConfirmText;
  qm::engine::Handle<qm::ui::Button> AgreeButton;
  qm::engine::Handle<qm::ui::Button> DisagreeButton;
  qm::ui::UiEvent<> afterAgreeClick;
  qm::ui::UiEvent<> afterDisagreeClick;

  void ShowDelayConfirm(const std::string& desc, const std::string& confirmContent,
                        std::function<void()> agreeAction, std::function<void()> disagreeAction,
                        int delaySeconds, const std::string& agreeBtnString,
                        const std::string& disagreeBtnString);
  void OnClickAgree();
  void OnClickDisagree();
  void UpdateTimeText();

  int CheckTime() const { return _checkTime; }

  void OnEnabled() override;
  void OnStart() override;
  void OnDisabled() override;

 private:
  qm::engine::Routine ReadTimeReducing();

  int _checkTime = 0;
  qm::engine::RoutineHandle countdown_;
  qm::Subscription agreeToken_;
  qm::Subscription disagreeToken_;
  qm::Subscription agreeAction_;
  qm::Subscription disagreeAction_;
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
