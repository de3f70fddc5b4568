#pragma once

// A button: a click (press and release over it, without a drag) runs its `OnClick` event while
// it is interactable. Listeners may destroy the button's window: destruction waits for the end of
// the frame. Main thread only.

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace qm::ui {

class Button : public Selectable, public PointerClickHandler {
 public:
  UiEvent<>& OnClick() { return onClick_; }
  // Clicks it as a pointer would (nothing when not interactable).
  void Press();

  void OnPointerClick(PointerEventData& data) override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  UiEvent<> onClick_;
};

}  // namespace qm::ui
