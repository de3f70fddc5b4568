#pragma once

// The launcher's handle on the service SDK: sets up the agreement integration, runs the consent
// step and fetches the remote configuration. The launcher keeps the one it gets from the
// bootstrap in `Global.sdk`; the game module reads it there.
//
// Main thread. The asynchronous operations resume their awaiting coroutine on the main thread
// when awaited there.

#include <optional>
#include <string>

#include "platform/async/task.h"
#include "platform/json/binder.h"
#include "platform/json/errors.h"
#include "platform/json/value.h"

namespace Builtin::Interface {

class ISdk {
 public:
  virtual ~ISdk() = default;

  virtual void AddAgreementIntegration(std::string baseUrl) = 0;
  // The consent step's verdict: true lets start-up go on.
  virtual qm::Task<bool> AgreementSetup() = 0;
  // The remote configuration as read JSON; none for a failed fetch or a configuration of null.
  // Completes on the main thread when called there.
  virtual qm::Task<std::optional<qm::json::Value>> FetchServerDynamicConfigValue() = 0;

  // The remote configuration read as T; none for a failed fetch, a configuration of null or one
  // that does not have T's shape. An error of the fetch itself passes on. Completes on the main
  // thread when called there.
  template <class T>
  qm::Task<std::optional<T>> FetchServerDynamicConfig() {
    // Completes where it was called, so resuming at once stays on the caller's thread.
    auto value = co_await FetchServerDynamicConfigValue().ResumeAnywhere();
    if (!value || value->IsNull()) co_return std::nullopt;
    try {
      co_return qm::json::FromValue<T>(*value);
    } catch (const qm::json::ShapeError&) {
      co_return std::nullopt;
    }
  }
};

// The base of the SDK handles; it adds nothing.
class AbstractSdk : public ISdk {};

}  // namespace Builtin::Interface
