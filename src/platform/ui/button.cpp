/*
 * Runs the click event for a click with pointer button 0 or a direct call; both pass through
 * Press, which ignores disabled or non-interactable buttons.
 */
#include "platform/ui/button.h"

#include "platform/engine/game_object.h"

namespace qm::ui {

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick_.Invoke(&Owner());
}

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != 0) return;
  Press();
}

void Button::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Selectable::CopyFrom(source, map);
  onClick_.SetBoundCalls(static_cast<const Button&>(source).onClick_.BoundCalls());
}

}  // namespace qm::ui
