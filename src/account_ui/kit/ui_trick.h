#pragma once

// The eye button of a password field: a click shows the fields' clear text and the open-eye
// sprite, the next click masks them again, and so does every hide of the button's node.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/text/enum_names.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/sprite.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

class UITrick : public qm::engine::Component {
 public:
  enum class State : std::int32_t { Unclick = 0, Clicked = 1 };
  QM_FRIEND_ENUM_NAMES(State, Unclick, Clicked)

  qm::ui::SpritePtr UnClickSprite;
  qm::ui::SpritePtr ClickSprite;
  qm::engine::Handle<qm::engine::GameObject> ShowOrHideGa;
  std::vector<qm::engine::Handle<qm::ui::InputField>> ClearOrCipherInputField;
  // Templates name the fields as paths from this node ("../Field;../Confirm"), taken at creation.
  std::string ClearOrCipherInputFieldPaths;
  qm::engine::Handle<qm::ui::Button> button;
  qm::engine::Handle<qm::ui::Image> SpriteImage;

  State MyState() const { return _state; }
  void SetMyState(State state) { Apply(state); }
  void HandleTrick();
  void HandleState(State state);

  void OnCreated() override;
  void OnDisabled() override { Apply(State::Unclick); }

 private:
  void Apply(State state);

  State _state = State::Unclick;
  qm::Subscription click_;
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
