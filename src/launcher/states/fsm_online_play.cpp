#include "launcher/states/fsm_online_play.h"

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/hotfix/fsm_download.h"
#include "launcher/hotfix/hotfix_helper.h"
#include "launcher/states/fsm_offline_play.h"

namespace Builtin::Runtime::FsmNode {

using Builtin::Common::Constants;
using Builtin::Log::Debugger;

void FsmOnlinePlay::OnEnter() {
  if (Common::HotfixHelper::GetLatestConfig(Constants::allDir())) {
    Debugger::Info("exist latest config", kTag, kEnableLog);
    SendProgress("Builtin/DownloadProgress", 0.3f);
    Go<FsmDownload>();
  } else {
    Debugger::Info("latest config is null", kTag, kEnableLog);
    Go<FsmOfflinePlay>();
  }
}

}  // namespace Builtin::Runtime::FsmNode
