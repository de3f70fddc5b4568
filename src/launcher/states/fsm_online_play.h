#pragma once

// The online load path: downloads the newest package of type "all" when the description has one,
// else plays offline. Main thread.

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmOnlinePlay : public FsmState {
 public:
  static constexpr const char* kTag = "FsmOnlinePlay";
  static constexpr bool kEnableLog = true;

  void OnEnter() override;
};

}  // namespace Builtin::Runtime::FsmNode
