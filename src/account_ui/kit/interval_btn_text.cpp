#include "account_ui/kit/interval_btn_text.h"

#include "accounts/localization.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scheduler.h"
#include "platform/text/format.h"
#include "platform/ui/graphic.h"

namespace Quillmarsh::Services::Accounts::Utils {

namespace {

std::string Term(const char* term, const char* fallback, int count) {
  return qm::text::Format(Localize::Localization::Instance().GetNetLocalization(term, fallback),
                          count);
}

void SetButtonSprite(qm::ui::Button& button, const qm::ui::SpritePtr& sprite) {
  if (!sprite) return;
  if (auto* image = button.Owner().GetComponent<qm::ui::Image>()) image->SetSprite(sprite);
}

}  // namespace

qm::engine::Routine IntervalBtnText(float seconds,
                                    qm::engine::Handle<qm::ui::Button> SendSMSCodeBtn,
                                    qm::engine::Handle<qm::ui::Text> showIntervalText,
                                    qm::ui::SpritePtr ShowSendSmsSprite,
                                    qm::ui::SpritePtr HideSendSmsSprite) {
  auto* button = SendSMSCodeBtn.TryGet();
  if (!button) co_return;
  SetButtonSprite(*button, HideSendSmsSprite);
  button->SetInteractable(false);
  const bool ownLabel = !showIntervalText;
  qm::engine::Handle<qm::ui::Text> label = showIntervalText;
  if (ownLabel) {
    label = qm::engine::Handle<qm::ui::Text>(
        button->Owner().GetComponentInChildren<qm::ui::Text>(true));
  }
  if (!label) co_return;
  label->Owner().SetActive(true);

  float left = seconds;
  while (left > 0) {
    const float before = left;
    left -= static_cast<float>(qm::engine::Engine::Current().DeltaTime());
    // The view may have been torn down since the last step: then the countdown just ends.
    if (!SendSMSCodeBtn || !label) co_return;
    if (static_cast<int>(before) > static_cast<int>(left)) {
      label->SetText(Term(kResendTerm, kResendDefault, static_cast<int>(left) + 1));
    }
    co_await qm::engine::NextFrame{};
    if (!SendSMSCodeBtn || !label) co_return;
  }

  SetButtonSprite(*SendSMSCodeBtn, ShowSendSmsSprite);
  SendSMSCodeBtn->SetInteractable(true);
  if (!ownLabel) {
    label->Owner().SetActive(false);
    co_return;
  }
  label->SetText(Term(kSendTerm, kSendDefault, static_cast<int>(left) + 1));
}

qm::engine::RoutineHandle ShowIntervalBtnText(float seconds,
                                              qm::engine::Handle<qm::ui::Button> SendSMSCodeBtn,
                                              qm::engine::Handle<qm::ui::Text> showIntervalText,
                                              qm::ui::SpritePtr ShowSendSmsSprite,
                                              qm::ui::SpritePtr HideSendSmsSprite) {
  return qm::engine::Engine::Current().GetScheduler().Start(
      IntervalBtnText(seconds, std::move(SendSMSCodeBtn), std::move(showIntervalText),
                      std::move(ShowSendSmsSprite), std::move(HideSendSmsSprite)));
}

}  // namespace Quillmarsh::Services::Accounts::Utils
