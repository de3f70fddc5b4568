#pragma once

// Registers the login window's views with the type registry, so that their templates can carry
// them. Main thread.

#include "platform/engine/type_registry.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

void RegisterAccountUiViewTypes(qm::engine::TypeRegistry& registry);

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
