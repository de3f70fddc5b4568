#pragma once

// The root that holds the app's persistent service objects: kept across scene loads, it makes one
// copy of its template object under itself. A second container (a later scene's copy) removes
// itself. When the distribution's app parameter "remoteDebug" is "true" (any case), it also
// switches on the developer console's inspector inside the copy and gives it the launcher's
// developer commands.
//
// Main thread only.

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace qm::engine {
class TypeRegistry;
}

namespace Builtin::Common::UI {

class SingletonContainer : public qm::engine::Component {
 public:
  static constexpr const char* kTypeName = "Builtin.Common.UI.SingletonContainer";

  // The first live instance, or null.
  static SingletonContainer* instance();
  // The distribution's "remoteDebug" app parameter, lowercased, is "true".
  static bool RemoteDebugEnabled();

  // Set with the scene (template property "template").
  qm::engine::Handle<qm::engine::GameObject> containerTemplate;

  void OnCreated() override;

  struct State {
    qm::engine::Handle<SingletonContainer> instance;
  };
};

void RegisterSingletonContainer(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Common::UI
