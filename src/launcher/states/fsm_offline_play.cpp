#include "launcher/states/fsm_offline_play.h"

#include <memory>
#include <string>

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/framework/singleton_creator.h"
#include "launcher/hotfix/global.h"
#include "launcher/hotfix/loader.h"
#include "launcher/hotfix/path_helper.h"
#include "launcher/states/fsm_editor_simulate.h"
#include "launcher/states/fsm_hotfix_entry.h"
#include "platform/engine/device_port.h"

namespace Builtin::Runtime::FsmNode {

using Builtin::Common::Constants;
using Builtin::Log::Debugger;

void FsmOfflinePlay::OnEnter() {
  if (!qm::engine::DevicePort::Current().IsMobilePlatform()) {
    Go<FsmEditorSimulate>();
    return;
  }
  SendProgress("Builtin/UpdateDone", 0.9f);
  _versionBefore = Constants::hotfixScriptVersionCode();
  LoadNewest();
}

void FsmOfflinePlay::LoadNewest() {
  Constants::hotfixScriptVersionCode() = _versionBefore;
  const auto path = Common::PathHelper::GetScriptLatestPath(Constants::hotfixAssemble());
  Debugger::Info("当前最新版本号为：" + path, kTag, kEnableLog);
  const auto package = Common::PathHelper::PackageVersionOf(path);
  Common::Framework::SingletonCreator::StartRoutine(Util::Loader::LoadFromPath(
      path, WhileAlive([this](std::shared_ptr<qm::loader::Module> module) {
        Debugger::Info("完成更新，准备加载脚本", kTag, kEnableLog);
        FsmHotfixEntry::SetModule(std::move(module), HotfixMode::EditorSimulateMode);
        Go<FsmHotfixEntry>();
      }),
      // The loader has logged the file and the reason.
      WhileAlive([this, path, package] {
        if (package.empty()) {
          Debugger::Error("No module image loads, the last tried was " + path, kTag, kEnableLog);
          return;
        }
        Debugger::Error(
            "The module image of package " + package + " does not load; the next one is tried",
            kTag, kEnableLog);
        Common::PathHelper::SetAsideDamagedPackage(package);
        LoadNewest();
      })));
}

}  // namespace Builtin::Runtime::FsmNode
