/*
 * Moves a content rectangle behind a view in response to dragging, the wheel, scrollbars and its
 * own inertia. Nearly all of these paths end in `SetContentAnchoredPosition`, which honors the
 * enabled axes and refreshes the bars, while `CalculateOffset` tells them how far a proposed move
 * leaves the content out of bounds. `OnLateUpdate` then springs back, glides or clamps when no
 * drag is on, measures velocity during one, and reports movement to listeners. Bounds are compared
 * in the view's local space, so the layout has to be up to date before they are read.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/clone_map.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {
namespace {

float RubberDelta(float overStretching, float viewSize) {
  // Turns an overshoot into a damped one that nears the view size but does not reach it. An
  // overshoot of 100 in a view of 200 gives about 43; the sign is kept. A view without size would
  // divide by zero.
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
         (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

void ScrollRect::SetContent(engine::Handle<RectTransform> content) {
  content_ = std::move(content);
}
void ScrollRect::SetViewport(engine::Handle<RectTransform> viewport) {
  viewport_ = std::move(viewport);
}

void ScrollRect::SetHorizontalScrollbar(engine::Handle<Scrollbar> bar) {
  horizontalBar_ = std::move(bar);
  // While disabled only the handle is stored; `OnEnabled` subscribes later.
  if (IsActiveAndEnabled()) Watch(horizontalBar_, horizontalToken_, 0);
}

void ScrollRect::SetVerticalScrollbar(engine::Handle<Scrollbar> bar) {
  verticalBar_ = std::move(bar);
  if (IsActiveAndEnabled()) Watch(verticalBar_, verticalToken_, 1);
}

void ScrollRect::Watch(engine::Handle<Scrollbar>& bar, Subscription& token, int axis) {
  // Drops the subscription to the previous bar first, so a replaced bar no longer moves the
  // content. The listener holds a handle rather than a raw pointer, so a call after this object is
  // gone does nothing.
  token.Reset();
  if (auto* scrollbar = bar.TryGet()) {
    token = scrollbar->OnValueChanged().AddListener(
        [self = engine::Handle<ScrollRect>(*this), axis](float value) {
          if (auto* rect = self.TryGet()) rect->SetNormalizedPosition(value, axis);
        });
  }
}

RectTransform* ScrollRect::ViewRect() const {
  if (auto* viewport = viewport_.TryGet()) return viewport;
  return RectOf(Owner());
}

LocalRect ScrollRect::ViewBounds() const {
  const auto* view = ViewRect();
  return view ? view->Rect() : LocalRect{};
}

LocalRect ScrollRect::ContentBounds() const {
  const auto* content = content_.TryGet();
  const auto* view = ViewRect();
  if (!content || !view) return {};
  // Goes through world corners so that scale and rotation of the content count. The result is the
  // bounding box in the view's space, comparable with `ViewBounds`.
  const auto corners = content->WorldCorners();
  float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
  for (const auto& corner : corners) {
    const Vector3 local = view->InverseTransformPoint(corner);
    left = std::min(left, local.x);
    right = std::max(right, local.x);
    bottom = std::min(bottom, local.y);
    top = std::max(top, local.y);
  }
  return {left, bottom, right - left, top - bottom};
}

// Returns the correction to add after moving the content by `delta`, without moving it. Zero means
// the move stays in bounds, or that movement is unrestricted.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movement_ == MovementType::Unrestricted) return offset;
  const LocalRect view = ViewBounds();
  LocalRect content = ContentBounds();
  content.x += delta.x;
  content.y += delta.y;
  if (horizontal_) {
    if (content.x > view.x) {
      offset.x = view.x - content.x;
    } else if (content.x + content.width < view.x + view.width) {
      // The smaller shift makes the left edge win for content narrower than the view. With a view
      // from 0 to 100 and content from -20 to 30, the right edge asks for 70 and the left for 20,
      // so the content moves by 20.
      offset.x = std::min(view.x + view.width - (content.x + content.width), view.x - content.x);
    }
  }
  if (vertical_) {
    const float contentTop = content.y + content.height;
    const float viewTop = view.y + view.height;
    // The top edge wins when the content is shorter than the view.
    if (contentTop < viewTop) {
      offset.y = viewTop - contentTop;
    } else if (content.y > view.y) {
      offset.y = std::max(view.y - content.y, viewTop - contentTop);
    }
  }
  return offset;
}

Vector2 ScrollRect::NormalizedPosition() const {
  const LocalRect view = ViewBounds();
  const LocalRect content = ContentBounds();
  auto along = [](float viewMin, float viewSize, float contentMin, float contentSize) {
    // Content that fits has no scroll range, so the answer is just one end or the other. Otherwise
    // 0 is the left or bottom end and 1 the right or top: a view of 100 at 0 over content of 300
    // at -50 gives 50 / 200 = 0.25.
    if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
  };
  return {along(view.x, view.width, content.x, content.width),
          along(view.y, view.height, content.y, content.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  SetNormalizedPosition(position.x, 0);
  SetNormalizedPosition(position.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  auto* content = content_.TryGet();
  if (!content) return;
  UiSystem::Current().UpdateLayout();
  const LocalRect view = ViewBounds();
  const LocalRect bounds = ContentBounds();
  const float viewSize = axis == 0 ? view.width : view.height;
  const float contentSize = axis == 0 ? bounds.width : bounds.height;
  const float viewMin = axis == 0 ? view.x : view.y;
  const float contentMin = axis == 0 ? bounds.x : bounds.y;
  const float hidden = contentSize - viewSize;
  // The inverse of `NormalizedPosition`: 0.25 with 200 hidden and the view at 0 wants the
  // content's edge at -50. The value is not clamped here.
  const float wantedMin = viewMin - value * hidden;
  const float shift = wantedMin - contentMin;
  Vector2 position = content->AnchoredPosition();
  if (axis == 0) {
    position.x += shift;
  } else {
    position.y += shift;
  }
  // Tiny differences from rounding neither move the content nor stop a running glide.
  if (std::fabs(shift) > 0.001f) {
    SetContentAnchoredPosition(position);
    velocity_ = {};
  }
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  auto* content = content_.TryGet();
  if (!content) return;
  Vector2 current = content->AnchoredPosition();
  if (!horizontal_) position.x = current.x;
  if (!vertical_) position.y = current.y;
  if (position == current) return;
  content->SetAnchoredPosition(position);
  UpdateScrollbars();
}

// Moves the content without it counting as scrolling. The drag start and previous position shift
// by the same amount, so a drag goes on without a jump and `OnLateUpdate` sees no extra velocity.
// Unlike `SetContentAnchoredPosition`, it also moves a disabled axis.
void ScrollRect::ShiftContent(Vector2 shift) {
  auto* content = content_.TryGet();
  if (!content) return;
  content->SetAnchoredPosition(content->AnchoredPosition() + shift);
  contentStart_ = contentStart_ + shift;
  previousPosition_ = previousPosition_ + shift;
  UpdateScrollbars();
}

Vector2 ScrollRect::ViewLocal(Point screen) const {
  const auto* view = ViewRect();
  return view ? view->ScreenToLocal(screen) : Vector2{};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.button != 0 || !IsActiveAndEnabled() || !content_) return;
  UiSystem::Current().UpdateLayout();
  dragging_ = true;
  // Grabbing the content stops a glide.
  velocity_ = {};
  pointerStart_ = ViewLocal(data.position);
  contentStart_ = content_->AnchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != 0 || !IsActiveAndEnabled() || !content_) return;
  const Vector2 local = ViewLocal(data.position);
  // Measured from the start of the drag rather than added up per event, so the damping below does
  // not compound.
  Vector2 position = contentStart_ + (local - pointerStart_);
  const Vector2 offset = CalculateOffset(position - content_->AnchoredPosition());
  // This puts the content fully in bounds; elastic movement then gives back a damped part of the
  // overshoot. Pulled 100 too far right in a view 200 wide, the offset is -100 and the content
  // ends about 43 past the edge.
  position = position + offset;
  if (movement_ == MovementType::Elastic) {
    const LocalRect view = ViewBounds();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.button != 0) return;
  // The velocity is kept, so inertia carries on from here.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!IsActiveAndEnabled() || !content_) return;
  UiSystem::Current().UpdateLayout();
  Vector2 delta{data.scrollDelta.x, data.scrollDelta.y};
  // A wheel on a single-axis view moves along that axis.
  if (vertical_ && !horizontal_) {
    // The stronger of the two wheel directions is used, so a sideways wheel also scrolls a
    // vertical view.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  } else if (horizontal_ && !vertical_) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  // Turned away from the user, the wheel shows what lies above: the content moves down. Turned
  // right, it shows what lies to the right: the content moves left.
  Vector2 position = content_->AnchoredPosition() - delta * sensitivity_;
  // Elastic movement is held to the bounds as well: the wheel does not stretch past an edge as a
  // drag does.
  if (movement_ == MovementType::Clamped || movement_ == MovementType::Elastic) {
    position = position + CalculateOffset(position - content_->AnchoredPosition());
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnLateUpdate() {
  auto* content = content_.TryGet();
  if (!content) return;
  auto& ui = UiSystem::Current();
  ui.UpdateLayout();
  const float dt = static_cast<float>(engine::Engine::Current().UnscaledDeltaTime());
  Vector2 position = content->AnchoredPosition();
  if (!dragging_ && dt > 0) {
    const Vector2 offset = CalculateOffset({});
    if (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0) {
      Vector2 next = position;
      for (int axis = 0; axis < 2; ++axis) {
        float& p = axis == 0 ? next.x : next.y;
        float& v = axis == 0 ? velocity_.x : velocity_.y;
        const float o = axis == 0 ? offset.x : offset.y;
        if (movement_ == MovementType::Elastic && o != 0) {
          // Spring back over about `elasticity` seconds.
          const float step = o * std::min(1.0f, dt / std::max(0.01f, elasticity_) * 0.5f);
          // With dt 0.02 and elasticity 0.1 the step is a tenth of the remaining offset. As such
          // steps shrink without arriving, the last half unit is covered at once.
          p += std::fabs(o) < 0.5f ? o : step;
          v = 0;
        } else if (inertia_) {
          // The deceleration is the share of speed left after one second, whatever the frame rate:
          // at 0.25, half a second leaves half. Speeds below 1 are cut to zero so the glide ends.
          v *= std::pow(deceleration_, dt);
          if (std::fabs(v) < 1) v = 0;
          p += v * dt;
        } else {
          v = 0;
        }
      }
      if (movement_ == MovementType::Clamped) {
        const Vector2 clamp = CalculateOffset(next - position);
        // Hitting an edge ends the glide on that axis only.
        if (clamp.x != 0) velocity_.x = 0;
        if (clamp.y != 0) velocity_.y = 0;
        next = next + clamp;
      }
      SetContentAnchoredPosition(next);
    }
  }
  // Read again, since the step above may have moved the content.
  position = content->AnchoredPosition();
  if (dragging_ && inertia_ && dt > 0 && hasPrevious_) {
    const Vector2 current = (position - previousPosition_) / dt;
    // Smooths the measured speed: at dt 0.02 the velocity moves a fifth of the way to the latest
    // reading, and from 0.1 up it takes it whole.
    const float blend = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (current - velocity_) * blend;
  }
  // The first pass after enabling only records the position and sets the bars; listeners hear of
  // later changes.
  if (!hasPrevious_ || position != previousPosition_) {
    UpdateScrollbars();
    const bool moved = hasPrevious_;
    // Noted before the listeners run: one may shift the content without it counting as motion.
    previousPosition_ = position;
    hasPrevious_ = true;
    if (moved) onValueChanged_.Invoke(&Owner(), NormalizedPosition());
  }
}

void ScrollRect::UpdateScrollbars() {
  const LocalRect view = ViewBounds();
  const LocalRect content = ContentBounds();
  const Vector2 normalized = NormalizedPosition();
  if (auto* bar = horizontalBar_.TryGet()) {
    // The handle shows the visible share, so a view of 100 over content of 400 gives 0.25. Empty
    // content fills the bar.
    bar->SetSize(content.width > 0 ? std::clamp(view.width / content.width, 0.0f, 1.0f) : 1);
    // Set without notifying, or the bar's listener would call back into `SetNormalizedPosition`
    // and stop the glide.
    bar->SetValueWithoutNotify(normalized.x);
  }
  if (auto* bar = verticalBar_.TryGet()) {
    bar->SetSize(content.height > 0 ? std::clamp(view.height / content.height, 0.0f, 1.0f) : 1);
    bar->SetValueWithoutNotify(normalized.y);
  }
}

void ScrollRect::OnEnabled() {
  Watch(horizontalBar_, horizontalToken_, 0);
  Watch(verticalBar_, verticalToken_, 1);
  // A position changed while disabled is then not reported as a move.
  hasPrevious_ = false;
}

void ScrollRect::OnDisabled() {
  horizontalToken_.Reset();
  verticalToken_.Reset();
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const ScrollRect&>(source);
  auto remap = [&](auto& handle) {
    auto* target = handle.TryGet();
    using H = std::decay_t<decltype(handle)>;
    // An empty or dead handle in the source becomes an empty one here; a live target goes through
    // the clone map.
    return H(target ? map.Map(target) : nullptr);
  };
  content_ = remap(other.content_);
  viewport_ = remap(other.viewport_);
  horizontalBar_ = remap(other.horizontalBar_);
  verticalBar_ = remap(other.verticalBar_);
  horizontal_ = other.horizontal_;
  vertical_ = other.vertical_;
  movement_ = other.movement_;
  elasticity_ = other.elasticity_;
  inertia_ = other.inertia_;
  deceleration_ = other.deceleration_;
  sensitivity_ = other.sensitivity_;
  // Subscriptions, drag state and velocity are not copied; `OnEnabled` subscribes the copy to its
  // own bars.
  onValueChanged_.SetBoundCalls(other.onValueChanged_.BoundCalls());
}

}  // namespace qm::ui
