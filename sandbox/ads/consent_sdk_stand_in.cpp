/*
 * Consent calls are logged, then answered from `options_`, which doubles as the script and the
 * current consent state. Methods with a callback read their scripted error under the mutex,
 * release it, and hand the error to `Report`. `CanRequestAds` and `PrivacyOptionsRequirement` only
 * read the state and leave no line in the log.
 */
#include "sandbox/ads/consent_sdk_stand_in.h"

#include <thread>

namespace qm::sandbox {

using namespace ZaraDuz::Wrapper::Ump;

namespace {

// A missing callback is skipped. The join keeps the captured references valid while the callback
// runs.
void Report(const FormErrorCallback& callback, const std::optional<FormError>& error) {
  if (!callback) return;
  std::thread thread([&] { callback(error); });
  thread.join();
}

}  // namespace

void ConsentSdkStandIn::Record(std::string line) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(line));
}

std::vector<std::string> ConsentSdkStandIn::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void ConsentSdkStandIn::SetCanRequestAds(bool can) {
  std::lock_guard lock(mutex_);
  options_.canRequestAds = can;
}

void ConsentSdkStandIn::Update(ConsentRequestParameters request, FormErrorCallback onUpdated) {
  std::string line = "Update";
  if (const auto& debug = request.ConsentDebugSettings) {
    std::string ids;
    for (const auto& id : debug->TestDeviceHashedIds)
      ids += (ids.empty() ? "" : ",") + id;
    line += " debug=" + std::to_string(debug->DebugGeography) + " ids=" + ids;
  }
  Record(line);
  // An update never changes whether ads may be requested; it only reports the scripted error or
  // none.
  std::optional<FormError> error;
  {
    std::lock_guard lock(mutex_);
    error = options_.updateError;
  }
  Report(onUpdated, error);
}

bool ConsentSdkStandIn::CanRequestAds() {
  std::lock_guard lock(mutex_);
  return options_.canRequestAds;
}

PrivacyOptionsRequirementStatus ConsentSdkStandIn::PrivacyOptionsRequirement() {
  std::lock_guard lock(mutex_);
  return options_.requirement;
}

void ConsentSdkStandIn::LoadAndShowConsentFormIfRequired(FormErrorCallback onDismissed) {
  Record("LoadAndShowConsentFormIfRequired");
  std::optional<FormError> error;
  {
    std::lock_guard lock(mutex_);
    error = options_.formError;
    // The form is shown only while consent is missing; the player's choice then holds.
    if (!options_.canRequestAds && !error) options_.canRequestAds = options_.consentGivenInForm;
  }
  // Consent is already stored here, so a callback that asks `CanRequestAds` sees the player's
  // choice. With a form error consent stays as it was.
  Report(onDismissed, error);
}

void ConsentSdkStandIn::ShowPrivacyOptionsForm(FormErrorCallback onDismissed) {
  Record("ShowPrivacyOptionsForm");
  std::optional<FormError> error;
  {
    std::lock_guard lock(mutex_);
    error = options_.privacyFormError;
  }
  Report(onDismissed, error);
}

void ConsentSdkStandIn::Reset() {
  Record("Reset");
  std::lock_guard lock(mutex_);
  // Only the consent is withdrawn; the scripted errors and form choice remain, so showing the form
  // again can grant it anew.
  options_.canRequestAds = false;
}

}  // namespace qm::sandbox
