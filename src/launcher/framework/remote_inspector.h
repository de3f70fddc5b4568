#pragma once

// The developer console's switch as an engine component: while it is enabled and its object is
// active, the console runs the lines it is given; otherwise it refuses them. The root container
// keeps one, inactive, in its template and activates it when the app parameter "remoteDebug" is
// "true" (`EnableRemoteInspector`). Main thread only.

#include <string_view>

#include "platform/engine/component.h"

namespace qm::engine {
class GameObject;
class TypeRegistry;
}  // namespace qm::engine

namespace Builtin::Common {

class RemoteInspector : public qm::engine::Component {
 public:
  void OnEnabled() override;
  void OnDisabled() override;
};

// When `remoteDebug`, lowercased, is "true": activates the first `RemoteInspector` below `root`
// (inactive ones included) and registers the `BuiltinCommands` with the console. False when the
// parameter says otherwise or there is no inspector (an error is logged then).
bool EnableRemoteInspector(std::string_view remoteDebug, qm::engine::GameObject& root);

// Describes the framework's components to the type registry, for templates and clones:
// "Builtin.Common.RemoteInspector", "Builtin.Common.Framework.EventDriver" and
// "Builtin.Common.Framework.SingletonDriver".
void RegisterFrameworkTypes(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Common
