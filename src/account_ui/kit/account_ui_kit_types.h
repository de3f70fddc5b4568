#pragma once

// Registers the account UI kit's components with the type registry, so that templates can carry
// them and their fields: the dialog, the toast, the overlay's timer, the confirm panel, the hold
// detector, the flip-book, the password eye and the input placeholder. Main thread.

#include "platform/engine/type_registry.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

void RegisterAccountUiKitTypes(qm::engine::TypeRegistry& registry);

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
