/*
 * Provides the consent port for an app without the SDK, the lookup of the current port and the
 * text of a form error. The default port holds no state and answers inside the call, so a caller's
 * callback has already run when the call returns.
 */
#include "ad_agents/consent_sdk_port.h"

#include "platform/base/runtime.h"

namespace ZaraDuz::Wrapper::Ump {

namespace {

class AbsentConsentSdk final : public ConsentSdkPort {
 public:
  void Update(ConsentRequestParameters, FormErrorCallback onUpdated) override {
    // An empty callback is accepted; calling an empty `std::function` would throw
    // `std::bad_function_call`.
    if (onUpdated) onUpdated(std::nullopt);
  }
  bool CanRequestAds() override { return true; }
  PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() override {
    return PrivacyOptionsRequirementStatus::NotRequired;
  }
  void LoadAndShowConsentFormIfRequired(FormErrorCallback onDismissed) override {
    if (onDismissed) onDismissed(std::nullopt);
  }
  void ShowPrivacyOptionsForm(FormErrorCallback onDismissed) override {
    if (onDismissed) onDismissed(std::nullopt);
  }
  void Reset() override {}
};

}  // namespace

std::string FormError::ToString() const {
  return "Error code: " + std::to_string(ErrorCode) + ", message: " + Message;
}

ConsentSdkPort& ConsentSdkPort::Current() {
  return qm::Runtime::Current().Get<ConsentSdkPort>();
}

ConsentSdkPort* ConsentSdkPort::MakeDefault(qm::Runtime&) {
  return new AbsentConsentSdk();
}

}  // namespace ZaraDuz::Wrapper::Ump
