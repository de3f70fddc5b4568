#pragma once

// The bridge to the Android side's aggregated-login wrapper ("com.quillmarsh.sdk.agent.
// FusionLoginWrapper"): hands it the distribution's access token, starts its login and raises its
// four answers, which arrive as engine messages to the object "FusionAuthBridge". Nothing in the
// runtime calls it; it is an entry for the game module. `RegisterAccountTypes` must have
// described the component before the first answer arrives.
//
// Main thread.

#include <string>

#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/java/java_value.h"

namespace qm::engine {
class TypeRegistry;
}

namespace Quillmarsh::Services::Accounts {

class FusionAuthBridge : public qm::engine::Component {
 public:
  static constexpr const char* kObjectName = "FusionAuthBridge";
  static constexpr const char* kWrapperClass = "com.quillmarsh.sdk.agent.FusionLoginWrapper";

  // The one bridge, on a root object kept across scene loads; made on first read.
  static FusionAuthBridge& Instance();

  // The Java class, opened once and cached; empty when it cannot be opened (that is logged).
  static qm::java::JavaClass getWrapper(const std::string& className);
  // Sends the app parameter "accessToken" (the argument plays no part); a missing parameter is a
  // `MissingObjectError`. The token is never logged.
  void Init(const std::string& accessToken);
  void callLogin();

  void OnAccessTokenSuccess();
  void OnAccessTokenFailed(std::string error);
  void OnFusionLoginSuccess(std::string loginToken);
  void OnFusionLoginFailed(std::string error);

  qm::Event<> onAccessTokenSuccess;
  qm::Event<std::string> onAccessTokenFailed;
  qm::Event<std::string> onFusionLoginSuccess;
  qm::Event<std::string> onFusionLoginFailed;

 private:
  qm::java::JavaClass fusionWrapperClass;
};

// Completes at once; the bootstrap calls it.
struct FusionAuth {
  static void Initialize() {}
};

// Describes the accounts module's components (the bridge and its messages) for the engine.
void RegisterAccountTypes(qm::engine::TypeRegistry& registry);

}  // namespace Quillmarsh::Services::Accounts
