#pragma once

// Registers the agent layer's component types with the engine's type registry: the hub, the
// dispatcher, the agent bases with their message methods (the `recv*` answers that Java sends
// them and the operations that take one text, for `InvokeSdkMethod`), and the concrete agents
// under "ZaraDuz.Agent.<class>", which is how the hub finds them by the configuration's
// names. The composition root calls it before the hub is made, and registers the agents of
// later subsystems after it (`RegisterAgent`), so that they inherit the bases' messages.
// Main thread.

#include <string>

#include "platform/engine/type_registry.h"

namespace ZaraDuz::Agent {

void RegisterAgentTypes(qm::engine::TypeRegistry& registry);

// An agent class of another subsystem, found by the hub under "ZaraDuz.Agent." + `className`.
template <class T, class Base>
qm::engine::TypeBuilder<T> RegisterAgent(qm::engine::TypeRegistry& registry,
                                         const std::string& className) {
  auto builder = registry.Register<T>("ZaraDuz.Agent." + className);
  builder.template Base<Base>();
  return builder;
}

}  // namespace ZaraDuz::Agent
