/*
 * Turns one input event at a time into calls on handler components. `Dispatch` refreshes the
 * layout, then sends pointer phases to the private methods and keyboard input to the selected
 * object. `PointerDown` picks the press, click and drag targets once and keeps them, with `data_`,
 * for the moves and the release that follow. Targets are held as handles and looked up again
 * before a call, because an earlier handler may have destroyed the object or disabled the
 * component.
 */
#include "platform/ui/event_system.h"

#include <cmath>

#include "platform/base/console.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {
namespace {

// The object that holds the handler component found by `EventSystem::FindHandler`.
template <class T>
engine::GameObject* HandlerObject(engine::GameObject* object) {
  if (auto* handler = EventSystem::FindHandler<T>(object)) {
    return &dynamic_cast<engine::Component*>(handler)->Owner();
  }
  return nullptr;
}

// Looks at this one object and does not climb to its parents, unlike `FindHandler`. A destroyed
// object, or one with no enabled `T`, gives null, which callers take as nothing to call.
template <class T>
T* HandlerOn(const engine::Handle<engine::GameObject>& object) {
  auto* target = object.TryGet();
  if (!target) return nullptr;
  for (auto* component : target->Components()) {
    if (!component->IsActiveAndEnabled()) continue;
    if (auto* handler = dynamic_cast<T*>(component)) return handler;
  }
  return nullptr;
}

}  // namespace

// Swallows whatever the handler throws, so the state changes after a call still happen:
// `PointerUp` clears its targets even when `OnPointerUp` threw.
template <class F>
void EventSystem::Guarded(const char* what, F&& call) {
  try {
    call();
  } catch (...) {
    Log::Exception(std::current_exception(), what);
  }
}

void EventSystem::Dispatch(const InputEvent& event) {
  UiSystem::Current().UpdateLayout();
  if (const auto* pointer = std::get_if<PointerInput>(&event)) {
    switch (pointer->phase) {
      case PointerPhase::Down:
        PointerDown(*pointer);
        break;
      case PointerPhase::Move:
        PointerMove(*pointer);
        break;
      case PointerPhase::Up:
        PointerUp(*pointer);
        break;
      case PointerPhase::Scroll:
        Scroll(*pointer);
        break;
      case PointerPhase::Leave:
        // Leaving ends only the hover; a press or drag under way keeps its state until the
        // release.
        Hover(nullptr);
        break;
    }
    return;
  }
  auto* keyboard = HandlerOn<KeyboardHandler>(selected_);
  if (!keyboard) return;
  if (const auto* key = std::get_if<KeyInput>(&event)) {
    Guarded("OnKey", [&] { keyboard->OnKey(*key); });
  } else if (const auto* text = std::get_if<TextInput>(&event)) {
    Guarded("OnTextInput", [&] { keyboard->OnTextInput(text->text); });
  } else if (const auto* composition = std::get_if<CompositionInput>(&event)) {
    Guarded("OnComposition", [&] { keyboard->OnComposition(composition->text); });
  }
}

void EventSystem::SetSelected(engine::GameObject* object) {
  if (selected_.TryGet() == object) return;
  // `selected_` changes before either call, so `OnDeselect` already sees the new object through
  // `Selected()`.
  auto previous = selected_;
  selected_ = engine::Handle<engine::GameObject>(object);
  // Every component of the object hears it: a view beside a drop-down answers its selection.
  auto notify = [this](const engine::Handle<engine::GameObject>& object, bool selected) {
    auto* target = object.TryGet();
    if (!target) return;
    for (auto* component : target->Components()) {
      auto* handler =
          component->IsActiveAndEnabled() ? dynamic_cast<SelectHandler*>(component) : nullptr;
      if (!handler) continue;
      if (selected) {
        Guarded("OnSelect", [&] { handler->OnSelect(); });
      } else {
        Guarded("OnDeselect", [&] { handler->OnDeselect(); });
      }
    }
  };
  notify(previous, false);
  notify(selected_, true);
}

void EventSystem::PointerDown(const PointerInput& input) {
  if (down_) PointerUp(input);  // a second press without a release ends the first
  Graphic* hit = UiSystem::Current().Raycast(input.position);
  engine::GameObject* object = hit ? &hit->Owner() : nullptr;
  data_ = {};
  data_.position = input.position;
  data_.pressPosition = input.position;
  data_.button = input.button;
  data_.eligibleForClick = true;
  data_.hit = engine::Handle<engine::GameObject>(object);
  down_ = true;

  // A press where nothing is selectable finds null here and so clears the selection. The old
  // object's `OnDeselect` runs before `OnPointerDown`.
  SetSelected(HandlerObject<SelectHandler>(object));
  auto* pressObject = HandlerObject<PointerDownHandler>(object);
  clickTarget_ = engine::Handle<engine::GameObject>(HandlerObject<PointerClickHandler>(object));
  dragTarget_ = engine::Handle<engine::GameObject>(HandlerObject<DragHandler>(object));
  data_.pointerPress =
      engine::Handle<engine::GameObject>(pressObject ? pressObject : clickTarget_.TryGet());
  if (auto* handler = HandlerOn<PointerDownHandler>(data_.pointerPress)) {
    Guarded("OnPointerDown", [&] { handler->OnPointerDown(data_); });
  }
}

void EventSystem::Hover(const Point* at) {
  engine::GameObject* now = nullptr;
  if (at) {
    Graphic* hit = UiSystem::Current().Raycast(*at);
    now = hit ? HandlerObject<PointerEnterHandler>(&hit->Owner()) : nullptr;
  }
  // Moving between children of one handler object ends here, so it hears no exit and enter.
  if (hovered_.TryGet() == now) return;
  const auto previous = hovered_;
  hovered_ = engine::Handle<engine::GameObject>(now);
  PointerEventData data;
  if (at) data.position = *at;
  if (auto* handler = HandlerOn<PointerExitHandler>(previous)) {
    Guarded("OnPointerExit", [&] { handler->OnPointerExit(data); });
  }
  if (auto* handler = HandlerOn<PointerEnterHandler>(hovered_)) {
    Guarded("OnPointerEnter", [&] { handler->OnPointerEnter(data); });
  }
}

void EventSystem::PointerMove(const PointerInput& input) {
  data_.delta = {input.position.x - data_.position.x, input.position.y - data_.position.y};
  data_.position = input.position;
  if (!down_) Hover(&input.position);
  // Without a drag target the pointer may wander any distance and still click, as
  // `eligibleForClick` is cleared only below.
  if (!down_ || !dragTarget_) return;
  if (!data_.dragging) {
    const float dx = input.position.x - data_.pressPosition.x;
    const float dy = input.position.y - data_.pressPosition.y;
    // Measured from the press, so slow small moves add up. An offset of (5, 6) is about 7.8 pixels
    // and waits; (6, 6) is about 8.5 and begins the drag, and the same move then also sends
    // `OnDrag`.
    if (std::hypot(dx, dy) < kDragThreshold) return;
    data_.dragging = true;
    data_.eligibleForClick = false;
    if (auto* handler = HandlerOn<BeginDragHandler>(dragTarget_)) {
      Guarded("OnBeginDrag", [&] { handler->OnBeginDrag(data_); });
    }
  }
  if (auto* handler = HandlerOn<DragHandler>(dragTarget_)) {
    Guarded("OnDrag", [&] { handler->OnDrag(data_); });
  }
}

void EventSystem::PointerUp(const PointerInput& input) {
  if (!down_) return;
  // Must run while `down_` is still set, or `PointerMove` would treat this as hovering. A release
  // 20 pixels from the press with no move between thus begins a drag, if there is a drag target,
  // and cancels the click.
  if (input.position != data_.position) PointerMove(input);
  down_ = false;
  data_.position = input.position;
  if (auto* handler = HandlerOn<PointerUpHandler>(data_.pointerPress)) {
    Guarded("OnPointerUp", [&] { handler->OnPointerUp(data_); });
  }
  if (data_.eligibleForClick && clickTarget_) {
    Graphic* hit = UiSystem::Current().Raycast(input.position);
    // Compares handler objects, not graphics: pressing a button's label and releasing on its
    // background is still a click.
    if (hit && HandlerObject<PointerClickHandler>(&hit->Owner()) == clickTarget_.TryGet()) {
      ++data_.clickCount;
      if (auto* handler = HandlerOn<PointerClickHandler>(clickTarget_)) {
        Guarded("OnPointerClick", [&] { handler->OnPointerClick(data_); });
      }
    }
  }
  // `dragging` stays true through `OnPointerUp` and `OnEndDrag`, so both can tell a drag from a
  // plain press.
  if (data_.dragging) {
    if (auto* handler = HandlerOn<EndDragHandler>(dragTarget_)) {
      Guarded("OnEndDrag", [&] { handler->OnEndDrag(data_); });
    }
  }
  data_.dragging = false;
  data_.pointerPress.Reset();
  clickTarget_.Reset();
  dragTarget_.Reset();
}

void EventSystem::Scroll(const PointerInput& input) {
  Graphic* hit = UiSystem::Current().Raycast(input.position);
  if (!hit) return;
  // A fresh record keeps the wheel from disturbing `data_` during a press.
  PointerEventData data;
  data.position = input.position;
  data.scrollDelta = input.scroll;
  data.hit = engine::Handle<engine::GameObject>(&hit->Owner());
  if (auto* handler = FindHandler<ScrollHandler>(&hit->Owner())) {
    Guarded("OnScroll", [&] { handler->OnScroll(data); });
  }
}

}  // namespace qm::ui
