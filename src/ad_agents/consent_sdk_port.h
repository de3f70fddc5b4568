#pragma once

// The port of the consent-management SDK: the consent-information update, the can-request-ads
// answer, the privacy-options requirement, the consent form and the privacy-options form, and a
// reset of the stored consent. The embedder supplies one (`Runtime::Set<ConsentSdkPort>`); the
// default stands for an app without the SDK: every step ends at once without an error, and ads
// may be requested.
//
// Any thread may call. The callbacks may come on any thread, also inside the call.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm {
class Runtime;
}

namespace ZaraDuz::Wrapper::Ump {

struct ConsentDebugSettings {
  int DebugGeography = 0;
  std::vector<std::string> TestDeviceHashedIds;
};

struct ConsentRequestParameters {
  // Present in debug mode only.
  std::optional<ConsentDebugSettings> ConsentDebugSettings;
};

struct FormError {
  int ErrorCode = 0;
  std::string Message;

  // "Error code: {code}, message: {message}".
  std::string ToString() const;
};

using FormErrorCallback = std::function<void(const std::optional<FormError>& error)>;

// The SDK's privacy-options requirement status; 2 means required.
enum class PrivacyOptionsRequirementStatus { Unknown = 0, NotRequired = 1, Required = 2 };

class ConsentSdkPort {
 public:
  virtual ~ConsentSdkPort() = default;

  virtual void Update(ConsentRequestParameters request, FormErrorCallback onUpdated) = 0;
  virtual bool CanRequestAds() = 0;
  virtual PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() = 0;
  virtual void LoadAndShowConsentFormIfRequired(FormErrorCallback onDismissed) = 0;
  virtual void ShowPrivacyOptionsForm(FormErrorCallback onDismissed) = 0;
  virtual void Reset() = 0;

  static ConsentSdkPort& Current();
  static ConsentSdkPort* MakeDefault(qm::Runtime& runtime);
};

}  // namespace ZaraDuz::Wrapper::Ump
