/*
 * Switches a set of input fields between masked and clear text, together with a sprite and an
 * optional extra object. Creation resolves the field paths and hooks the button; from then on
 * clicks, `SetMyState` and hiding all go through `Apply`, which draws a state and then records it.
 */
#include "account_ui/kit/ui_trick.h"

#include <string_view>

#include "account_ui/kit/ui_util.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

namespace {

// A node by a path from `from`, where ".." goes up.
qm::engine::GameObject* Walk(qm::engine::GameObject* from, std::string_view path) {
  // "../Field" goes to the parent and then to its child "Field". A step that finds nothing ends
  // the walk with null, and an empty path gives `from` itself.
  while (from && !path.empty()) {
    const auto cut = path.find('/');
    const auto step = path.substr(0, cut);
    from = step == ".." ? from->Parent() : from->FindChild(step);
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
  }
  return from;
}

}  // namespace

void UITrick::OnCreated() {
  std::string_view paths = ClearOrCipherInputFieldPaths;
  while (!paths.empty()) {
    const auto cut = paths.find(';');
    // A path that leads nowhere, or to a node without an input field, is skipped; fields already
    // in the list stay.
    if (auto* node = Walk(&Owner(), paths.substr(0, cut))) {
      if (auto* field = node->GetComponent<qm::ui::InputField>()) {
        ClearOrCipherInputField.emplace_back(field);
      }
    }
    paths = cut == std::string_view::npos ? std::string_view() : paths.substr(cut + 1);
  }
  if (!button) button = qm::engine::Handle<qm::ui::Button>(Owner().GetComponent<qm::ui::Button>());
  if (!SpriteImage) {
    if (auto* own = button.TryGet()) {
      SpriteImage = qm::engine::Handle<qm::ui::Image>(own->Owner().GetComponent<qm::ui::Image>());
    }
  }
  if (auto* own = button.TryGet()) {
    // The listener holds a handle, not `this`, so a click after the component is gone does
    // nothing.
    const qm::engine::Handle<UITrick> self(this);
    click_ = own->OnClick().AddListener([self] {
      if (auto* trick = self.TryGet()) trick->HandleTrick();
    });
  }
  // Comes last, so that the fields just collected start out masked.
  Apply(State::Unclick);
}

void UITrick::HandleTrick() {
  Apply(_state == State::Clicked ? State::Unclick : State::Clicked);
}

void UITrick::Apply(State state) {
  HandleState(state);
  _state = state;
}

// Draws only; `_state` changes in `Apply`.
void UITrick::HandleState(State state) {
  const bool clear = state == State::Clicked;
  if (auto* image = SpriteImage.TryGet()) image->SetSprite(clear ? ClickSprite : UnClickSprite);
  if (auto* shown = ShowOrHideGa.TryGet()) shown->SetActive(clear);
  for (const auto& handle : ClearOrCipherInputField) {
    auto* field = handle.TryGet();
    if (!field) continue;
    if (clear) {
      UiUtil::SetInputFieldVisible(*field);
    } else {
      UiUtil::SetInputFieldInvisible(*field);
    }
  }
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
