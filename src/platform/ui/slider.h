#pragma once

// A slider: a value between `MinValue` and `MaxValue` (whole numbers when asked), set by pressing
// or dragging along its rectangle, shown by a fill rectangle and a handle whose anchors follow
// the value. `OnValueChanged` runs for every real change, by pointer or by code. Main thread.

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace qm::ui {

class Slider : public Selectable, public DragHandler, public BeginDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float Value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float MinValue() const { return min_; }
  void SetMinValue(float value);
  float MaxValue() const { return max_; }
  void SetMaxValue(float value);
  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool value);
  Direction GetDirection() const { return direction_; }
  void SetDirection(Direction direction);
  float NormalizedValue() const;
  void SetNormalizedValue(float value);
  engine::Handle<RectTransform> FillRect() const { return fill_; }
  void SetFillRect(engine::Handle<RectTransform> rect);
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
  void FollowPointer(Point screen);
  bool Vertical() const {
    return direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
  }
  bool Reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  }

  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
  bool wholeNumbers_ = false;
  Direction direction_ = Direction::LeftToRight;
  engine::Handle<RectTransform> fill_;
  engine::Handle<RectTransform> handle_;
  UiEvent<float> onValueChanged_;
};

}  // namespace qm::ui
