#pragma once

// The loading screen's root. When created it shows the China mainland footer (the children
// "horizontal" and "cadpa") exactly when the distribution is the China mainland one, and always
// shows the bar ("Progress"). A missing child is skipped.
//
// Main thread only.

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace qm::engine {
class TypeRegistry;
}

namespace Builtin::Runtime {

class GPController : public qm::engine::Component {
 public:
  static constexpr const char* kTypeName = "Builtin.Runtime.GPController";
  static constexpr const char* kTag = "GPController";

  // The object of the last controller created, or null once it is gone.
  static qm::engine::GameObject* instance();

  // True only for the China mainland channel type. This is the SDK bootstrap's answer, read from
  // the same build configuration: the start-up folder that holds the bootstrap comes after this.
  static bool ShowMainlandCompliance();

  void OnCreated() override;

  struct State {
    qm::engine::Handle<qm::engine::GameObject> instance;
  };

 private:
  qm::engine::GameObject* Child(qm::engine::Handle<qm::engine::GameObject>& cache,
                                const char* name);

  qm::engine::Handle<qm::engine::GameObject> _progress;
  qm::engine::Handle<qm::engine::GameObject> _bottomInfo;
  qm::engine::Handle<qm::engine::GameObject> _cadpa;
};

void RegisterGPController(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Runtime
