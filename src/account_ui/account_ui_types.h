#pragma once

// The one call that makes the account windows available to templates: the kit's pop-ups and
// widgets, the views, and the windows' term table. The composition root calls it once, after
// `InstallUi` and `RegisterSdkUiTypes`. Main thread.

#include "platform/engine/type_registry.h"

namespace Quillmarsh::Services::Accounts {

void RegisterAccountUiTypes(qm::engine::TypeRegistry& registry);

}  // namespace Quillmarsh::Services::Accounts
