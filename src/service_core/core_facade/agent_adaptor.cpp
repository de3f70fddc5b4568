/*
 * Polls the agent hub until it is ready and delivers the outcome through an observable. The
 * polling coroutine asks through the virtual HubInited, so a subclass can replace the source of
 * the flag.
 */
#include "service_core/core_facade/agent_adaptor.h"

#include <chrono>
#include <exception>

#include "platform/async/delay.h"
#include "platform/async/task.h"
#include "platform/base/console.h"
#include "sdk_foundation/agent/agent_hub.h"

namespace Quillmarsh::Services::Core {

namespace {

std::string FlagText(bool flag) {
  return flag ? "True" : "False";
}

// Holding the shared pointer by value keeps the adaptor alive while the coroutine is suspended.
qm::Task<bool> WaitForHub(std::shared_ptr<AgentAdaptor> adaptor) {
  std::exception_ptr last;
  for (int attempt = 1; attempt <= AgentAdaptor::kAttempts; ++attempt) {
    // No pause precedes the first attempt, so 30 failures include 29 pauses, about 14.5 seconds.
    if (attempt > 1) co_await qm::Delay(std::chrono::milliseconds(500));
    try {
      const bool inited = adaptor->HubInited();
      qm::Log::Info("Called and retrying... " + FlagText(inited));
      if (inited) co_return true;
      qm::Log::Error("agentHub not ready... " + FlagText(inited));
      // Thrown to reach the handler below, which treats a hub that is not ready like a check that
      // threw.
      throw AgentAdaptor::EnsureAgentHubInitializedRetryException();
    } catch (const std::exception& e) {
      last = std::current_exception();
      qm::Log::Info(std::string("retrying... ") + e.what());
    }
  }
  qm::Log::Exception(last);
  co_return false;
}

}  // namespace

qm::Observable<bool> AgentAdaptor::EnsureInitialized() {
  auto self = shared_from_this();
  // Defer gives each subscription its own wait.
  return qm::Observables::Defer([self] { return qm::Observables::FromTask(WaitForHub(self)); });
}

void AgentAdaptor::Login() {
  qm::Log::Info("Login");
}

bool AgentAdaptor::HubInited() {
  return ZaraDuz::Agent::AgentHub::Instance().Inited();
}

std::string AgentAdaptor::ChannelId() {
  return ZaraDuz::Agent::AgentHub::Instance().callGetChannelId();
}

}  // namespace Quillmarsh::Services::Core
