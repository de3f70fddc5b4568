#pragma once

// The resend countdown of a send-code button: the button locks (optionally showing its waiting
// sprite) and a label counts down the whole seconds of game time, "(60)秒后重新获取" to
// "(1)...", then the button unlocks and its own label reads the send text again, or the
// caller's label hides. It runs on the engine's scheduler without an owner, so it goes on while
// its view is hidden; it ends quietly once the button is gone. Without a label, or once the label
// is gone, it counts on unseen and still unlocks the button. Seconds that are not a number count
// as none, and at most 2^31 - 1 count. Two countdowns on one button run side by side. Main
// thread only.

#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace Quillmarsh::Services::Accounts::Utils {

inline constexpr const char* kResendTerm = "cloudsave/reget_sms";
inline constexpr const char* kResendDefault = "({0})秒后重新获取";
inline constexpr const char* kSendTerm = "cloudsave/send_sms";
inline constexpr const char* kSendDefault = "获取验证码";

// Builds the countdown without starting it. `showIntervalText` and both sprites may be absent.
qm::engine::Routine IntervalBtnText(float seconds,
                                    qm::engine::Handle<qm::ui::Button> SendSMSCodeBtn,
                                    qm::engine::Handle<qm::ui::Text> showIntervalText,
                                    qm::ui::SpritePtr ShowSendSmsSprite,
                                    qm::ui::SpritePtr HideSendSmsSprite);
// Starts it; its first step runs at once.
qm::engine::RoutineHandle ShowIntervalBtnText(
    float seconds, qm::engine::Handle<qm::ui::Button> SendSMSCodeBtn,
    qm::engine::Handle<qm::ui::Text> showIntervalText = {},
    qm::ui::SpritePtr ShowSendSmsSprite = {}, qm::ui::SpritePtr HideSendSmsSprite = {});

}  // namespace Quillmarsh::Services::Accounts::Utils
