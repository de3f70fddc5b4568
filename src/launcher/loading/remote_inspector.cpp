/*
 * Passes the component's enabled and disabled events on to the developer console as its on and off
 * switch, and keeps no state of its own.
 */
#include "launcher/loading/remote_inspector.h"

#include "platform/engine/type_registry.h"
#include "platform/ports/developer_console.h"

namespace Builtin::Common::UI {

void RemoteInspector::OnEnabled() {
  qm::ports::DeveloperConsole::Current().SetEnabled(true);
}

void RemoteInspector::OnDisabled() {
  qm::ports::DeveloperConsole::Current().SetEnabled(false);
}

void RegisterRemoteInspector(qm::engine::TypeRegistry& registry) {
  registry.Register<RemoteInspector>(RemoteInspector::kTypeName);
}

}  // namespace Builtin::Common::UI
