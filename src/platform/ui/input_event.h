#pragma once

// Input as the embedder hands it to the UI: pointer, key, committed text and input-method
// composition, in screen pixels (origin top left, y down). The host turns its window's events
// into these; tests inject them the same way. Plain values; main thread.

#include <string>
#include <variant>

#include "platform/ui/geometry.h"

namespace qm::ui {

enum class PointerPhase { Down, Move, Up, Scroll, Leave };

struct PointerInput {
  PointerPhase phase = PointerPhase::Move;
  Point position;
  int button = 0;  // 0 primary, 1 middle, 2 secondary
  Point scroll;    // wheel steps for `Scroll`; positive y scrolls the content up
};

enum class Key {
  Backspace,
  Delete,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  Enter,
  Escape,
  Tab,
  SelectAll,  // the platform's "select all" chord
  Copy,
  Cut,
  Paste,
};

struct KeyInput {
  Key key = Key::Enter;
  bool shift = false;
};

// Text the user typed or an input method committed.
struct TextInput {
  std::string text;
};

// Text an input method is composing, not yet committed; empty ends the composition.
struct CompositionInput {
  std::string text;
};

using InputEvent = std::variant<PointerInput, KeyInput, TextInput, CompositionInput>;

}  // namespace qm::ui
