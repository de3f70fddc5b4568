#pragma once

// The base of interactive widgets: an `interactable` switch (also switched off by an enclosing
// canvas group), a target graphic that is tinted by state (pressed darker, not interactable
// dimmed), and keyboard focus through the event system. Main thread only.

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace qm::ui {

class Selectable : public engine::Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // Interactable here and in every enclosing canvas group.
  bool IsInteractable() const;
  Graphic* TargetGraphic() const { return targetGraphic_.TryGet(); }
  void SetTargetGraphic(Graphic* graphic);
  engine::Handle<Graphic> TargetGraphicHandle() const { return targetGraphic_; }
  void SetTargetGraphicHandle(engine::Handle<Graphic> graphic) {
    SetTargetGraphic(graphic.TryGet());
  }
  bool IsPressed() const { return pressed_; }
  bool IsHighlighted() const { return highlighted_; }
  void Select();

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 protected:
  // Sets the target graphic's tint for the current state.
  virtual void UpdateVisualState();

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  bool highlighted_ = false;
  engine::Handle<Graphic> targetGraphic_;
};

}  // namespace qm::ui
