#pragma once

// The launcher's entry: a component on an object of the first scene. When it is created it
// builds the start-up state machine and enters `FsmPrepare`; every frame it updates the machine.
// Put it on the first scene after the loading screen, whose listener the first state waits for.
// Main thread.

#include <memory>

#include "launcher/framework/state_machine.h"
#include "launcher/states/register_launcher_types.h"
#include "platform/engine/component.h"

namespace Builtin::Runtime {

class BuiltinEntry : public qm::engine::Component {
 public:
  static constexpr const char* kTypeName = "Builtin.Runtime.BuiltinEntry";

  void OnCreated() override;
  void OnUpdate() override;

  // Null until the entry is created.
  Common::Framework::StateMachine* machine() const { return _machine.get(); }

 private:
  std::unique_ptr<Common::Framework::StateMachine> _machine;
};

}  // namespace Builtin::Runtime
