#pragma once

// A scroll view: a content rectangle moved inside a viewport by dragging, by the wheel, by its
// scroll bars or by code, along the axes that are switched on. Clamped movement stops at the
// edges; elastic movement lets the content go past them and springs back. After a drag the
// content glides on with its velocity, slowing down. The normalized position is 0..1 on each
// axis (vertical 1 = top); `OnValueChanged` runs when the content has moved.
//
// Built to be subclassed (a paged view snaps on its own): the drag steps, the content setter and
// the normalized setter are virtual. Main thread only.

#include "platform/base/event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/ui_event.h"

namespace qm::ui {

class ScrollRect : public engine::Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  engine::Handle<RectTransform> Content() const { return content_; }
  void SetContent(engine::Handle<RectTransform> content);
  engine::Handle<RectTransform> Viewport() const { return viewport_; }
  void SetViewport(engine::Handle<RectTransform> viewport);
  bool Horizontal() const { return horizontal_; }
  void SetHorizontal(bool value) { horizontal_ = value; }
  bool Vertical() const { return vertical_; }
  void SetVertical(bool value) { vertical_ = value; }
  MovementType GetMovementType() const { return movement_; }
  void SetMovementType(MovementType type) { movement_ = type; }
  float Elasticity() const { return elasticity_; }
  void SetElasticity(float value) { elasticity_ = value; }
  bool Inertia() const { return inertia_; }
  void SetInertia(bool value) { inertia_ = value; }
  float DecelerationRate() const { return deceleration_; }
  void SetDecelerationRate(float value) { deceleration_ = value; }
  float ScrollSensitivity() const { return sensitivity_; }
  void SetScrollSensitivity(float value) { sensitivity_ = value; }
  Vector2 Velocity() const { return velocity_; }
  void SetVelocity(Vector2 velocity) { velocity_ = velocity; }
  engine::Handle<Scrollbar> HorizontalScrollbar() const { return horizontalBar_; }
  void SetHorizontalScrollbar(engine::Handle<Scrollbar> bar);
  engine::Handle<Scrollbar> VerticalScrollbar() const { return verticalBar_; }
  void SetVerticalScrollbar(engine::Handle<Scrollbar> bar);
  bool IsDragging() const { return dragging_; }

  Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
  // Ends any glide.
  void StopMovement() { velocity_ = {}; }

  UiEvent<Vector2>& OnValueChanged() { return onValueChanged_; }

  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateUpdate() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 protected:
  // Moves the content; every movement goes through here.
  virtual void SetContentAnchoredPosition(Vector2 position);
  // `axis` 0 is horizontal, 1 vertical.
  virtual void SetNormalizedPosition(float value, int axis);
  // Moves the content by `shift` without counting it as motion, for a view that lays its content
  // out anew under the user's finger: a running drag goes on from the moved content, and neither
  // the drag's velocity nor the glide sees a jump.
  void ShiftContent(Vector2 shift);

  // The viewport's rectangle and the content's bounds, both in the viewport's local space.
  LocalRect ViewBounds() const;
  LocalRect ContentBounds() const;
  // How far the content must move to sit within the view after moving by `delta`.
  Vector2 CalculateOffset(Vector2 delta) const;

 private:
  RectTransform* ViewRect() const;
  Vector2 ViewLocal(Point screen) const;
  void UpdateScrollbars();
  void Watch(engine::Handle<Scrollbar>& bar, Subscription& token, int axis);

  engine::Handle<RectTransform> content_;
  engine::Handle<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movement_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float deceleration_ = 0.135f;
  float sensitivity_ = 20;
  engine::Handle<Scrollbar> horizontalBar_;
  engine::Handle<Scrollbar> verticalBar_;
  Subscription horizontalToken_;
  Subscription verticalToken_;

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Vector2 previousPosition_;
  bool hasPrevious_ = false;
  UiEvent<Vector2> onValueChanged_;
};

}  // namespace qm::ui
