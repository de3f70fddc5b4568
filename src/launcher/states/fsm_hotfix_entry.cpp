#include "launcher/states/fsm_hotfix_entry.h"

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/states/fsm_hotfix_done.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/loader/module_errors.h"
#include "platform/text/enum_names.h"

namespace Builtin::Runtime::FsmNode {

using Builtin::Common::Constants;
using Builtin::Log::Debugger;

namespace {
FsmHotfixEntry::Statics& State() {
  return qm::Runtime::Current().Get<FsmHotfixEntry::Statics>();
}
}  // namespace

std::shared_ptr<qm::loader::Module> FsmHotfixEntry::hotfixAssemble() {
  return State().hotfixAssemble;
}

HotfixMode FsmHotfixEntry::hotfixMode() {
  return State().hotfixMode;
}

void FsmHotfixEntry::SetModule(std::shared_ptr<qm::loader::Module> module, HotfixMode mode) {
  State().hotfixAssemble = std::move(module);
  State().hotfixMode = mode;
}

void FsmHotfixEntry::OnEnter() {
  SendProgress("Builtin/StartGame", 1.0f);
  if (!hotfixAssemble()) Debugger::Error("hotfixAssemble is null", kTag, kEnableLog);
}

void FsmHotfixEntry::OnUpdate() {
  const auto module = hotfixAssemble();
  if (!module) return;
  // Summed in single precision, as the frame step is given.
  _time += static_cast<float>(qm::engine::Engine::Current().DeltaTime());
  if (_time <= kDelayTime) return;
  try {
    CreateDelegate(*module, qm::EnumName(hotfixMode()));
  } catch (...) {
    // The start ends in any case; the game's error goes on to the engine's log.
    Go<FsmHotfixDone>();
    throw;
  }
  Go<FsmHotfixDone>();
}

void FsmHotfixEntry::CreateDelegate(const qm::loader::Module& assembly,
                                    const std::string& loadMode) {
  const qm::loader::EntryNames names{.typeName = Constants::hotfixAssembleClass(),
                                     .methodName = Constants::hotfixAssembleClassMethod()};
  qm::loader::EntryFunction entry = nullptr;
  try {
    entry = assembly.FindEntry(names);
  } catch (const qm::loader::MissingMethodError&) {
    Debugger::Error("delegate method is null", kTag, kEnableLog);
    return;
  }
  Debugger::Info("准备执行热更函数", kTag, kEnableLog);
  entry(loadMode.c_str());
}

}  // namespace Builtin::Runtime::FsmNode
