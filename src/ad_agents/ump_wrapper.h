#pragma once

// The user-consent step for ads over the consent-management SDK, for distributions that list
// `UMP`. `Init` (or `InitAsync`, which updates on a thread of its own) runs the consent update
// and the consent form once per process and reports "true" or "false" (may ads be requested) to
// the callback of the first call that found the wrapper enabled: at once when consent was kept
// from an earlier run, and again after the form step. Without `UMP` every call reports "true"
// at once. Errors of the SDK are logged and never stop the step.
//
// Callers come from the main thread. `Init` reports on the thread on which the consent SDK
// answers; `InitAsync` reports on a pool thread.

#include <functional>
#include <string>
#include <vector>

#include "sdk_foundation/config/agent_types.h"

namespace ZaraDuz::Wrapper {

class UMPWrapper {
 public:
  using InitCallback = std::function<void(const std::string& canRequestAds)>;
  using CloseCallback = std::function<void(bool shown)>;

  static constexpr Config::NuvraSdkType SdkType = Config::NuvraSdkType::UMP;

  static bool Enable();
  static bool Ready();
  static bool UseAsync();

  static void Init(InitCallback onInit);
  static void InitAsync(InitCallback onInit);
  static bool CanRequestAds();
  static bool IsUmpFormOptionRequired();
  static void ShowPrivacyOptionsForm(CloseCallback onClose);
  static void SetDebugEnable(int debugGeography, std::vector<std::string> testDeviceids);
  static void Reset();

  // For a caller that needs the consent outcome although the step was started before it: runs
  // `callback` with the can-request-ads answer once the form step has ended (at once when it
  // has), or starts the step with `Init` when nobody has.
  static void WhenConsentStepEnds(InitCallback callback);

 private:
  // Stores `IsUmpFormOptionRequired` as the hub's consent-form query.
  static void RegistCallBack();
};

}  // namespace ZaraDuz::Wrapper
