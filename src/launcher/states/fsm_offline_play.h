#pragma once

// The offline load path: loads the newest module image on disk, or the one in the streaming
// assets, and goes on to the entry. On a desktop platform it takes the module already in the
// process instead. A failed load is logged and the launcher stops here. Main thread.

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmOfflinePlay : public FsmState {
 public:
  // Shared with the unpack state, whose lines these are in the log.
  static constexpr const char* kTag = "FsmUnZip";
  static constexpr bool kEnableLog = true;

  void OnEnter() override;
};

}  // namespace Builtin::Runtime::FsmNode
