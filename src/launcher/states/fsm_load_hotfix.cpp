#include "launcher/states/fsm_load_hotfix.h"

#include <string>

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/hotfix/global.h"
#include "launcher/states/fsm_editor_simulate.h"
#include "launcher/states/fsm_host_play.h"
#include "launcher/states/fsm_offline_play.h"
#include "launcher/states/fsm_online_play.h"
#include "platform/text/enum_names.h"

namespace Builtin::Runtime::FsmNode {

using Builtin::Common::Constants;
using Builtin::Log::Debugger;

void FsmLoadHotfix::OnEnter() {
  SendProgress("Builtin/InitScript", 0.25f);
  const auto mode = Constants::scriptHotfixMode();
  Debugger::Info("ScriptHotfixMode: " + qm::EnumName(static_cast<HotfixMode>(mode)), kTag,
                 kEnableLog);
  switch (static_cast<HotfixMode>(mode)) {
    case HotfixMode::OfflinePlayMode:
      Go<FsmOfflinePlay>();
      break;
    case HotfixMode::OnlinePlayMode:
      Go<FsmOnlinePlay>();
      break;
    case HotfixMode::HostPlayMode:
      Go<FsmHostPlay>();
      break;
    case HotfixMode::EditorSimulateMode:
      Go<FsmEditorSimulate>();
      break;
    default:
      Debugger::Error("[BuiltinEntry] LoadHotfix Constants.scriptHotfixMode: " +
                          std::to_string(mode) + " value is error",
                      "E");
      break;
  }
}

}  // namespace Builtin::Runtime::FsmNode
