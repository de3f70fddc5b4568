#pragma once

// A press-and-hold detector: once a press has lasted longer than `longTouchTime` (real time; the
// test begins on the frame after the press), `onLongTouch(true)` runs; releasing after that runs
// `onLongTouch(false)`, and so does the control's going (disabled or hidden) during a held
// press. A component added by code holds for 0 s, so a hint bound to it shows while
// the button is held. Main thread only.

#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/ui/event_system.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

class LongTouch : public qm::engine::Component,
                  public qm::ui::PointerDownHandler,
                  public qm::ui::PointerUpHandler {
 public:
  qm::Event<bool> onLongTouch;
  float longTouchTime = 0;

  bool LongTouched() const { return longTouched; }
  bool Touching() const { return touching.IsRunning(); }

  void OnPointerDown(qm::ui::PointerEventData& data) override;
  void OnPointerUp(qm::ui::PointerEventData& data) override;
  void OnDisabled() override;

 private:
  qm::engine::Routine Hold();
  void Release();

  bool longTouched = false;
  qm::engine::RoutineHandle touching;
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
