#include "launcher/states/fsm_get_config.h"

#include <chrono>
#include <exception>
#include <map>
#include <string>

#include "launcher/framework/debugger.h"
#include "launcher/hotfix/global.h"
#include "launcher/hotfix/hotfix_data.h"
#include "launcher/states/fsm_load_hotfix.h"
#include "launcher/states/i_sdk.h"
#include "platform/async/delay.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"

namespace Builtin::Runtime::FsmNode {

using Builtin::Log::Debugger;

namespace {
constexpr auto kRetryDelay = std::chrono::milliseconds(1000);
}  // namespace

void FsmGetConfig::OnEnter() {
  SendProgress("Builtin/GetUpdateConfig", 0.2f);
  Fetch(done_, Alive()).Detach(kTag);
}

void FsmGetConfig::OnUpdate() {
  if (*done_) Go<FsmLoadHotfix>();
}

qm::Task<void> FsmGetConfig::Fetch(std::shared_ptr<bool> done, std::weak_ptr<const int> alive) {
  using Configurations = std::map<std::string, Common::HotfixData>;
  while (!*done && !alive.expired() && !qm::Runtime::Current().Ending()) {
    bool failed = false;
    try {
      const auto sdk = Global::Current().sdk;
      if (!sdk) throw qm::MissingObjectError("Builtin.Runtime.Global.sdk");
      // Completes on the main thread: resuming there at once saves a frame.
      const auto configurations =
          co_await sdk->FetchServerDynamicConfig<Configurations>().ResumeAnywhere();
      co_await qm::SwitchToMainThread();
      if (!configurations) {
        co_await qm::Delay(kRetryDelay);
        Debugger::Info("Fetch hotfix config failed", kTag, kEnableLog);
        continue;
      }
      const auto hotfix = configurations->find("Hotfix");
      if (hotfix != configurations->end()) {
        Global::Current().hotfixData = std::make_shared<Common::HotfixData>(hotfix->second);
        Debugger::Info("Fetch hotfix config done, exist hotfix config", kTag, kEnableLog);
        *done = true;
      } else {
        *done = true;
        Debugger::Info("Fetch hotfix config done, no hotfix config", kTag, kEnableLog);
      }
    } catch (...) {
      Debugger::Error(std::current_exception(), kTag, kEnableLog);
      failed = true;
    }
    // A cancelled wait (the runtime is ending) ends the attempts here.
    if (failed) co_await qm::Delay(kRetryDelay);
  }
}

}  // namespace Builtin::Runtime::FsmNode
