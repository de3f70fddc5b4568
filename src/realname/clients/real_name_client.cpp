/*
 * Runs the check after login and keeps the resulting identity. `CheckStatus` installs the two
 * policies for the login type, then answers from the cache or hands over to
 * `AttemptRealNameCheckWithRetry`. That one looks the identity up, opens the form when none is on
 * record, and after other failures waits for the retry button and starts again. An identity from
 * the server or the form goes through `Adopt`. Lookup, form and cache calls are forwarded to the
 * installed policies, so before a policy is set they give an error or do nothing.
 */
#include "realname/clients/real_name_client.h"

#include <chrono>

#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "realname/clients/login_adapter.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_failure.h"
#include "realname/core/real_name_ui.h"
#include "realname/core/signed_in_account.h"
#include "sdk_foundation/ui/common_ui_utils.h"

namespace Quillmarsh::RealName::Client {

namespace {

using CheckOutcome = Model::CheckRealNameStatus::Base;
using Model::RealNameFailure;

// For the two passes that ask no server: real-name checking switched off, and a cache hit. Passes
// after a lookup or a form carry an empty result instead.
CheckOutcome Passed(const char* raw, const char* term) {
  Model::CheckRealNameStatusResult result;
  result.RawMessage = raw;
  result.LocalizationMessage = RealNameFailure::Localize(term, "实名检查通过");
  return CheckOutcome::Ok(std::move(result));
}

// Built as the error type of the set calls; `GetRealNameInfo` converts it once more to its own
// type.
Model::SetRealNameError NoPolicy() {
  return RealNameFailure::NotVerified().As<Model::SetRealNameError>();
}

}  // namespace

std::shared_ptr<RealNameClient> RealNameClient::Create(
    std::shared_ptr<qm::http::HttpClient> httpClient, std::string baseUrl) {
  auto client = std::make_shared<RealNameClient>(std::move(httpClient), std::move(baseUrl));
  // The adapter needs a weak pointer to the finished client, which exists only after `make_shared`
  // returns, so this cannot move into the constructor. The client owns the adapter and is held
  // weakly in return, which avoids a cycle.
  client->LoginAdapter = std::make_shared<Adapter::LoginAdapter>(client);
  client->LoginAdapter->RegistCallback();
  return client;
}

RealNameClient::RealNameClient(std::shared_ptr<qm::http::HttpClient> httpClient,
                               std::string baseUrl)
    : RealNameClientBase(std::move(httpClient), std::move(baseUrl)) {}

RealNameClient::~RealNameClient() = default;

// Throws `std::bad_weak_ptr` when no `shared_ptr` owns the client, which is why it must not be
// called during construction.
std::shared_ptr<RealNameClient> RealNameClient::Self() {
  return std::static_pointer_cast<RealNameClient>(shared_from_this());
}

qm::Observable<CheckOutcome> RealNameClient::CheckStatus(const qm::DateTimeOffset& serverTime) {
  qm::Log::Info("[MT] Login Success,Begin RealName Detect");
  auto& config = Config::RealNameConfigManager::Instance();
  // With the feature off the check passes before any policy is installed and without setting a
  // current identity.
  if (!config.IsRealNameEnabled()) {
    qm::Log::Info("[MT] RealName Is Not Open,Default Pass RealName Detect");
    return qm::Observables::Return(Passed("RealName Is Not Open,Default Pass RealName Detect",
                                          "realname/realname_pass_default"));
  }
  // The policies go in before the cache is read, because the cache is reached through the source
  // policy. In the other order the first login would find no policy, and a later one would read
  // through the policy of the previous login type.
  const auto loginType = Utils::SignedInAccount::LoginBy();
  SetRealNameInfoSourcePolicy(config.GetRealNameInfoSourcePolicy(loginType), false, std::nullopt);
  SetRealNameVerificationPolicy(config.GetRealNameVerifyPolicy(loginType), false, std::nullopt);
  qm::Log::Info("[MT] RealName Detect Server Time:" + serverTime.ToString());
  // With 0 cache days a stored identity is not read and each check asks the server; with 1 or more
  // the cache is tried first.
  if (config.GetRealNameCacheDays() < 1) return AttemptRealNameCheckWithRetry();
  if (auto cached = GetCachedRealNameInfo(Utils::SignedInAccount::Uid())) {
    // A cached identity is only made current. It does not go through `Adopt`, so a hit does not
    // write the cache again.
    SetRunTimeRealNameInfo(*cached);
    qm::Log::Info("[MT] RealName Check Success");
    return qm::Observables::Return(
        Passed("RealName Check Success", "realname/realname_pass_cache"));
  }
  return AttemptRealNameCheckWithRetry();
}

qm::Observable<Model::GetRealNameInfoResult::Base> RealNameClient::GetRealNameInfo(bool) {
  // The missing policy is reported as an emitted error result, so callers handle it in the same
  // place as a failed lookup.
  if (!RealNameInfoSourcePolicy) {
    return qm::Observables::Return(
        Model::GetRealNameInfoResult::Base::Err(NoPolicy().As<Model::GetRealNameInfoError>()));
  }
  return RealNameInfoSourcePolicy->GetRealNameInfo(*this);
}

qm::Observable<Model::SetRealName::Base> RealNameClient::SetRealNameInfo(
    const std::optional<std::string>& name, const std::optional<std::string>& idCard,
    const std::optional<std::string>& type) {
  if (!RealNameVerificationPolicy) {
    return qm::Observables::Return(Model::SetRealName::Base::Err(NoPolicy()));
  }
  return RealNameVerificationPolicy->VerifyRealNameInfo(*this, name, idCard, type, std::nullopt);
}

qm::Observable<Model::SetRealName::Base> RealNameClient::StartSetRealNameObservable() {
  if (!RealNameVerificationPolicy) {
    return qm::Observables::Return(Model::SetRealName::Base::Err(NoPolicy()));
  }
  // Nothing here adopts the confirmed identity; the check does that with the emitted result.
  // Another caller gets only the result.
  return RealNameVerificationPolicy->StartSetRealNameViewObservable(*this);
}

void RealNameClient::SetCacheRealNameInfo(const Model::RealNameInfo& realNameInfo) {
  if (RealNameInfoSourcePolicy) RealNameInfoSourcePolicy->SetCacheRealNameInfo(realNameInfo);
}

std::optional<Model::RealNameInfo> RealNameClient::GetCachedRealNameInfo(const std::string& uid) {
  if (!RealNameInfoSourcePolicy) return std::nullopt;
  return RealNameInfoSourcePolicy->GetCachedRealNameInfo(uid, false);
}

void RealNameClient::SetRealNameInfoSourcePolicy(
    std::shared_ptr<RealNameInfoSourcePolicy::RealNameInfoSourcePolicy> policy, bool isForce,
    const std::optional<std::string>& url) {
  // The name is read for the log before the move below empties `policy`. A null policy is logged
  // as "null" and clears the slot.
  qm::Log::Info("[MT] Set RealNameInfoSourcePolicy " + (policy ? policy->PolicyName() : "null") +
                ", isForce:" + (isForce ? "True" : "False"));
  RealNameInfoSourcePolicy = std::move(policy);
  if (RealNameInfoSourcePolicy) RealNameInfoSourcePolicy->SwitchGatewayUrl(*this, url);
}

void RealNameClient::SetRealNameVerificationPolicy(
    std::shared_ptr<RealNameVerificationPolicy::RealNameVerificationPolicy> policy, bool isForce,
    const std::optional<std::string>& url) {
  qm::Log::Info("[MT] Set SetRealNameVerificationPolicy " +
                (policy ? policy->PolicyName() : "null") +
                ", isForce:" + (isForce ? "True" : "False"));
  RealNameVerificationPolicy = std::move(policy);
  // `CheckStatus` installs this policy second, so this switch runs after the source policy's and
  // on the same client.
  if (RealNameVerificationPolicy) RealNameVerificationPolicy->SwitchGatewayUrl(*this, url);
}

void RealNameClient::Adopt(const Model::RealNameInfo& info) {
  // Comes before the cache write, so a write that throws still leaves the session with its
  // identity. The catch also keeps the exception out of the reply callback, which has yet to emit
  // the result.
  SetRunTimeRealNameInfo(info);
  try {
    SetCacheRealNameInfo(info);
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "[MT] Save RealName cache failed");
  }
}

qm::Observable<qm::Unit> RealNameClient::ShowRetryDialogAsObservable(
    const Model::GetRealNameInfoError& error) {
  // Copied now because the pop-up opens on subscription, when the referenced error may be gone. An
  // error without a text gives an empty body.
  const auto content = error.LocalizationMessage.value_or("");
  return qm::Observable<qm::Unit>([content](const qm::ObserverPtr<qm::Unit>& down) {
    Quillmarsh::Common::UI::CommonUIUtils::ShowWindowOneButton(
        RealNameFailure::Localize("realname/get_realname_info_error_title", "获取实名信息异常"),
        content, RealNameFailure::Localize("realname/retry", "重试"), [down] {
          down->OnNext(qm::Unit{});
          down->OnCompleted();
        });
  });
}

qm::Observable<CheckOutcome> RealNameClient::AttemptRealNameCheckWithRetry() {
  // Held weakly, so an unfinished check does not keep the client alive; every callback locks it
  // again before use.
  const std::weak_ptr<RealNameClient> weak = Self();
  return qm::Observable<CheckOutcome>([weak](const qm::ObserverPtr<CheckOutcome>& down) {
    // The identity found or confirmed is the asking session's: after a logout or another login
    // it installs nothing, and the check ends with `OwnerEndedError`.
    const auto session = Utils::SignedInAccount::Session();
    // The end for failures outside the normal results: a session that is over, or an error of the
    // lookup or form stream. The reply callback that hides the loading sign does not run then, so
    // it is hidden here.
    const auto ended = [down](std::exception_ptr error) {
      Utils::RealNameUi::HideLoading();
      down->OnError(std::move(error));
    };
    // Holds the subscriptions of the lookup, form, pop-up and timer. Their callbacks hold this bag
    // in turn, so clearing it when the outer subscription ends both cancels the pending step and
    // breaks that cycle.
    auto steps = std::make_shared<qm::SubscriptionBag>();
    down->Add(qm::Subscription([steps] { steps->Clear(); }));
    auto attempt = std::make_shared<std::function<void()>>();
    // The function refers to itself through this weak pointer; a strong one would make it own
    // itself and never be freed.
    const std::weak_ptr<std::function<void()>> again = attempt;
    *attempt = [weak, down, steps, again, session, ended] {
      auto self = weak.lock();
      // A retry starts from a timer, by which time the client may be gone or the subscriber may
      // have left.
      if (!self || down->IsStopped()) return;
      try {
        // Covers the time spent on the pop-up and the wait, which are not bound to the session:
        // after a logout during the 2 s the next attempt stops here. The exception is caught
        // because it has to reach the subscriber as `OnError`.
        session.Check("a real-name check's retry");
      } catch (const qm::OwnerEndedError&) {
        ended(std::current_exception());
        return;
      }
      Utils::RealNameUi::ShowLoading(30);
      // Only the first reply counts, so one attempt cannot open two forms or pop-ups.
      auto lookup = self->GetRealNameInfo(false).ObserveOnMainThread().Take(1);
      *steps +=
          qm::OwnedBy(session, "a real-name lookup's reply", std::move(lookup))
              .Subscribe(
                  [weak, down, steps, again, session,
                   ended](const Model::GetRealNameInfoResult::Base& got) {
                    // Hidden before the result is examined, so that the loading sign does not stay
                    // up over the form or the pop-up.
                    Utils::RealNameUi::HideLoading();
                    auto self = weak.lock();
                    if (!self) return;
                    if (got.IsOk()) {
                      // Adopted before the result is emitted, so a subscriber that reads the
                      // current identity on success finds it.
                      self->Adopt(got.Data());
                      down->OnNext(CheckOutcome::Ok(Model::CheckRealNameStatusResult{}));
                      down->OnCompleted();
                      return;
                    }
                    // "Not on record" is a proper answer that a repeated lookup would not change,
                    // so it leads to the form. Other errors go on to the retry pop-up below.
                    if (got.Error().StatusCode == Model::kNotOnRecord) {
                      auto form = self->StartSetRealNameObservable().ObserveOnMainThread().Take(1);
                      *steps +=
                          qm::OwnedBy(session, "a real-name form's confirmation", std::move(form))
                              .Subscribe(
                                  [weak, down](const Model::SetRealName::Base& set) {
                                    auto self = weak.lock();
                                    if (!self) return;
                                    if (set.IsOk()) {
                                      self->Adopt(set.Data().RealNameInfo);
                                      down->OnNext(
                                          CheckOutcome::Ok(Model::CheckRealNameStatusResult{}));
                                    } else {
                                      // A failed form is emitted as an error result and the check
                                      // then completes: no retry pop-up follows, and the current
                                      // identity is not touched.
                                      down->OnNext(CheckOutcome::Err(
                                          set.Error().As<Model::CheckRealNameStatusError>()));
                                    }
                                    down->OnCompleted();
                                  },
                                  ended);
                      return;
                    }
                    *steps += self->ShowRetryDialogAsObservable(got.Error())
                                  .Subscribe([steps, again](const qm::Unit&) {
                                    // Shown here to cover the 2 s wait; the attempt that follows
                                    // shows it again for its own lookup.
                                    Utils::RealNameUi::ShowLoading(30);
                                    qm::Log::Info(
                                        "[MT] Get RealNameInfo From Server Failed, And Click Retry "
                                        "Button, "
                                        "Do Retry");
                                    *steps += qm::Observables::Timer(std::chrono::seconds(2))
                                                  .Subscribe([again](std::int64_t) {
                                                    // Empty once the outer subscription has released the
                                                    // function; a late timer then does nothing.
                                                    if (auto run = again.lock()) (*run)();
                                                  });
                                  });
                  },
                  ended);
    };
    // The attempt function lives as long as the subscription.
    down->Add(qm::Subscription([attempt] { *attempt = nullptr; }));
    (*attempt)();
  });
}

}  // namespace Quillmarsh::RealName::Client
