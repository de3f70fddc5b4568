#pragma once

// Pointer and keyboard dispatch. A press goes to the top-most graphic that takes hits under the
// pointer (canvases by drawing order, then tree order), and bubbles up its ancestors to the
// nearest component that handles it. The release goes to the component that took the press, a
// click only when the release is over the same clickable and no drag began; moving a pressed
// pointer past a few pixels begins a drag on the nearest drag handler. Keys and text go to the
// selected (focused) object. A handler's exception is logged and dispatch goes on. Main thread.

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/ui/geometry.h"
#include "platform/ui/input_event.h"

namespace qm::ui {

class Camera;
class Graphic;

struct PointerEventData {
  Point position;       // screen pixels, origin top left, y down
  Point pressPosition;  // where the press began
  Point delta;          // since the last move
  Point scrollDelta;    // wheel steps; positive y is turned away from the user
  int button = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  Camera* pressEventCamera = nullptr;               // overlay canvases have none
  engine::Handle<engine::GameObject> pointerPress;  // the object that took the press
  engine::Handle<engine::GameObject> hit;           // the object of the top-most graphic
  bool used = false;
  void Use() { used = true; }
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(PointerEventData& data) = 0;
};
// The pointer came over or left the object (the nearest handler above the top-most graphic).
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& data) = 0;
};
// Selection (keyboard focus).
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};
// Keys and text while selected.
class KeyboardHandler {
 public:
  virtual ~KeyboardHandler() = default;
  virtual void OnKey(const KeyInput& key) {}
  virtual void OnTextInput(const std::string& text) {}
  virtual void OnComposition(const std::string& text) {}
};

class EventSystem {
 public:
  static constexpr float kDragThreshold = 8;  // pixels

  void Dispatch(const InputEvent& event);

  engine::GameObject* Selected() const { return selected_.TryGet(); }
  // Moves the keyboard focus; the old object hears `OnDeselect`, the new one `OnSelect`.
  void SetSelected(engine::GameObject* object);
  bool IsPointerDown() const { return down_; }
  engine::GameObject* Pressed() const { return data_.pointerPress.TryGet(); }
  engine::GameObject* Dragged() const { return dragTarget_.TryGet(); }
  engine::GameObject* Hovered() const { return hovered_.TryGet(); }

  // The nearest component of `object` or an ancestor that is a `T`, active and enabled.
  template <class T>
  static T* FindHandler(engine::GameObject* object) {
    for (auto* at = object; at; at = at->Parent()) {
      for (auto* component : at->Components()) {
        if (!component->IsActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<T*>(component)) return handler;
      }
    }
    return nullptr;
  }

 private:
  void PointerDown(const PointerInput& input);
  void PointerMove(const PointerInput& input);
  void PointerUp(const PointerInput& input);
  void Scroll(const PointerInput& input);
  // Moves the hover to what lies under `at` (nothing when `at` is none).
  void Hover(const Point* at);
  template <class F>
  void Guarded(const char* what, F&& call);

  PointerEventData data_;
  bool down_ = false;
  engine::Handle<engine::GameObject> clickTarget_;
  engine::Handle<engine::GameObject> dragTarget_;
  engine::Handle<engine::GameObject> selected_;
  engine::Handle<engine::GameObject> hovered_;
};

}  // namespace qm::ui
