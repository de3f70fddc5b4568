/*
 * Holds a number within a range and shows it through the anchors of a fill and a handle. Pointer
 * positions become a fraction of the track in FollowPointer, are scaled to the range by
 * SetNormalizedValue and end in Set, as values set by code do. Set redraws and notifies only when
 * the value differs, so changes to the range or direction have to call UpdateVisuals themselves.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clone_map.h"
#include "platform/engine/game_object.h"

namespace qm::ui {

void Slider::SetValue(float value) {
  Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
  Set(value, false);
}

void Slider::Set(float value, bool notify) {
  // std::clamp requires its lower bound first, so the two are put in order here; min_ may be
  // greater than max_.
  value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  if (wholeNumbers_) value = std::round(value);
  if (value == value_) return;
  value_ = value;
  UpdateVisuals();
  if (notify) onValueChanged_.Invoke(&Owner(), value_);
}

void Slider::SetMinValue(float value) {
  min_ = value;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
  max_ = value;
  Set(value_, true);
  // Needed even when the value stays: 5 in 0..10 is drawn at 0.5, but with a maximum of 20 it
  // belongs at 0.25, and Set returns early without redrawing.
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
  wholeNumbers_ = value;
  Set(value_, true);
}

void Slider::SetDirection(Direction direction) {
  direction_ = direction;
  UpdateVisuals();
}

float Slider::NormalizedValue() const {
  // An empty range would divide by zero, so it counts as the start.
  if (max_ == min_) return 0;
  return (value_ - min_) / (max_ - min_);
}

void Slider::SetNormalizedValue(float value) {
  SetValue(min_ + (max_ - min_) * value);
}

void Slider::SetFillRect(engine::Handle<RectTransform> rect) {
  fill_ = std::move(rect);
  UpdateVisuals();
}

void Slider::SetHandleRect(engine::Handle<RectTransform> rect) {
  handle_ = std::move(rect);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  const int axis = Vertical() ? 1 : 0;
  if (auto* fill = fill_.TryGet()) {
    Vector2 min = fill->AnchorMin();
    Vector2 max = fill->AnchorMax();
    // References pick the axis once; the anchors of the other axis are written back as they were.
    float& lo = axis ? min.y : min.x;
    float& hi = axis ? max.y : max.x;
    // A reversed fill grows from the far end: t = 0.3 spans 0.7..1 instead of 0..0.3.
    lo = Reversed() ? 1 - t : 0;
    hi = Reversed() ? 1 : t;
    fill->SetAnchorMin(min);
    fill->SetAnchorMax(max);
  }
  if (auto* handle = handle_.TryGet()) {
    Vector2 min = handle->AnchorMin();
    Vector2 max = handle->AnchorMax();
    // The handle gets one point for both anchors, where the fill gets a span.
    const float at = Reversed() ? 1 - t : t;
    (axis ? min.y : min.x) = at;
    (axis ? max.y : max.x) = at;
    handle->SetAnchorMin(min);
    handle->SetAnchorMax(max);
  }
}

void Slider::FollowPointer(Point screen) {
  // Along the fill's parent when there is one: that is the track the value spans.
  const RectTransform* track = RectOf(Owner());
  if (auto* fill = fill_.TryGet(); fill && fill->Owner().Parent())
    track = RectOf(*fill->Owner().Parent());
  if (!track) return;
  const LocalRect rect = track->Rect();
  const Vector2 local = track->ScreenToLocal(screen);
  // A track without length yields 0 instead of a division by zero.
  float t = Vertical() ? (rect.height > 0 ? (local.y - rect.y) / rect.height : 0)
                       : (rect.width > 0 ? (local.x - rect.x) / rect.width : 0);
  t = std::clamp(t, 0.0f, 1.0f);
  SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (data.button == 0 && IsInteractable()) FollowPointer(data.position);
}

void Slider::OnBeginDrag(PointerEventData& data) {}

void Slider::OnDrag(PointerEventData& data) {
  if (data.button == 0 && IsInteractable()) FollowPointer(data.position);
}

void Slider::OnCreated() {
  Selectable::OnCreated();
  UpdateVisuals();
}

void Slider::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Selectable::CopyFrom(source, map);
  const auto& other = static_cast<const Slider&>(source);
  // The fields are copied directly rather than through Set, so copying sends no notification.
  value_ = other.value_;
  min_ = other.min_;
  max_ = other.max_;
  wholeNumbers_ = other.wholeNumbers_;
  direction_ = other.direction_;
  fill_ =
      engine::Handle<RectTransform>(other.fill_.TryGet() ? map.Map(other.fill_.TryGet()) : nullptr);
  handle_ = engine::Handle<RectTransform>(other.handle_.TryGet() ? map.Map(other.handle_.TryGet())
                                                                 : nullptr);
  onValueChanged_.SetBoundCalls(other.onValueChanged_.BoundCalls());
}

}  // namespace qm::ui
