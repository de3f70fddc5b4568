#pragma once

// Registers the payment subsystem's pay agents with the engine's type registry under
// "ZaraDuz.Agent.<class>", with the extra Java messages that some of them take, so that the
// agent hub finds them by the distribution's names. The composition root calls it after the
// agent layer's own types and before the hub is made. Main thread.

#include "platform/engine/type_registry.h"

namespace ZaraDuz::Agent {

void RegisterPayAgents(qm::engine::TypeRegistry& registry);

}  // namespace ZaraDuz::Agent
