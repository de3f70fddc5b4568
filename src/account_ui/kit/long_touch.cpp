#include "account_ui/kit/long_touch.h"

#include <utility>

#include "platform/engine/engine.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

void LongTouch::OnPointerDown(qm::ui::PointerEventData&) {
  touching.Stop();
  touching = StartRoutine(Hold(), "LongTouch");
}

void LongTouch::OnPointerUp(qm::ui::PointerEventData&) {
  Release();
}

void LongTouch::OnDisabled() {
  // A press that ends because the control went away (a hide) ends as a release does.
  Release();
}

void LongTouch::Release() {
  touching.Stop();
  touching = {};
  if (!std::exchange(longTouched, false)) return;
  onLongTouch.Raise(false);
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
