#pragma once

// Registers the consent components with the type registry, so that templates can carry them: the
// consent manager and its bridge, the two consent windows and the two link text widgets. The
// composition root calls it once, after the UI's own types. Main thread.

#include "platform/engine/type_registry.h"

namespace Quillmarsh::Privacy {

void RegisterConsentTypes(qm::engine::TypeRegistry& registry);

}  // namespace Quillmarsh::Privacy
