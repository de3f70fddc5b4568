#include "launcher/states/fsm_prepare.h"

#include "launcher/loading/progress_listener.h"
#include "launcher/states/fsm_init.h"

namespace Builtin::Runtime::FsmNode {

void FsmPrepare::OnEnter() {
  SendProgress("Builtin/StartLoading", 0.05f);
}

void FsmPrepare::OnUpdate() {
  if (ProgressListener::isPrepared()) Go<FsmInit>();
}

}  // namespace Builtin::Runtime::FsmNode
