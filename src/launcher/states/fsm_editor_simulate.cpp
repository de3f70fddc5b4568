#include "launcher/states/fsm_editor_simulate.h"

#include "launcher/framework/constants.h"
#include "launcher/hotfix/global.h"
#include "launcher/states/fsm_hotfix_entry.h"
#include "platform/loader/module_loader.h"

namespace Builtin::Runtime::FsmNode {

void FsmEditorSimulate::OnEnter() {
  SendProgress("Builtin/SimulateRun", 0.9f);
  FsmHotfixEntry::SetModule(
      qm::loader::ModuleLoader::Current().FindLoaded(Common::Constants::hotfixAssemble()),
      HotfixMode::EditorSimulateMode);
  Go<FsmHotfixEntry>();
}

}  // namespace Builtin::Runtime::FsmNode
