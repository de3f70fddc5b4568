#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "accounts/account_sdk.h"
#include "accounts/account_ui.h"
#include "accounts/account_ui_parents.h"
#include "accounts/cache.h"
#include "accounts/event_system.h"
#include "accounts/generic_login_result_extensions.h"
#include "accounts/localization.h"
#include "platform/async/observable_errors.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_time.h"
#include "platform/async/observable_transforms.h"
#include "platform/async/subject.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/json/binder.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/base_account_agent.h"
#include "service_core/clients/service_client.h"
#include "service_core/core_facade/sdk_context.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Localize::Localization;
using Sdk::AccountFailResult;
using Sdk::AccountSuccessResult;
using UI = Sdk::UI::NewUIEventEnum;

std::string Term(const std::string& key, const std::string& fallback) {
  return Localization::Instance().GetNetLocalization(key, fallback);
}

std::string ConnectErrorText() {
  return Localization::Instance().GetErrorCodeLocalization(Sdk::LegacyErrCode::ConnectError, "");
}

bool IsError(const StateResult& r, LoginErrorCode kind) {
  return r && !r->IsOk() && r->Error().Error == kind;
}

bool IsPasswordKind(UniversalSdkType kind) {
  return kind == UniversalSdkType::Email || kind == UniversalSdkType::Phone ||
         kind == UniversalSdkType::AccountName;
}

// Runs `source` once, now, and gives its outcome to every subscriber, early or late.
template <class T>
qm::Observable<T> Hot(const qm::Observable<T>& source) {
  qm::AsyncSubject<T> subject;
  source
      .Subscribe([subject](const T& value) { subject.OnNext(value); },
                 [subject](std::exception_ptr error) { subject.OnError(error); },
                 [subject] { subject.OnCompleted(); })
      .Detach();
  return subject.AsObservable();
}

std::shared_ptr<Sdk::AccountStateManager> Manager() {
  auto manager = Sdk::AccountStateManager::Instance();
  if (!manager) throw qm::MissingObjectError("the accounts facade is not bootstrapped");
  return manager;
}

Sdk::AccountResult AccountOk(UniversalSdkType kind, bool renew) {
  return OkItem<AccountSuccessResult, Core::Failure<AccountFailResult>>(
      AccountSuccessResult{.SdkType = kind, .IsRenew = renew});
}

Sdk::AccountResult AccountErr(AccountFailResult fail, std::optional<std::string> description,
                              Details details, std::exception_ptr error) {
  Core::Failure<AccountFailResult> failure;
  failure.Error = std::move(fail);
  failure.Description = std::move(description);
  failure.Details = std::move(details);
  failure.Exception = std::move(error);
  return ErrItem<AccountSuccessResult, Core::Failure<AccountFailResult>>(std::move(failure));
}

AccountFailResult Fail(UniversalSdkType kind, bool renew, std::int32_t code, std::string message) {
  AccountFailResult fail;
  fail.SdkType = kind;
  fail.IsRenew = renew;
  fail.ErrCode = code;
  fail.ErrMsg = std::move(message);
  return fail;
}

// The guest credential: the device id and the saved guest id, in this order.
struct GuestCredential {
  std::string UniqueId;
  std::string guestId;
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Required("UniqueId", &GuestCredential::UniqueId),
                       qm::json::Required("guestId", &GuestCredential::guestId))
          .Named("Quillmarsh.Services.Accounts.GuestCredential");
};

// The one agent-logout watch of the runtime, and the logout last asked of an agent. Both hear the
// hub's logout reports through one handler, so that one report is taken once, in one place.
struct LogoutWatchSlot {
  struct Asked {
    qm::OwnerTicket session;
    std::function<void(bool sessionLasts)> onReport;
  };
  qm::Subscription reports;
  bool watching = false;
  std::optional<Asked> asked;
};

// A retryable renew failure with the mapped login failure it came from.
struct RenewRetry : AutoRenewRetryError {
  explicit RenewRetry(std::exception_ptr cause) : cause(std::move(cause)) {}
  std::exception_ptr cause;
};

// 31, the shared client's own time-out, is not among them: it ties with an attempt's 10 s wait,
// and the wait's outcome holds whichever timer fires first.
constexpr std::int32_t kClientTimeoutCode = 31;

bool IsRetryableRenewCode(std::int32_t code) {
  return code == 10005 || code == 100015 || code == 10006 || code == 10007 || code == 4;
}

void StopListeningWhenIdle(LogoutWatchSlot& slot) {
  if (!slot.watching && !slot.asked) slot.reports.Reset();
}

// An agent's logout report. It answers the logout last asked of an agent, if one waits: the
// asker takes it, or the watch does while that session lasts, and a report for a session that
// has ended since logs nobody out (another player may be signed in by then). Otherwise it is a
// logout that the agent made of its own accord, which the watch completes.
void OnAgentLogout() {
  auto& slot = qm::Runtime::Current().Get<LogoutWatchSlot>();
  const auto asked = std::exchange(slot.asked, std::nullopt);
  const bool lasts = !asked || asked->session.IsCurrent();
  if (!lasts) qm::Log::Info("the agent's logout report came for a session that has ended");
  const bool byAsker = asked && asked->onReport;
  const bool byWatch = !byAsker && lasts && slot.watching;
  if (byWatch) slot.watching = false;
  StopListeningWhenIdle(slot);
  if (byAsker) {
    asked->onReport(lasts);
    return;
  }
  if (!byWatch) return;
  const auto text = Term("cloudsave/logout_success", "退出登录成功");
  if (auto manager = Sdk::AccountStateManager::Instance()) manager->Logout();
  qm::Log::Info("Logout end (True, " + text + ")");
  Utils::Notices::Toast(text);
  Utils::Notices::HideLoading();
}

// Listens on the current hub, replacing an earlier subscription.
void Listen(LogoutWatchSlot& slot) {
  slot.reports = ZaraDuz::Agent::AgentHub::Instance().Callback().onLogout.Subscribe(
      [](auto*) { OnAgentLogout(); });
}

}  // namespace

void DetachLogoutWatch() {
  auto& slot = qm::Runtime::Current().Get<LogoutWatchSlot>();
  slot.watching = false;
  StopListeningWhenIdle(slot);
}

void AttachLogoutWatch() {
  auto& slot = qm::Runtime::Current().Get<LogoutWatchSlot>();
  slot.watching = true;
  Listen(slot);
}

void ExpectAgentLogout(std::function<void(bool sessionLasts)> onReport) {
  auto& slot = qm::Runtime::Current().Get<LogoutWatchSlot>();
  slot.asked =
      LogoutWatchSlot::Asked{.session = Sdk::AccountStateManager::CurrentSessionOfInstance(),
                             .onReport = std::move(onReport)};
  Listen(slot);
}

AccountSdk::LoginOptions AccountSdk::GetDefaultLoginOptionsByLoginType(UniversalSdkType type) {
  LoginOptions options;
  options.Type = type;
  options.AutoRenew = type == UniversalSdkType::Phone || type == UniversalSdkType::Email ||
                      type == UniversalSdkType::Steam || type == UniversalSdkType::Guest;
  return options;
}

qm::Observable<StateResult> AccountSdk::Login() {
  return Login(GetDefaultLoginOptionsByLoginType(Manager()->Config->GetDefaultGrantTypeKey()));
}

qm::Observable<StateResult> AccountSdk::Login(UniversalSdkType type) {
  return Login(GetDefaultLoginOptionsByLoginType(type));
}

qm::Observable<StateResult> AccountSdk::Login(UniversalSdkType type, std::string extra) {
  auto options = GetDefaultLoginOptionsByLoginType(type);
  options.Extra = std::move(extra);
  return Login(std::move(options));
}

qm::Observable<StateResult> AccountSdk::Login(UniversalSdkType type, bool autoRenew) {
  LoginOptions options;
  options.Type = type;
  options.AutoRenew = autoRenew;
  return Login(std::move(options));
}

qm::Observable<StateResult> AccountSdk::Login(LoginOptions options) {
  auto manager = Manager();
  const auto kind = options.Type.value_or(manager->Config->GetDefaultGrantTypeKey());
  const bool autoRenew =
      options.AutoRenew.value_or(GetDefaultLoginOptionsByLoginType(kind).AutoRenew.value_or(false));
  if (!Services::Clients::IsNetworkReachable()) {
    return qm::Observables::Return(
        ErrState(LoginErrorCode::NetworkUnavailable, ConnectErrorText()));
  }
  if (autoRenew && HasSession()) return Hot(AfterLogin(AutoRenew(kind, options)));
  auto fresh = AfterLogin(FreshLogin(kind, autoRenew, options.Extra, options));
  // The password window opens when the result is subscribed; everything else starts now.
  if (IsPasswordKind(kind) && manager->AcceptLoginType(kind)) return fresh;
  return Hot(fresh);
}

qm::Observable<StateResult> AccountSdk::AfterLogin(qm::Observable<StateResult> result) {
  return result.Do([](const StateResult& r) {
    if (r && r->IsOk()) {
      AttachLogoutWatch();
    } else if (IsError(r, LoginErrorCode::Unauthenticated) ||
               IsError(r, LoginErrorCode::UnExpectError)) {
      if (auto* agent = ZaraDuz::Agent::AgentHub::Instance().Account()) agent->callLogout("");
    }
  });
}

qm::Observable<StateResult> AccountSdk::AutoRenew(UniversalSdkType kind,
                                                  const LoginOptions& options) {
  if (!options.DisableLoadingScreen) Utils::Notices::ShowLoading(15);
  // A renew dropped for a session that has ended still takes its overlay away.
  auto renewed = Renew(kind).template Catch<qm::OwnerEndedError>([options](const auto&) {
    if (!options.DisableLoadingScreen) Utils::Notices::HideLoading();
    return qm::Observables::Throw<StateResult>(std::current_exception());
  });
  std::weak_ptr<AccountSdk> weak = weak_from_this();
  return renewed.SelectMany(
      [weak, kind, options](const StateResult& r) -> qm::Observable<StateResult> {
        if (!options.DisableLoadingScreen) Utils::Notices::HideLoading();
        if (!IsError(r, LoginErrorCode::Unauthenticated)) {
          GenericLoginResultExtensions::ShowUINotification(r, std::nullopt);
        }
        const bool ok = r && r->IsOk();
        if (options.AfterRenew) options.AfterRenew(ok);
        if (ok) return qm::Observables::Return(OkState(Manager()->State));
        if (!options.DisableAutoLoginAfterAutoRenew) {
          auto self = weak.lock();
          if (!self) throw qm::MissingObjectError("the accounts facade is gone");
          return self->FreshLogin(kind, true, options.Extra, options);
        }
        if (IsError(r, LoginErrorCode::Unauthenticated)) Manager()->ExternalLogout();
        return qm::Observables::Return(r);
      });
}

qm::Observable<StateResult> AccountSdk::FreshLogin(UniversalSdkType kind, bool autoRenew,
                                                   const std::string& extra,
                                                   const LoginOptions& options) {
  if (kind == UniversalSdkType::Unknown) throw qm::ArgumentError("invalid grantType config");
  auto manager = Manager();
  if (!manager->AcceptLoginType(kind)) {
    return qm::Observables::Return(
        ErrState(LoginErrorCode::InvalidArgument,
                 Term("cloudsave/config_not_support_loginType", "暂时不支持此账号类型进行登录")));
  }
  if (IsPasswordKind(kind)) return PasswordWindow();
  const bool overlay = !options.DisableLoadingScreen;
  if (overlay) Utils::Notices::ShowLoading(15);
  auto hide = [overlay] {
    if (overlay) Utils::Notices::HideLoading();
  };
  if (kind == UniversalSdkType::Guest) {
    auto core = core_;
    return GuestLogin()
        .Do([core](const StateResult& r) {
          if (r && r->IsOk()) {
            const auto& native = r->Data() ? r->Data()->User->NativeUserInfo : std::nullopt;
            // Without the native record the saved id stays; it is never replaced by nothing.
            if (native && native->Id && !native->Id->empty()) {
              Utils::Cache::SaveGuestId(*core->Cache(), core->Context()->DistroId(), *native->Id);
            }
          }
          GenericLoginResultExtensions::ShowUINotification(r, std::nullopt);
        })
        .Finally(hide);
  }
  if (!autoRenew) UserAuthExtensions::RevokeLatestSessionOrDefault(manager->Client->UserProfile);
  return ChannelLogin(kind, extra)
      .Do([](const StateResult& r) {
        if (!IsError(r, LoginErrorCode::Unauthenticated)) {
          GenericLoginResultExtensions::ShowUINotification(r, std::nullopt);
        }
      })
      .Finally(hide);
}

qm::Observable<StateResult> AccountSdk::PasswordWindow() {
  return qm::Observable<StateResult>([](const qm::ObserverPtr<StateResult>& down) {
    auto manager = Manager();
    auto ui = GetAccountUi();
    if (!ui || manager->HasLoggedIn()) {
      // No window to log in with (none registered, or a signed-in player gets no login view).
      if (ui) {
        auto window = ui->GetAccountSdkUIFacade();
        window->Show();
        window->ShowPasswordLoginUI();
      }
      down->OnNext(ErrState(LoginErrorCode::Cancelled));
      down->OnCompleted();
      return;
    }
    struct Wait {
      bool ended = false;
      Utils::ListenerToken closeCloudSave = 0;
      Utils::ListenerToken closeLogin = 0;
      Utils::SlotToken loginResult = 0;
    };
    auto wait = std::make_shared<Wait>();
    auto finish = [wait, down](StateResult result) {
      if (wait->ended) return;
      wait->ended = true;
      Utils::EventSystem::RemoveListener(UI::CloseCloudSaveView, wait->closeCloudSave);
      Utils::EventSystem::RemoveListener(UI::CloseLoginView, wait->closeLogin);
      Sdk::SdkEvents::All().LoginResultAction.Remove(wait->loginResult);
      down->OnNext(result);
      down->OnCompleted();
    };
    auto cancelled = [finish] { finish(ErrState(LoginErrorCode::Cancelled)); };
    wait->closeCloudSave =
        Utils::EventSystem::AddListener(UI::CloseCloudSaveView, std::function<void()>(cancelled));
    wait->closeLogin =
        Utils::EventSystem::AddListener(UI::CloseLoginView, std::function<void()>(cancelled));
    wait->loginResult =
        Sdk::SdkEvents::All().LoginResultAction.Add([finish](const Sdk::AccountResult& event) {
          if (event && event->IsOk()) {
            finish(OkState(Manager()->State));
            return;
          }
          const auto& failure = event ? event->Error() : Core::Failure<AccountFailResult>{};
          finish(ErrState(static_cast<LoginErrorCode>(failure.Error.ErrCode), failure.Description,
                          failure.Exception, failure.Details));
        });
    auto window = ui->GetAccountSdkUIFacade();
    window->Show();
    window->ShowPasswordLoginUI();
  });
}

qm::Observable<StateResult> AccountSdk::GuestLogin() {
  GuestCredential credential;
  credential.UniqueId = core_->Context()->UniqueId();
  credential.guestId = Utils::Cache::GetGuestId(*core_->Cache(), core_->Context()->DistroId());
  qm::json::Options options;
  return CredentialLoginWithEvent(UniversalSdkType::Guest, qm::json::Write(credential, options));
}

qm::Observable<StateResult> AccountSdk::ChannelLogin(UniversalSdkType kind,
                                                     const std::string& extra) {
  auto self = shared_from_this();
  // The agent's answer signs in only if no login or logout has come meanwhile.
  const auto session = Manager()->CurrentSession();
  return AgentLogin(kind, extra)
      .SelectMany([self, kind, session](const AgentLoginResult& r) -> qm::Observable<StateResult> {
        session.Check("the agent's login answer");
        if (r && r->IsOk()) {
          qm::Log::Info("send login request, type: " + qm::EnumName(kind));
          return self->CredentialLoginWithEvent(kind, r->Data().Json);
        }
        const auto code = r && r->Error() ? r->Error()->errorCode : std::string();
        const auto message = r && r->Error() ? r->Error()->message : std::string();
        qm::Log::Info("login failed, native error: " + code);
        auto fail = Fail(kind, false, 10008, "");
        fail.OriginErrCode = code;
        fail.OriginErrMsg = message;
        auto error = std::make_exception_ptr(NativeClientException(code, message));
        Manager()->Events->OnLoginResultAction(AccountErr(fail, std::nullopt, std::nullopt, error));
        return qm::Observables::Return(
            ErrState(LoginErrorCode::NativeClientError, std::nullopt, error));
      });
}

qm::Observable<AccountSdk::AgentLoginResult> AccountSdk::AgentLogin(UniversalSdkType type,
                                                                    std::string extra) {
  qm::Log::Info("Call agentLogin");
  auto& hub = ZaraDuz::Agent::AgentHub::Instance();
  auto* agent = hub.GetAccountAgent(type);
  if (!agent) throw qm::ArgumentError("invalid agent config");
  qm::Subject<AgentLoginResult> answers;
  struct Listening {
    qm::Subscription login;
    qm::Subscription fail;
  };
  auto listening = std::make_shared<Listening>();
  // Agents are compared by address only; the pointer is never read.
  const void* expected = agent;
  listening->login = hub.Callback().onLogin.Subscribe(
      [answers, listening, expected](const std::string& json, ZaraDuz::Agent::SdkAgent* from) {
        if (static_cast<const void*>(from) != expected) return;
        listening->login.Reset();
        listening->fail.Reset();
        answers.OnNext(OkItem<AgentLoginResponse, std::optional<ZaraDuz::Agent::SdkError>>(
            AgentLoginResponse{json}));
        answers.OnCompleted();
      });
  listening->fail = hub.Callback().onLoginFail.Subscribe(
      [answers, listening, expected](const ZaraDuz::Agent::SdkError& error,
                                     ZaraDuz::Agent::SdkAgent* from) {
        if (static_cast<const void*>(from) != expected) return;
        listening->login.Reset();
        listening->fail.Reset();
        auto text = Term("cloudsave/login_error", "登录失败");
        if (!error.errorCode.empty()) text += ": " + error.errorCode;
        Utils::Notices::Toast(text);
        answers.OnNext(ErrItem<AgentLoginResponse, std::optional<ZaraDuz::Agent::SdkError>>(error));
        answers.OnCompleted();
      });
  agent->callLogin(extra);
  return answers.AsObservable();
}

qm::Observable<StateResult> AccountSdk::CredentialLoginWithEvent(UniversalSdkType kind,
                                                                 std::string credential) {
  auto manager = Manager();
  const auto base = manager->Client->UserAuth->BaseUrl();
  return UserAuthExtensions::LoginByCredential(manager->Client->UserAuth, kind,
                                               std::move(credential))
      .Do([kind, base](const StateResult& r) {
        auto current = Manager();
        if (r && r->IsOk()) {
          current->Events->OnLoginResultAction(AccountOk(kind, false));
          return;
        }
        const auto& failure = r->Error();
        try {
          if (failure.Exception) std::rethrow_exception(failure.Exception);
          throw std::runtime_error("no exception");
        } catch (const ApiError& api) {
          current->Events->OnLoginResultAction(
              AccountErr(Fail(kind, false, api.Result().Error, api.Result().Msg.value_or("")),
                         failure.Description, api.Result().Errordetails, failure.Exception));
        } catch (...) {
          current->Events->OnLoginResultAction(
              AccountErr(Fail(kind, false, 100015, "unknown exception"), failure.Description,
                         std::nullopt, failure.Exception));
          qm::Log::Error("{ API = " + base + " }");
        }
      });
}

void AccountSdk::OnSwitchUser(const std::string& json) {
  auto manager = Manager();
  Hot(UserAuthExtensions::LoginByCredential(manager->Client->UserAuth, UniversalSdkType::Game4399,
                                            json)
          .Do([](const StateResult& r) {
            auto current = Manager();
            if (r && r->IsOk()) {
              AttachLogoutWatch();
            } else {
              const auto kind = current->State->Session.LoginBy;
              current->ExternalLogout();
              if (auto* agent = ZaraDuz::Agent::AgentHub::Instance().GetAccountAgent(kind)) {
                agent->callLogout("");
              }
              Utils::Notices::Toast("切换账号失败");
            }
            current->Events->OnAccountChanged(r);
          }))
      .Subscribe()
      .Detach();
}

qm::Observable<StateResult> AccountSdk::Renew() {
  return Renew(Manager()->Config->GetDefaultGrantTypeKey());
}

qm::Observable<StateResult> AccountSdk::Renew(UniversalSdkType loginType) {
  auto manager = Manager();
  const auto cached = Utils::Cache::GetSdkStateCache(*core_->Cache());
  const auto isPassword = [](UniversalSdkType k) {
    return k == UniversalSdkType::Email || k == UniversalSdkType::Phone;
  };
  const bool qualifies = cached && !cached->Session.Token.empty() &&
                         (cached->Session.LoginBy == loginType ||
                          (isPassword(cached->Session.LoginBy) && isPassword(loginType)));
  if (!qualifies) return qm::Observables::Return(ErrState(LoginErrorCode::Unauthenticated));
  if (!Services::Clients::IsNetworkReachable()) {
    return qm::Observables::Return(
        ErrState(LoginErrorCode::NetworkUnavailable, ConnectErrorText()));
  }
  auto kinds = manager->Config->GetAllGrantTypeKey().value_or(std::vector<UniversalSdkType>{});
  const auto has = [&kinds](UniversalSdkType k) {
    return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
  };
  if (has(UniversalSdkType::Guest)) {
    if (!has(UniversalSdkType::Email)) kinds.push_back(UniversalSdkType::Email);
    if (!has(UniversalSdkType::Phone)) kinds.push_back(UniversalSdkType::Phone);
  }
  auto client = manager->Client->UserProfile;
  auto events = manager->Events;
  // Every attempt's reply acts only for the session of the call.
  const auto session = manager->CurrentSession();
  std::weak_ptr<Sdk::AccountStateManager> weakManager = manager;
  std::weak_ptr<Sdk::SdkState> weakState = manager->State;
  auto by = [weakState] {
    auto state = weakState.lock();
    return state ? state->Session.LoginBy : UniversalSdkType::Unknown;
  };
  // One attempt: the request, its reply on the main thread, a 10 s wait, and the mapping of a
  // server refusal (retryable codes become `RenewRetry`). A reply or time-out that comes after
  // the session has ended becomes a null result, which is not tried again.
  auto attempt = qm::Observables::Defer(
      [client, kinds, session, weakManager, weakState, events, by, loginType] {
        if (!session.IsCurrent()) {
          qm::Log::Info("a renew attempt is not sent: its session has ended");
          return qm::Observables::Return(StateResult{});
        }
        UserAuthService::GetUserProfileWhereInput where;
        where.GrantTypes = kinds;
        auto replies = qm::Observables::FromTask(client->GetUserProfileAsync(std::move(where)))
                           .ObserveOnMainThread()
                           .Timeout(std::chrono::seconds(10));
        return qm::OwnedBy(session, "the renew's profile reply", std::move(replies))
            .Select([weakManager, events, by, loginType](const UserAuthService::LoginReply& reply) {
              auto manager = weakManager.lock();
              if (!manager) throw qm::MissingObjectError("the account state is gone");
              manager->EnterRenewed(reply);
              auto state = manager->State;
              events->OnRenewResultAction(AccountOk(by(), true));
              events->OnLoginResultAction(AccountOk(by(), true));
              state->CurrentLoginType = loginType;
              // A renewed channel session must log out through its agent like a fresh login.
              AttachLogoutWatch();
              return OkState(state);
            })
            .template Catch<ApiError>([weakState, events, by](const ApiError& api) {
              auto failure = UserAuthExtensions::ToLoginFailure(api);
              if (failure.Error == LoginErrorCode::PlayerHasBeenBanned) {
                if (auto state = weakState.lock()) {
                  UserAuthExtensions::HandleBanInfo(*state->User, failure.Details,
                                                    state->Status == Sdk::LoginStatus::LoggedIn);
                }
              }
              if (api.Result().Error == kClientTimeoutCode) {
                return qm::Observables::Throw<StateResult>(std::current_exception());
              }
              if (IsRetryableRenewCode(api.Result().Error)) {
                qm::Log::Error(std::string("renew attempt failed: ") + api.what());
                return qm::Observables::Throw<StateResult>(
                    std::make_exception_ptr(RenewRetry(std::current_exception())));
              }
              events->OnRenewResultAction(
                  AccountErr(Fail(by(), true, static_cast<std::int32_t>(failure.Error),
                                  failure.Description.value_or("")),
                             std::nullopt, std::nullopt, std::current_exception()));
              return qm::Observables::Return(
                  ErrItem<std::shared_ptr<Sdk::SdkState>, LoginFailure>(std::move(failure)));
            })
            .template Catch<std::exception>([events, by](const std::exception& e) {
              const auto error = std::current_exception();
              if (dynamic_cast<const qm::OwnerEndedError*>(&e)) {
                return qm::Observables::Return(StateResult{});
              }
              // Only a retryable refusal goes on to the next attempt; the client's time-out ends
              // here as the attempt's own wait does.
              if (dynamic_cast<const RenewRetry*>(&e))
                return qm::Observables::Throw<StateResult>(error);
              qm::Log::Error(std::string("renew failed: ") + e.what());
              events->OnRenewResultAction(
                  AccountErr(Fail(by(), true, 0, ""), std::nullopt, std::nullopt, error));
              return qm::Observables::Return(ErrState(
                  LoginErrorCode::UnExpectError,
                  LoginErrorCodeExtension::Localize(LoginErrorCode::InternalError), error));
            });
      });
  auto renewed =
      attempt.Retry(3, std::chrono::seconds(1))
          .template Catch<RenewRetry>([events, by](const RenewRetry& retry) {
            qm::Log::Error("renew failed after its last attempt");
            events->OnRenewResultAction(
                AccountErr(Fail(by(), true, 0, ""), std::nullopt, std::nullopt, retry.cause));
            return qm::Observables::Return(ErrState(
                LoginErrorCode::UnExpectError,
                LoginErrorCodeExtension::Localize(LoginErrorCode::InternalError), retry.cause));
          })
          .SelectMany([session](const StateResult& r) {
            if (!r) return qm::Observables::Throw<StateResult>(session.EndedError("the renew"));
            return qm::Observables::Return(r);
          });
  return Hot(renewed);
}

}  // namespace Quillmarsh::Services::Accounts
