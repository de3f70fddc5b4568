/*
 * Turns presses and drags into a value from 0 to 1 and shows it by moving the anchors of a handle
 * inside its parent. Pointer input passes through ValueAt, which converts a screen point, and then
 * through SetValue into Set, which clamps, snaps to steps, redraws and notifies in that order.
 * ValueAt subtracts grabOffset_, so a press has to set that offset before the drags that follow
 * rely on it.
 */
#include "platform/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clone_map.h"
#include "platform/engine/game_object.h"

namespace qm::ui {

void Scrollbar::SetValue(float value) {
  Set(value, true);
}
void Scrollbar::SetValueWithoutNotify(float value) {
  Set(value, false);
}

void Scrollbar::Set(float value, bool notify) {
  value = std::clamp(value, 0.0f, 1.0f);
  // With 5 steps the value snaps to quarters: 0.6 * 4 = 2.4 rounds to 2, which gives 0.5. Counts
  // of 0 and 1 mean no snapping, and skipping 1 also avoids dividing by zero.
  if (steps_ > 1)
    value = std::round(value * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
  // Compared after snapping, so a drag within one step neither redraws nor notifies.
  if (value == value_) return;
  value_ = value;
  UpdateVisuals();
  if (notify) onValueChanged_.Invoke(&Owner(), value_);
}

void Scrollbar::SetSize(float size) {
  size_ = std::clamp(size, 0.0f, 1.0f);
  UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
  steps_ = std::max(0, steps);
  Set(value_, true);
}

void Scrollbar::SetDirection(Direction direction) {
  direction_ = direction;
  UpdateVisuals();
}

void Scrollbar::SetHandleRect(engine::Handle<RectTransform> rect) {
  handle_ = std::move(rect);
  UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
  auto* handle = handle_.TryGet();
  if (!handle) return;
  // The handle can travel only over 1 - size_ of the track: value 0.5 with size 0.2 gives anchors
  // 0.4 and 0.6, and value 1 ends exactly at 1.
  const float start = (Reversed() ? 1 - value_ : value_) * (1 - size_);
  Vector2 min = handle->AnchorMin();
  Vector2 max = handle->AnchorMax();
  if (Vertical()) {
    min.y = start;
    max.y = start + size_;
  } else {
    min.x = start;
    max.x = start + size_;
  }
  handle->SetAnchorMin(min);
  handle->SetAnchorMax(max);
}

float Scrollbar::ValueAt(Point screen) const {
  const auto* track = handle_.TryGet() && handle_->Owner().Parent()
                          ? RectOf(*handle_->Owner().Parent())
                          : RectOf(Owner());
  if (!track) return value_;
  const LocalRect rect = track->Rect();
  const Vector2 local = track->ScreenToLocal(screen);
  const float length = Vertical() ? rect.height : rect.width;
  const float travel = length * (1 - size_);
  // A handle as long as the track has nowhere to go, so the value stays and the division below is
  // avoided.
  if (travel <= 0) return value_;
  const float along = (Vertical() ? local.y - rect.y : local.x - rect.x) - grabOffset_;
  const float t = std::clamp(along / travel, 0.0f, 1.0f);
  return Reversed() ? 1 - t : t;
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (data.button != 0 || !IsInteractable()) return;
  // A press on the handle grabs it where it was pressed; beside it, the handle centres there.
  grabOffset_ = 0;
  const auto* handle = handle_.TryGet();
  const auto* track =
      handle && handle->Owner().Parent() ? RectOf(*handle->Owner().Parent()) : nullptr;
  if (handle && track) {
    const LocalRect rect = track->Rect();
    const float length = Vertical() ? rect.height : rect.width;
    if (handle->ContainsScreenPoint(data.position)) {
      const Vector2 local = track->ScreenToLocal(data.position);
      const float start = (Reversed() ? 1 - value_ : value_) * (1 - size_) * length;
      // Keeps the distance from the handle's start to the pointer and leaves the value alone, so
      // the handle does not jump when it is grabbed.
      grabOffset_ = (Vertical() ? local.y - rect.y : local.x - rect.x) - start;
      return;
    }
    grabOffset_ = size_ * length / 2;
  }
  SetValue(ValueAt(data.position));
}

void Scrollbar::OnBeginDrag(PointerEventData& data) {}

void Scrollbar::OnDrag(PointerEventData& data) {
  if (data.button == 0 && IsInteractable()) SetValue(ValueAt(data.position));
}

void Scrollbar::OnCreated() {
  Selectable::OnCreated();
  UpdateVisuals();
}

void Scrollbar::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Selectable::CopyFrom(source, map);
  const auto& other = static_cast<const Scrollbar&>(source);
  value_ = other.value_;
  size_ = other.size_;
  steps_ = other.steps_;
  direction_ = other.direction_;
  // An empty handle stays empty without asking the map.
  handle_ = engine::Handle<RectTransform>(other.handle_.TryGet() ? map.Map(other.handle_.TryGet())
                                                                 : nullptr);
  onValueChanged_.SetBoundCalls(other.onValueChanged_.BoundCalls());
}

}  // namespace qm::ui
