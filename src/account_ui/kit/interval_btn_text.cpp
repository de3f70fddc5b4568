#include "account_ui/kit/interval_btn_text.h"

#include <algorithm>
#include <cmath>

#include "accounts/localization.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scheduler.h"
#include "platform/text/format.h"
#include "platform/ui/graphic.h"

namespace Quillmarsh::Services::Accounts::Utils {

namespace {

// The longest countdown: whole seconds then stay exact and within `int`.
constexpr double kMaxCountdownSeconds = 2147483647.0;

// Seconds that are not a number count as none; more than the longest, as the longest.
double CountdownSeconds(float seconds) {
  if (std::isnan(seconds)) return 0;
  return std::clamp(static_cast<double>(seconds), -kMaxCountdownSeconds, kMaxCountdownSeconds);
}

// The whole-number part, truncated toward zero.
long long Whole(double seconds) {
  return static_cast<long long>(std::trunc(seconds));
}

std::string Term(const char* term, const char* fallback, long long count) {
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
  if (auto* text = label.TryGet()) text->Owner().SetActive(true);

  // The button counts down whether or not a label shows the count: a label that is missing or
  // goes meanwhile leaves the count unshown, never the button locked.
  double left = CountdownSeconds(seconds);
  while (left > 0) {
    const double before = left;
    left -= qm::engine::Engine::Current().DeltaTime();
    // The view may have been torn down since the last step: then the countdown just ends.
    if (!SendSMSCodeBtn) co_return;
    if (auto* text = label.TryGet(); text && Whole(before) > Whole(left)) {
      text->SetText(Term(kResendTerm, kResendDefault, Whole(left) + 1));
    }
    co_await qm::engine::NextFrame{};
    if (!SendSMSCodeBtn) co_return;
  }

  SetButtonSprite(*SendSMSCodeBtn, ShowSendSmsSprite);
  SendSMSCodeBtn->SetInteractable(true);
  auto* text = label.TryGet();
  if (!text) co_return;
  if (!ownLabel) {
    text->Owner().SetActive(false);
    co_return;
  }
  text->SetText(Term(kSendTerm, kSendDefault, Whole(left) + 1));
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
