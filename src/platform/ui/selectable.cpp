/*
 * Keeps a widget's interactable, pressed and highlighted flags and turns them into one tint on its
 * target graphic. The setters and handlers change their state first and then call
 * UpdateVisualState, which works the tint out afresh from the flags and the enclosing groups.
 */
#include "platform/ui/selectable.h"

#include "platform/engine/clone_map.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  // Drops a press in progress, so that switching back on does not show the widget as still
  // pressed.
  if (!value) pressed_ = false;
  UpdateVisualState();
}

bool Selectable::IsInteractable() const {
  return interactable_ && GroupStateOf(Owner()).interactable;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  targetGraphic_ = engine::Handle<Graphic>(graphic);
  UpdateVisualState();
}

void Selectable::Select() {
  UiSystem::Current().Events().SetSelected(&Owner());
}

void Selectable::OnPointerDown(PointerEventData& data) {
  if (!IsInteractable() || data.button != 0) return;
  pressed_ = true;
  UpdateVisualState();
}

void Selectable::OnPointerUp(PointerEventData& data) {
  pressed_ = false;
  UpdateVisualState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  highlighted_ = true;
  UpdateVisualState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  highlighted_ = false;
  UpdateVisualState();
}

void Selectable::OnCreated() {
  // A graphic set earlier wins over the one found on the same object.
  if (!targetGraphic_) targetGraphic_ = engine::Handle<Graphic>(Owner().GetComponent<Graphic>());
  UpdateVisualState();
}

void Selectable::OnEnabled() {
  UpdateVisualState();
}

void Selectable::OnDisabled() {
  // Cleared so that enabling the widget again starts from its plain look.
  pressed_ = false;
  highlighted_ = false;
  UpdateVisualState();
}

void Selectable::UpdateVisualState() {
  auto* graphic = targetGraphic_.TryGet();
  if (!graphic) return;
  // The order of the tests is the priority: not interactable, then pressed, then highlighted. The
  // plain state uses the default Color.
  Color tint;
  if (!IsInteractable()) {
    tint = {1, 1, 1, 0.45f};
  } else if (pressed_) {
    tint = {0.82f, 0.82f, 0.86f, 1};
  } else if (highlighted_) {
    tint = {0.94f, 0.94f, 0.97f, 1};
  }
  graphic->SetTint(tint);
}

void Selectable::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const Selectable&>(source);
  interactable_ = other.interactable_;
  auto* target = other.targetGraphic_.TryGet();
  targetGraphic_ = engine::Handle<Graphic>(target ? map.Map(target) : nullptr);
}

}  // namespace qm::ui
