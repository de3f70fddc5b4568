#pragma once

// The launcher's SDK handle over the process's SDK facade: it adds the agreement integration,
// runs the consent step through it and fetches the remote configuration.
//
// Main thread; awaited there, its operations resume there.

#include <memory>
#include <optional>
#include <string>

#include "launcher/states/i_sdk.h"
#include "launcher/states/quillmarsh_service.h"
#include "platform/engine/device_port.h"

namespace Builtin::Common {

class MorvelSdk : public Interface::AbstractSdk {
 public:
  explicit MorvelSdk(std::shared_ptr<Generated::QuillmarshSdkClient::QuillmarshService> service)
      : sdk(std::move(service)) {}

  // Bootstraps the facade (or takes the one there is) and wraps it; an error of the bootstrap
  // passes on.
  static qm::Task<std::shared_ptr<Interface::ISdk>> Bootstrap(std::string baseUrl,
                                                              qm::engine::SystemLanguage language);

  // Once per facade: an agreement client on `baseUrl` and the core's shared client, handed with
  // the core's web-view client to the consent manager.
  void AddAgreementIntegration(std::string baseUrl) override;
  // The consent step's `isOK`; false without an agreement integration. An error of the step
  // passes on.
  qm::Task<bool> AgreementSetup() override;
  qm::Task<std::optional<qm::json::Value>> FetchServerDynamicConfigValue() override;

  std::shared_ptr<Generated::QuillmarshSdkClient::QuillmarshService> sdk;
};

}  // namespace Builtin::Common
