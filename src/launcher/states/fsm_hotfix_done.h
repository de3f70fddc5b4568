#pragma once

// The last start-up state: the game module runs from here on. Main thread.

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmHotfixDone : public FsmState {};

}  // namespace Builtin::Runtime::FsmNode
