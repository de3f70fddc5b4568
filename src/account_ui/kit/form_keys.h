#pragma once

// The keyboard of an account form: Enter in a field moves to the form's next field that takes
// input, and Enter in the last one presses the form's button, as a click would (nothing when
// the button is hidden or not interactable). Tab is the field's own.
//
// Main thread only; the subscriptions end with the view that keeps them.

#include <vector>

#include "platform/base/event.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

// Binds Enter on each of `fields`, in order, and adds the subscriptions to `bindings`.
void BindFormKeys(qm::SubscriptionBag& bindings,
                  const std::vector<qm::engine::Handle<qm::ui::InputField>>& fields,
                  qm::engine::Handle<qm::ui::Button> submit);

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
