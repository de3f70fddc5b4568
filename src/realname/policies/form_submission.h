#pragma once

// What the China and the Vietnam verification share: the service's verdict on an identity turned
// into a result, and one submission of a real-name form (the local check, the loading overlay,
// the verification and its toasts). A refused or failed submission is a toast and the form stays
// open; only a verified identity is emitted. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/observable.h"
#include "realname/core/idcheck_records.h"
#include "realname/core/policy_interfaces.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_ui.h"

namespace Quillmarsh::RealName::RealNameVerificationPolicy {

// A verification error of `code` with the term's text in the current language.
Model::SetRealName::Base VerificationRefusal(Model::RealNameErrorCode code, const char* raw,
                                             const char* term, const char* defaultText);

// A local check's refusal (1001) with its text already looked up.
Model::PreCheckRealNameInfo::Base LocalCheckRefusal(const std::string& raw,
                                                    const std::string& text);

// The default texts of a pending and of a rejected verdict; each region words them its own way.
struct VerdictTexts {
  const char* pending;
  const char* reject;
};

// PASS and PERMISSIVE give the identity that `verified` makes (a throw counts as a failed call),
// with the success text; PENDING is 301, REJECT 300 and any other verdict 502.
Model::SetRealName::Base MapVerdict(Idcheck::V1::ValidateStatus status, const VerdictTexts& texts,
                                    const std::function<Model::RealNameInfo()>& verified);

struct FormSubmission {
  std::shared_ptr<RealNameVerificationPolicy> policy;
  std::weak_ptr<Client::RealNameClientBase> owner;
  // The `extra` that the verification receives with the checked entries.
  std::function<std::optional<std::string>(const Model::PreCheckRealNameInfoResult&)> extra;
  // The form that a verified identity closes.
  std::function<void()> Utils::RealNameViews::* closeForm = nullptr;
  // Whether the verification's outcome is written to the log (never the entries themselves).
  bool logOutcome = false;
};

// Checks `entries`; a refusal is a toast. Otherwise shows the overlay and verifies; the outcome
// hides the overlay first, then a verified identity closes the form, is toasted and goes to
// `down`, and a failure is toasted. The steps live in `attempts`.
void Submit(const FormSubmission& submission, const Model::LaunchSetRealNameViewResult& entries,
            const qm::ObserverPtr<Model::SetRealName::Base>& down,
            const std::shared_ptr<qm::SubscriptionBag>& attempts);

}  // namespace Quillmarsh::RealName::RealNameVerificationPolicy
