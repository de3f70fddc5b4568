/*
 * Takes a filled-in real-name form through a local check, the verification call and the message to
 * the player. `Submit` drives these steps, while the helpers build outcomes in the shape it
 * expects: `MapVerdict` from a service verdict, the refusal builders from a code and texts. A
 * failure ends in a toast and leaves the form open with `down` untouched, so the player can submit
 * again; only a success travels on.
 */
#include "realname/policies/form_submission.h"

#include "platform/base/console.h"
#include "realname/core/real_name_failure.h"

namespace Quillmarsh::RealName::RealNameVerificationPolicy {

using Model::RealNameErrorCode;
using Model::RealNameFailure;
using Outcome = Model::SetRealName::Base;
using PreCheckOutcome = Model::PreCheckRealNameInfo::Base;

Outcome VerificationRefusal(RealNameErrorCode code, const char* raw, const char* term,
                            const char* defaultText) {
  // The raw text is what `Submit` may log, the localized one is what the player sees.
  return Outcome::Err(
      RealNameFailure::Make(Model::Code(code), raw, RealNameFailure::Localize(term, defaultText))
          .As<Model::SetRealNameError>());
}

// Unlike the function above, this one uses `text` as given, so the caller must localize it first.
PreCheckOutcome LocalCheckRefusal(const std::string& raw, const std::string& text) {
  return PreCheckOutcome::Err(
      RealNameFailure::Make(Model::Code(RealNameErrorCode::RealNameLocalCheckFailed), raw, text)
          .As<Model::PreCheckRealNameInfoError>());
}

Outcome MapVerdict(Idcheck::V1::ValidateStatus status, const VerdictTexts& texts,
                   const std::function<Model::RealNameInfo()>& verified) {
  using Idcheck::V1::ValidateStatus;
  switch (status) {
    case ValidateStatus::PASS:
    case ValidateStatus::PERMISSIVE: {
      Model::SetRealNameResult result;
      // `verified` is called only here, so no identity record is built for a refused or pending
      // verdict.
      result.RealNameInfo = verified();
      result.LocalizationMessage =
          RealNameFailure::Localize("realname/set_realname_success", "设置实名信息成功");
      return Outcome::Ok(std::move(result));
    }
    case ValidateStatus::PENDING:
      return VerificationRefusal(RealNameErrorCode::Pending, "Pending",
                                 "realname/set_realname_pending", texts.pending);
    case ValidateStatus::REJECT:
      return VerificationRefusal(RealNameErrorCode::Reject, "Reject",
                                 "realname/set_realname_reject", texts.reject);
    // Also catches a status this switch does not know, so an unfamiliar verdict is never taken for
    // a pass.
    default:
      return VerificationRefusal(RealNameErrorCode::UnkonwnError, "UnkonwnError",
                                 "realname/set_realname_unknown_error",
                                 "设置实名信息失败，未知错误");
  }
}

void Submit(const FormSubmission& submission, const Model::LaunchSetRealNameViewResult& entries,
            const qm::ObserverPtr<Outcome>& down,
            const std::shared_ptr<qm::SubscriptionBag>& attempts) {
  *attempts += submission.policy->PreCheck(entries).Subscribe(
      [submission, down, attempts](const PreCheckOutcome& pre) {
        if (!pre.IsOk()) {
          Utils::RealNameUi::Toast(pre.Error().LocalizationMessage.value_or(""), 4);
          return;
        }
        const auto held = submission.owner.lock();
        // The form's owner may be gone by now. This has to be tested before the loading display is
        // shown, since only the verification outcome hides it.
        if (!held) return;
        Utils::RealNameUi::ShowLoading(30);
        const auto& checked = pre.Data();
        auto verify = submission.policy
                          ->VerifyRealNameInfo(*held, checked.Name, checked.IdCardNumber,
                                               checked.Type, submission.extra(checked))
                          .ObserveOnMainThread();
        // Copied out so that the inner callback carries these two values and not the whole
        // submission.
        const auto closeForm = submission.closeForm;
        const bool logOutcome = submission.logOutcome;
        *attempts += verify.Subscribe([down, closeForm, logOutcome](const Outcome& outcome) {
          // Comes before the branch, so that a failure also takes the loading display away.
          Utils::RealNameUi::HideLoading();
          if (!outcome.IsOk()) {
            if (logOutcome) {
              qm::Log::Info("[MT] Set ReanName Info Failure,Error:" +
                            outcome.Error().RawMessage.value_or(""));
            }
            Utils::RealNameUi::Toast(outcome.Error().LocalizationMessage.value_or(""), 4);
            return;
          }
          if (logOutcome) qm::Log::Info("[MT] Set RealName Info Success");
          // A member pointer applied to the views registered now, not those at submit time; the
          // handler may be empty and is then skipped.
          if (auto& close = Utils::RealNameViews::Current().*closeForm) close();
          Utils::RealNameUi::Toast(outcome.Data().LocalizationMessage.value_or(""), 4);
          // Sent last, after the form is closed. `down` is not completed here.
          down->OnNext(outcome);
        });
      });
}

}  // namespace Quillmarsh::RealName::RealNameVerificationPolicy
