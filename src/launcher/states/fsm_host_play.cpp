#include "launcher/states/fsm_host_play.h"

#include <memory>

#include "launcher/framework/constants.h"
#include "launcher/framework/singleton_creator.h"
#include "launcher/hotfix/global.h"
#include "launcher/hotfix/loader.h"
#include "launcher/states/fsm_hotfix_entry.h"
#include "launcher/states/fsm_offline_play.h"

namespace Builtin::Runtime::FsmNode {

using Builtin::Common::Constants;

std::string FsmHostPlay::ModuleUrl() {
  const auto& base = Constants::localLoadUrl();
  const auto name = Constants::hotfixAssemble() + "." + Constants::hotfixScriptSuffix();
  if (base.empty()) return name;
  if (base.ends_with('/') || base.ends_with('\\')) return base + name;
  return base + "/" + name;
}

void FsmHostPlay::OnEnter() {
  SendProgress("Builtin/TestUpdate", 0.9f);
  // The loader refuses addresses that may not supply code, redirects included, and reports them
  // as failed loads.
  Common::Framework::SingletonCreator::StartRoutine(Util::Loader::LoadFromPath(
      ModuleUrl(), WhileAlive([this](std::shared_ptr<qm::loader::Module> module) {
        FsmHotfixEntry::SetModule(std::move(module), HotfixMode::EditorSimulateMode);
        Go<FsmHotfixEntry>();
      }),
      WhileAlive([this] { Go<FsmOfflinePlay>(); })));
}

}  // namespace Builtin::Runtime::FsmNode
