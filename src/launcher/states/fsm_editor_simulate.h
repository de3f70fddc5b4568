#pragma once

// The load path of a module already in the process (linked in, or opened by the host): takes the
// first one named `Constants.hotfixAssemble` and goes on to the entry. Main thread.

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmEditorSimulate : public FsmState {
 public:
  void OnEnter() override;
};

}  // namespace Builtin::Runtime::FsmNode
