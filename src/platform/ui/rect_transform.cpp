/*
 * Works out a UI object's rectangle from its anchors, pivot, anchored position and size delta, and
 * keeps the base transform's local position in step. Size is not cached: `Rect` asks the parent
 * for its rectangle, which asks its own parent, so a read climbs the chain of UI parents. Position
 * is stored, so the setters change a field, call `ApplyPlacement` to push the new local position,
 * then mark the UI changed. `OnPlacementChanged` runs the other way and turns an outside move back
 * into an anchored position.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {

RectTransform* RectOf(const engine::GameObject& object) {
  return dynamic_cast<RectTransform*>(&object.GetTransform());
}

LocalRect RectTransform::ParentRect() const {
  const auto* parent = Owner().Parent();
  if (!parent) return {};
  if (const auto* rect = RectOf(*parent)) return rect->Rect();
  return {};
}

// The pivot picks a point between the two anchors. With a parent from -100 to 100 and anchors at
// 0.25 and 0.75, the anchor points are -50 and 50, and a pivot of 0.5 gives 0. When both anchors
// coincide the pivot makes no difference.
Vector2 RectTransform::AnchorReference(const LocalRect& parent) const {
  const Vector2 minRef{parent.x + anchorMin_.x * parent.width,
                       parent.y + anchorMin_.y * parent.height};
  const Vector2 maxRef{parent.x + anchorMax_.x * parent.width,
                       parent.y + anchorMax_.y * parent.height};
  return {minRef.x + (maxRef.x - minRef.x) * pivot_.x, minRef.y + (maxRef.y - minRef.y) * pivot_.y};
}

// The origin of local space is the pivot. Anchors 0 and 1 in a parent 200 wide with a size delta
// of -20 give a width of 180, and a pivot of 0.5 puts the left edge at -90.
LocalRect RectTransform::Rect() const {
  const LocalRect parent = ParentRect();
  const float width = (anchorMax_.x - anchorMin_.x) * parent.width + sizeDelta_.x;
  const float height = (anchorMax_.y - anchorMin_.y) * parent.height + sizeDelta_.y;
  return {-pivot_.x * width, -pivot_.y * height, width, height};
}

void RectTransform::ApplyPlacement() {
  const Vector2 reference = AnchorReference(ParentRect());
  const Vector3 current = LocalPosition();
  const Vector3 wanted{reference.x + anchoredPosition_.x, reference.y + anchoredPosition_.y,
                       current.z};
  // Set before the early return, so that later outside moves are read back even when this call had
  // nothing to move.
  placed_ = true;
  if (wanted == current) return;
  // While this is set, `OnPlacementChanged` leaves the anchored position alone, so our own write
  // is not taken for an outside move.
  applying_ = true;
  SetLocalPosition(wanted);
  applying_ = false;
}

void RectTransform::OnPlacementChanged() {
  // A local position set from outside moves the anchored position with it. The position a new
  // rectangle inherits from the transform it replaces is not such a setting.
  if (!applying_ && placed_ && Owner().Parent()) {
    const Vector2 reference = AnchorReference(ParentRect());
    const Vector3 position = LocalPosition();
    anchoredPosition_ = {position.x - reference.x, position.y - reference.y};
  }
  MarkUiChanged();
}

// The anchored position and size delta are kept, so the rectangle may move and change size. The
// explicit mark matters when only the size changes, because `ApplyPlacement` then returns early.
void RectTransform::SetAnchorMin(Vector2 value) {
  anchorMin_ = value;
  ApplyPlacement();
  MarkUiChanged();
}

void RectTransform::SetAnchorMax(Vector2 value) {
  anchorMax_ = value;
  ApplyPlacement();
  MarkUiChanged();
}

void RectTransform::SetPivot(Vector2 value) {
  pivot_ = value;
  ApplyPlacement();
  MarkUiChanged();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
  anchoredPosition_ = value;
  ApplyPlacement();
  MarkUiChanged();
}

void RectTransform::SetSizeDelta(Vector2 value) {
  if (value == sizeDelta_) return;
  sizeDelta_ = value;
  ApplyPlacement();
  MarkUiChanged();
}

Vector2 RectTransform::OffsetMin() const {
  return {anchoredPosition_.x - sizeDelta_.x * pivot_.x,
          anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::OffsetMax() const {
  return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x),
          anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves the lower-left corner and leaves the opposite one in place. With anchored x 10, width 100
// and pivot 0.5 the corners are -40 and 60; setting -20 gives width 80 and anchored x 20, so the
// right corner is still 60.
void RectTransform::SetOffsetMin(Vector2 value) {
  const Vector2 offset = value - OffsetMin();
  sizeDelta_ = sizeDelta_ - offset;
  anchoredPosition_ =
      anchoredPosition_ + Vector2{offset.x * (1 - pivot_.x), offset.y * (1 - pivot_.y)};
  ApplyPlacement();
  MarkUiChanged();
}

void RectTransform::SetOffsetMax(Vector2 value) {
  const Vector2 offset = value - OffsetMax();
  sizeDelta_ = sizeDelta_ + offset;
  anchoredPosition_ = anchoredPosition_ + Vector2{offset.x * pivot_.x, offset.y * pivot_.y};
  ApplyPlacement();
  MarkUiChanged();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const LocalRect parent = ParentRect();
  Vector2 delta = sizeDelta_;
  if (axis == Axis::Horizontal) {
    // Solves the size formula of `Rect` for the delta: a wanted width of 50 with anchors spanning
    // a parent 200 wide gives -150.
    delta.x = size - (anchorMax_.x - anchorMin_.x) * parent.width;
  } else {
    delta.y = size - (anchorMax_.y - anchorMin_.y) * parent.height;
  }
  SetSizeDelta(delta);
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
  const LocalRect rect = Rect();
  return {TransformPoint({rect.x, rect.y, 0}), TransformPoint({rect.x, rect.y + rect.height, 0}),
          TransformPoint({rect.x + rect.width, rect.y + rect.height, 0}),
          TransformPoint({rect.x + rect.width, rect.y, 0})};
}

ui::Rect RectTransform::ScreenRect() const {
  const auto corners = WorldCorners();
  const float screenHeight = UiSystem::Current().ScreenHeight();
  // A rotated rectangle can have its extremes at any corner, so all four are compared.
  float left = corners[0].x;
  float right = corners[0].x;
  float bottom = corners[0].y;
  float top = corners[0].y;
  for (const auto& corner : corners) {
    left = std::min(left, corner.x);
    right = std::max(right, corner.x);
    bottom = std::min(bottom, corner.y);
    top = std::max(top, corner.y);
  }
  return {left, screenHeight - top, right - left, top - bottom};
}

Vector2 RectTransform::ScreenToLocal(Point screen) const {
  const float screenHeight = UiSystem::Current().ScreenHeight();
  const Vector3 local = InverseTransformPoint({screen.x, screenHeight - screen.y, 0});
  return {local.x, local.y};
}

bool RectTransform::ContainsScreenPoint(Point screen) const {
  return Rect().Contains(ScreenToLocal(screen));
}

void RectTransform::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Transform::CopyFrom(source, map);
  if (const auto* rect = dynamic_cast<const RectTransform*>(&source)) {
    // Written after the base copy, so these values replace anything `OnPlacementChanged` derived
    // during it. A source with a plain transform leaves them untouched.
    anchorMin_ = rect->anchorMin_;
    anchorMax_ = rect->anchorMax_;
    pivot_ = rect->pivot_;
    anchoredPosition_ = rect->anchoredPosition_;
    sizeDelta_ = rect->sizeDelta_;
    placed_ = true;
  }
}

void RectTransform::OnParentChanged() {
  MarkUiChanged();
}
void RectTransform::OnChildrenChanged() {
  MarkUiChanged();
}
void RectTransform::OnEnabled() {
  MarkUiChanged();
}
void RectTransform::OnDisabled() {
  MarkUiChanged();
}

}  // namespace qm::ui
