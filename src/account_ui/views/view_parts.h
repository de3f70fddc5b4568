#pragma once

// Lookups that every view of the login window makes in its template: a widget by path, which a
// template must have, and the label or placeholder to bind a term to. Main thread.

#include <string>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

// The component T on the node at `path`; throws `MissingObjectError` naming the view and path.
template <class T>
qm::engine::Handle<T> ViewPart(qm::engine::GameObject& root, std::string_view path) {
  auto* node = root.Find(path);
  auto* part = node ? node->GetComponent<T>() : nullptr;
  if (!part) {
    throw qm::MissingObjectError("view '" + root.Name() + "' lacks " + std::string(path));
  }
  return qm::engine::Handle<T>(part);
}

// Binds `term` to the button's label ("Text" under it).
void LocalizeLabel(qm::ui::Button* button, const std::string& term);
// Binds `term` to the field's placeholder.
void LocalizePlaceholder(qm::ui::InputField* field, const std::string& term);
// Binds `term` to the text at `path` under `root`.
void LocalizeText(qm::engine::GameObject& root, std::string_view path, const std::string& term);
// Sets the field's text again so that it draws anew (after a language or mask change).
void RedrawField(qm::ui::InputField* field);

// What a form does when it is sent without consent: `panel` shakes for six short steps, then the
// consent box's red frame `red` blinks three times and stays as `consent` says (shown while it is
// off). Either node may be absent. A view runs it as a child of its own routine; stopped early (a
// hide), it leaves the panel at its place and the frame as a finished one does.
qm::engine::Routine ShakeAndBlink(qm::ui::RectTransform* panel, qm::engine::GameObject* red,
                                  qm::engine::Handle<qm::ui::Toggle> consent);

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
