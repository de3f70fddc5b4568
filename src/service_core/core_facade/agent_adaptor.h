#pragma once

// Waits until the agent hub reports its agents ready. One attempt reads the hub's `Inited`; a
// failed attempt is retried 500 ms later on the main thread, 30 attempts in all, after which the
// wait gives false instead of failing. Subscribe on the main thread; the item arrives there.

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/async/observable.h"

namespace Quillmarsh::Services::Core {

class AgentAdaptor : public std::enable_shared_from_this<AgentAdaptor> {
 public:
  static constexpr int kAttempts = 30;

  class EnsureAgentHubInitializedRetryException : public std::runtime_error {
   public:
    EnsureAgentHubInitializedRetryException()
        : std::runtime_error("EnsureAgentHubInitializedRetryException") {}
  };

  virtual ~AgentAdaptor() = default;

  // One item: true when the hub became ready, false when it did not. Never an error.
  qm::Observable<bool> EnsureInitialized();
  // Only logs.
  void Login();

  // The hub's `Inited` flag, read on the main thread.
  virtual bool HubInited();
  // The channel id that the hub's Java side reports.
  virtual std::string ChannelId();
};

}  // namespace Quillmarsh::Services::Core
