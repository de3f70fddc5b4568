#pragma once

// A scroll bar: a handle of `Size` (0..1 of the track) at `Value` (0..1), dragged along the
// track or jumped to by a press beside it. Vertical bars run bottom to top, so 1 is the top.
// `OnValueChanged` runs for every real change. Main thread only.

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace qm::ui {

class Scrollbar : public Selectable, public BeginDragHandler, public DragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float Value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float Size() const { return size_; }
  void SetSize(float size);
  int NumberOfSteps() const { return steps_; }
  void SetNumberOfSteps(int steps);
  Direction GetDirection() const { return direction_; }
  void SetDirection(Direction direction);
  engine::Handle<RectTransform> HandleRect() const { return handle_; }
  void SetHandleRect(engine::Handle<RectTransform> rect);
  UiEvent<float>& OnValueChanged() { return onValueChanged_; }

  void OnPointerDown(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnCreated() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  void Set(float value, bool notify);
  void UpdateVisuals();
  float ValueAt(Point screen) const;
  bool Vertical() const {
    return direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  }
  bool Reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  }

  float value_ = 0;
  float size_ = 0.2f;
  int steps_ = 0;
  Direction direction_ = Direction::LeftToRight;
  engine::Handle<RectTransform> handle_;
  float grabOffset_ = 0;  // where in the handle the drag took it
  UiEvent<float> onValueChanged_;
};

}  // namespace qm::ui
