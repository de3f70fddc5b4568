#pragma once

// The first start-up state: waits until the loading screen listens for progress. Main thread.

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmPrepare : public FsmState {
 public:
  void OnEnter() override;
  // Goes on to `FsmInit` once the loading screen's listener exists.
  void OnUpdate() override;
};

}  // namespace Builtin::Runtime::FsmNode
