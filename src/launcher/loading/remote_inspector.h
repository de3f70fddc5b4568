#pragma once

// The developer console's switch in the scene: while this component is enabled and active, the
// console runs the lines the embedder feeds it (locally only, see `DeveloperConsole`). It sits
// inactive in the service container's template; the container switches it on when the
// distribution allows remote debugging.
//
// Main thread only.

#include "platform/engine/component.h"

namespace qm::engine {
class TypeRegistry;
}

namespace Builtin::Common::UI {

class RemoteInspector : public qm::engine::Component {
 public:
  static constexpr const char* kTypeName = "Builtin.Common.UI.RemoteInspector";

  void OnEnabled() override;
  void OnDisabled() override;
};

void RegisterRemoteInspector(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Common::UI
