#pragma once

// Registers the SDK UI's components with the type registry, so that templates can carry them and
// their fields: the scroll lists, the orientation adapters (each configuration field as
// "LandscapeConfig.<field>" and "PortraitConfig.<field>"), the scaling component, the spinner,
// the pop-up view and the canvas keeper. The composition root calls it once, after `InstallUi`.
// Main thread.

#include "platform/engine/type_registry.h"

namespace ZaraDuz {

void RegisterSdkUiTypes(qm::engine::TypeRegistry& registry);

}  // namespace ZaraDuz
