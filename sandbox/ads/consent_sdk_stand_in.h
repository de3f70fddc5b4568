#pragma once

// The consent-management SDK on the desk: it records its calls ("Update", "Update debug=2
// ids=a,b", "LoadAndShowConsentFormIfRequired", "ShowPrivacyOptionsForm", "Reset"), answers
// can-request-ads as scripted (and, once the consent form was shown, as the player chose), and
// reports the update and the forms from a thread of its own, with a scripted error if any.
//
// Any thread. Reports run on a fresh thread that the calling thread waits for.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ad_agents/consent_sdk_port.h"

namespace qm::sandbox {

class ConsentSdkStandIn final : public ZaraDuz::Wrapper::Ump::ConsentSdkPort {
 public:
  struct Options {
    bool canRequestAds = false;      // consent kept from an earlier run
    bool consentGivenInForm = true;  // what the player chooses in the form
    std::optional<ZaraDuz::Wrapper::Ump::FormError> updateError{};
    std::optional<ZaraDuz::Wrapper::Ump::FormError> formError{};
    std::optional<ZaraDuz::Wrapper::Ump::FormError> privacyFormError{};
    ZaraDuz::Wrapper::Ump::PrivacyOptionsRequirementStatus requirement =
        ZaraDuz::Wrapper::Ump::PrivacyOptionsRequirementStatus::NotRequired;
  };

  ConsentSdkStandIn() : ConsentSdkStandIn(Options{}) {}
  explicit ConsentSdkStandIn(Options options) : options_(std::move(options)) {}

  std::vector<std::string> Calls() const;
  void SetCanRequestAds(bool can);

  void Update(ZaraDuz::Wrapper::Ump::ConsentRequestParameters request,
              ZaraDuz::Wrapper::Ump::FormErrorCallback onUpdated) override;
  bool CanRequestAds() override;
  ZaraDuz::Wrapper::Ump::PrivacyOptionsRequirementStatus PrivacyOptionsRequirement() override;
  void LoadAndShowConsentFormIfRequired(
      ZaraDuz::Wrapper::Ump::FormErrorCallback onDismissed) override;
  void ShowPrivacyOptionsForm(ZaraDuz::Wrapper::Ump::FormErrorCallback onDismissed) override;
  void Reset() override;

 private:
  void Record(std::string line);

  mutable std::mutex mutex_;
  Options options_;
  std::vector<std::string> calls_;
};

}  // namespace qm::sandbox
