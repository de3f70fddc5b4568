#include "launcher/framework/remote_inspector.h"

#include "launcher/framework/builtin_commands.h"
#include "launcher/framework/debugger.h"
#include "launcher/framework/event_sender.h"
#include "launcher/framework/singleton_creator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/type_registry.h"
#include "platform/ports/developer_console.h"
#include "platform/text/strings.h"

namespace Builtin::Common {

void RemoteInspector::OnEnabled() {
  qm::ports::DeveloperConsole::Current().SetEnabled(true);
}

void RemoteInspector::OnDisabled() {
  qm::ports::DeveloperConsole::Current().SetEnabled(false);
}

bool EnableRemoteInspector(std::string_view remoteDebug, qm::engine::GameObject& root) {
  if (qm::text::ToLower(remoteDebug) != "true") return false;
  auto* inspector = root.GetComponentInChildren<RemoteInspector>(/*includeInactive=*/true);
  if (!inspector) {
    Builtin::Log::Debugger::Error(
        "remoteDebug is on, but " + root.Name() + " holds no RemoteInspector", "E");
    return false;
  }
  auto& console = qm::ports::DeveloperConsole::Current();
  BuiltinCommands::Register(console);
  inspector->SetEnabled(true);
  // Activating the object and its parents below the root runs the inspector's OnEnabled.
  for (auto* object = &inspector->Owner(); object && object != &root; object = object->Parent()) {
    if (!object->ActiveSelf()) object->SetActive(true);
  }
  return true;
}

void RegisterFrameworkTypes(qm::engine::TypeRegistry& registry) {
  registry.Register<RemoteInspector>("Builtin.Common.RemoteInspector");
  registry.Register<Framework::EventDriver>("Builtin.Common.Framework.EventDriver");
  registry.Register<Framework::SingletonDriver>("Builtin.Common.Framework.SingletonDriver");
}

}  // namespace Builtin::Common
