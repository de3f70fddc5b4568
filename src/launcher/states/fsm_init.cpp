#include "launcher/states/fsm_init.h"

#include <exception>

#include "launcher/states/fsm_clean_cache.h"
#include "launcher/states/init.h"
#include "platform/async/delay.h"
#include "platform/base/console.h"

namespace Builtin::Runtime::FsmNode {

void FsmInit::OnEnter() {
  SendProgress("Builtin/InitGame", 0.1f);
  Util::Init::Util();
  StartSdk(flags_).Detach("Builtin.Runtime.FsmNode.FsmInit");
}

void FsmInit::OnUpdate() {
  if (flags_->_isDone && flags_->_isSdkInit) Go<FsmCleanCache>();
}

qm::Task<void> FsmInit::StartSdk(std::shared_ptr<Flags> flags) {
  try {
    // The start completes on the main thread: resuming there at once saves a frame.
    const bool started = co_await Util::Init::Sdk().ResumeAnywhere();
    co_await qm::SwitchToMainThread();
    flags->_isSdkInit = started;
    flags->_isDone = true;
  } catch (...) {
    // Nothing retries: the start stays here, and the reason is in the log.
    qm::Log::Exception(std::current_exception(), "The SDK start failed");
  }
}

}  // namespace Builtin::Runtime::FsmNode
