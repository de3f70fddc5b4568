#pragma once

// Chooses the load path by `Constants.scriptHotfixMode`: offline (1), online (2), host (3) or the
// module already in the process (4). Any other value is logged and the launcher stops here.
// Main thread.

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmLoadHotfix : public FsmState {
 public:
  static constexpr const char* kTag = "FsmLoadHotfix";
  static constexpr bool kEnableLog = true;

  void OnEnter() override;
};

}  // namespace Builtin::Runtime::FsmNode
