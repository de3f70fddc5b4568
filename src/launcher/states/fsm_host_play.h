#pragma once

// The developer's load path: fetches the module image from `Constants.localLoadUrl` and goes on
// to the entry; when the load fails (also for an address that may not supply code) it plays
// offline. Main thread.

#include <string>

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmHostPlay : public FsmState {
 public:
  void OnEnter() override;

  // `Constants.localLoadUrl` joined with the module image's file name.
  static std::string ModuleUrl();
};

}  // namespace Builtin::Runtime::FsmNode
