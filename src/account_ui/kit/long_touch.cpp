#include "account_ui/kit/long_touch.h"

#include "platform/engine/engine.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

void LongTouch::OnPointerDown(qm::ui::PointerEventData&) {
  touching.Stop();
  touching = StartRoutine(Hold(), "LongTouch");
}

void LongTouch::OnPointerUp(qm::ui::PointerEventData&) {
  if (longTouched) onLongTouch.Raise(false);
  touching.Stop();
  touching = {};
}

qm::engine::Routine LongTouch::Hold() {
  double elapsed = 0;
  longTouched = false;
  co_await qm::engine::NextFrame{};
  while (true) {
    elapsed += qm::engine::Engine::Current().UnscaledDeltaTime();
    if (elapsed > longTouchTime && !onLongTouch.Empty()) {
      onLongTouch.Raise(true);
      longTouched = true;
    }
    if (longTouched) co_return;
    co_await qm::engine::NextFrame{};
  }
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
