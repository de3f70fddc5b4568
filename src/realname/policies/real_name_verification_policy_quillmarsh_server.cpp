/*
 * Runs the China verification, from the entered form to a verified identity. The form stream opens
 * the view and hands each set of entries to the shared `Submit`, which uses this policy's
 * `PreCheck` and then `VerifyRealNameInfo`. The first tests the entries locally, the second sends
 * them to the service and turns its verdict into a result. The stream stays open across refused
 * attempts, and ending its subscription also drops the attempts still running. The local-client
 * variant throws from each of its methods here.
 */
#include "realname/policies/real_name_verification_policy_quillmarsh_server.h"

#include <chrono>
#include <memory>

#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "realname/core/idcheck_gateway.h"
#include "realname/core/observable_result.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_ui.h"
#include "realname/core/signed_in_account.h"
#include "realname/policies/form_submission.h"

namespace Quillmarsh::RealName::RealNameVerificationPolicy {

namespace {

using Idcheck::V1::ValidateRequest;
using Idcheck::V1::ValidateResponse;
using Model::RealNameFailure;
using Outcome = Model::SetRealName::Base;
using PreCheckOutcome = Model::PreCheckRealNameInfo::Base;
using LaunchOutcome = Model::LaunchSetRealNameView::Base;

// An absent text and an empty one count alike; spaces count as text.
bool Empty(const std::optional<std::string>& text) {
  return !text || text->empty();
}

PreCheckOutcome PreCheckFailure(const char* raw, const char* term, const char* text) {
  return LocalCheckRefusal(raw, RealNameFailure::Localize(term, text));
}

}  // namespace

// Tests name, identity number and type in that order and reports the first one missing, so entries
// that lack all three give the name's message. Only presence is tested here; whether the number is
// valid is left to the service.
qm::Observable<PreCheckOutcome> RealNameVerificationPolicy_QuillmarshServer::PreCheck(
    const Model::LaunchSetRealNameViewResult& launchResult) {
  if (Empty(launchResult.Name)) {
    return qm::Observables::Return(
        PreCheckFailure("The Name Can Not Be Empty", "realname/name_not_be_null", "姓名不能为空"));
  }
  if (Empty(launchResult.IdCardNumber)) {
    return qm::Observables::Return(PreCheckFailure(
        "The Idcard Can Not Be Empty", "realname/idcard_not_be_null", "身份证不能为空"));
  }
  if (Empty(launchResult.Type)) {
    return qm::Observables::Return(PreCheckFailure(
        "The Type Can Not Be Empty", "realname/type_not_be_null", "检查类型不能为空"));
  }
  Model::PreCheckRealNameInfoResult result;
  result.Name = launchResult.Name;
  result.IdCardNumber = launchResult.IdCardNumber;
  result.Type = launchResult.Type;
  return qm::Observables::Return(PreCheckOutcome::Ok(std::move(result)));
}

// Sends the name and identity number to the service. The two unnamed arguments take no part in the
// request.
qm::Observable<Outcome> RealNameVerificationPolicy_QuillmarshServer::VerifyRealNameInfo(
    Client::RealNameClientBase& client, const std::optional<std::string>& name,
    const std::optional<std::string>& idcard, const std::optional<std::string>&,
    const std::optional<std::string>&) {
  // Client and account are taken before the call starts: the pointer keeps the service client
  // alive, and the user id stays that of the account that submitted.
  auto idcheck = client.Client;
  const std::string uid = Utils::SignedInAccount::Uid();
  ValidateRequest request;
  request.Idcard = idcard;
  request.Name = name;
  request.Waitms = 15000;
  return Utils::ObserveCall<Outcome, Model::SetRealNameError, ValidateResponse>(
      [idcheck, request] { return idcheck->ValidateAsync(request); }, std::chrono::seconds(10),
      [uid, idcard](const ValidateResponse& reply) {
        return MapVerdict(reply.Status,
                          {"设置实名，实名信息正在校验中", "设置实名信息失败，实名信息校验未通过"},
                          [&] {
                            // `MapVerdict` calls this for a verified status alone, so a pending or
                            // rejected reply may come without a user.
                            if (!reply.User) {
                              throw std::runtime_error("the verification reply has no user");
                            }
                            Model::RealNameInfo info;
                            info.Uid = uid;
                            info.Name = reply.User->Name;
                            info.Gender = reply.User->Gender;
                            // Taken from the entries, while the name, gender and birth time are
                            // those of the reply.
                            info.IdCardNumber = idcard;
                            info.BirthDateUnixTime = reply.User->Birthday;
                            return info;
                          });
      },
      Model::FailureTerms::VerifyChina());
}

// Opens the form on subscription, so each subscriber launches one of its own. A failed launch is
// emitted as an error result, not as an error of the stream.
qm::Observable<Outcome> RealNameVerificationPolicy_QuillmarshServer::StartSetRealNameViewObservable(
    Client::RealNameClientBase& client) {
  // Held weakly, so an open form does not keep the client alive. `weak_from_this` gives an empty
  // pointer unless a `shared_ptr` already owns the client.
  const std::weak_ptr<Client::RealNameClientBase> owner = client.weak_from_this();
  return qm::Observable<Outcome>([owner](const qm::ObserverPtr<Outcome>& down) {
    auto& views = Utils::RealNameViews::Current();
    // An empty `std::function` throws when called, so this is tested first. The subscriber then
    // receives no item; the log line is the trace.
    if (!views.LaunchChinaForm) {
      qm::Log::Error("[MT] The real-name form is not installed");
      return;
    }
    FormSubmission submission;
    // A new policy is made and `this` is not captured, so the stream may outlive the object that
    // created it.
    submission.policy = std::make_shared<RealNameVerificationPolicy_QuillmarshServer>();
    submission.owner = owner;
    submission.extra = [](const Model::PreCheckRealNameInfoResult&) {
      return std::optional<std::string>();
    };
    // A pointer to the member, not a copy of the callback, so it is looked up on a `RealNameViews`
    // object when it is used.
    submission.closeForm = &Utils::RealNameViews::CloseChinaForm;
    submission.logOutcome = true;
    auto form = views.LaunchChinaForm();
    auto attempts = std::make_shared<qm::SubscriptionBag>();
    // Added before the form is subscribed to, so attempts are covered even if the form delivers
    // entries during `Subscribe`.
    down->Add(qm::Subscription([attempts] { attempts->Clear(); }));
    auto launched = form.Subscribe([down, submission, attempts](const LaunchOutcome& launch) {
      if (!launch.IsOk()) {
        const auto& error = launch.Error();
        qm::Log::Info("[MT] Launch SetRealNameView Fail,Error:" + error.RawMessage.value_or(""));
        down->OnNext(Outcome::Err(error.As<Model::SetRealNameError>()));
        return;
      }
      // Runs again for each set of entries the form delivers, with the same `attempts`, so one
      // cancellation reaches them all.
      Submit(submission, launch.Data(), down, attempts);
    });
    // Ties the form's subscription to the subscriber, so after cancellation no further entries are
    // submitted.
    down->Add(std::move(launched));
  });
}

void RealNameVerificationPolicy_QuillmarshServer::SwitchGatewayUrl(
    Client::RealNameClientBase& realNameClient, const std::optional<std::string>& url) {
  Utils::IdcheckGateway::Switch(*realNameClient.Client, Utils::IdcheckRegion::China, url);
}

// Throws at the call, before any observable exists, as do the other methods of this class below.
qm::Observable<Outcome> RealNameVerificationPolicy_LocalClient::VerifyRealNameInfo(
    Client::RealNameClientBase&, const std::optional<std::string>&,
    const std::optional<std::string>&, const std::optional<std::string>&,
    const std::optional<std::string>&) {
  throw qm::NotImplementedError("RealNameVerificationPolicy_LocalClient.VerifyRealNameInfo");
}
qm::Observable<Outcome> RealNameVerificationPolicy_LocalClient::StartSetRealNameViewObservable(
    Client::RealNameClientBase&) {
  throw qm::NotImplementedError(
      "RealNameVerificationPolicy_LocalClient.StartSetRealNameViewObservable");
}
qm::Observable<PreCheckOutcome> RealNameVerificationPolicy_LocalClient::PreCheck(
    const Model::LaunchSetRealNameViewResult&) {
  throw qm::NotImplementedError("RealNameVerificationPolicy_LocalClient.PreCheck");
}
std::optional<std::string> RealNameVerificationPolicy_LocalClient::HandleExtra(
    const std::optional<std::string>&) {
  throw qm::NotImplementedError("RealNameVerificationPolicy_LocalClient.HandleExtra");
}
// Unlike the channel identity source, which ignores a gateway switch, this policy throws, so
// callers cannot switch every policy without regard to its kind.
void RealNameVerificationPolicy_LocalClient::SwitchGatewayUrl(Client::RealNameClientBase&,
                                                              const std::optional<std::string>&) {
  throw qm::NotImplementedError("RealNameVerificationPolicy_LocalClient.SwitchGatewayUrl");
}

}  // namespace Quillmarsh::RealName::RealNameVerificationPolicy
