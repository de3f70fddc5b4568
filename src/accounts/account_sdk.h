#pragma once

// The account module's facade for the game module. `Bootstrap` builds it on the service core and
// the distribution configuration; then the game logs in (password window, guest or channel agent,
// after renewing a cached session when the options allow), renews, logs out, refreshes the
// profile, shows or hides the account UI and switches the UI language.
//
// Every server operation returns an observable of one result (`StateResult`) that then completes;
// failures are results. A reply that comes after the session in which it was asked has ended (a
// logout or another login came between) is dropped, and the stream ends with
// `qm::OwnerEndedError` instead. Work starts at the call (requests, agent calls, overlays),
// except the password window, which opens when the result is subscribed; state changes and
// events happen once however many subscribe. Main thread only: replies and agent answers are
// handled there.
//
// The facade keeps running what it attached (UI handlers, the user-switch handler): keep the
// facade that `Bootstrap` returned alive for as long as the game runs.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "accounts/account_state_manager.h"
#include "accounts/common_ui_util.h"
#include "accounts/login_error_code.h"
#include "accounts/user_auth_extensions.h"
#include "platform/async/observable.h"
#include "platform/base/event.h"
#include "platform/engine/device_port.h"
#include "sdk_foundation/agent/param_pay.h"

namespace Quillmarsh::Services::Accounts {

// The module's term table (Chinese, English, Vietnamese), read by the bootstrap.
inline constexpr const char* kAccountTermsPath = "AccountSdk/Language/account_terms.txt";

struct AccountSdkConfig {
  std::shared_ptr<Core::QuillmarshServiceCore> Core;
  std::shared_ptr<ZaraDuz::Config::GameConfig> Config;
};

// An account agent's failure, as an exception.
class NativeClientException : public std::runtime_error {
 public:
  NativeClientException(std::string errorCode, std::string reason)
      : std::runtime_error("native client error " + errorCode + ": " + reason),
        ErrorCode(std::move(errorCode)),
        Reason(std::move(reason)) {}
  std::string ErrorCode;
  std::string Reason;
};

class AccountSdk : public std::enable_shared_from_this<AccountSdk> {
 public:
  using LoginErrorCode = Accounts::LoginErrorCode;
  using LoginGenericResult = StateResult;

  enum class GetUserProfileMode : std::int32_t { Local = 0, Remote = 1 };

  struct LoginOptions {
    std::optional<UniversalSdkType> Type;
    std::optional<bool> AutoRenew;
    std::string Extra;
    std::function<void(bool)> AfterRenew;
    bool DisableLoadingScreen = false;
    bool DisableAutoLoginAfterAutoRenew = false;
  };

  // Binding an outside account; 0 to 4 are the account service's own codes.
  enum class BindErrorKind : std::int32_t {
    AlreadyExists = 0,
    NotFound = 1,
    Unauthenticated = 2,
    InvalidArgument = 3,
    UnExpected = 4,
    NativeClientError = 5,
    Timeout = 6,
  };
  QM_FRIEND_ENUM_NAMES(BindErrorKind, AlreadyExists, NotFound, Unauthenticated, InvalidArgument,
                       UnExpected, NativeClientError, Timeout)
  enum class VerifyErrorKind : std::int32_t {
    AlreadyExists = 0,
    UnExpected = 1,
    Timeout = 2,
    Exit = 3
  };
  QM_FRIEND_ENUM_NAMES(VerifyErrorKind, AlreadyExists, UnExpected, Timeout, Exit)
  using BindGenericResult =
      ResultItem<std::shared_ptr<Sdk::SdkState>, Core::Failure<BindErrorKind>>;
  using InspectGenericResult =
      ResultItem<UserAuthService::InspectResult, Core::Failure<UserAuthService::InspectErrorKind>>;
  using VerifyPhoneNumberResult =
      ResultItem<std::shared_ptr<Sdk::SdkState>, Core::Failure<VerifyErrorKind>>;

  struct AgentLoginResponse {
    std::string Json;  // the channel's credential text
  };
  using AgentLoginResult = ResultItem<AgentLoginResponse, std::optional<ZaraDuz::Agent::SdkError>>;

  // Builds and wires the facade; each call makes a new state manager.
  static std::shared_ptr<AccountSdk> Bootstrap(AccountSdkConfig config);

  qm::Observable<StateResult> Login();
  qm::Observable<StateResult> Login(UniversalSdkType type);
  qm::Observable<StateResult> Login(UniversalSdkType type, std::string extra);
  // A text literal is an extra, not a renew flag.
  qm::Observable<StateResult> Login(UniversalSdkType type, const char* extra) {
    return Login(type, std::string(extra));
  }
  qm::Observable<StateResult> Login(UniversalSdkType type, bool autoRenew);
  // "invalid grantType config" (`ArgumentError`) for a kind of `Unknown`; "invalid agent config"
  // for a channel kind without an account agent.
  qm::Observable<StateResult> Login(LoginOptions options);
  static LoginOptions GetDefaultLoginOptionsByLoginType(UniversalSdkType type);

  // Whether the session cache holds a token; the in-memory state is not consulted.
  bool HasSession() const;
  qm::Observable<StateResult> Renew();
  qm::Observable<StateResult> Renew(UniversalSdkType loginType);

  // After a confirmation dialog when `isNeedWarning`; `onLogout` runs once the logout is asked
  // for, not when a channel agent has finished it.
  void Logout(std::function<void()> onLogout, bool isNeedWarning);
  // The channel's credential, from its account agent; not replayed to late subscribers.
  qm::Observable<AgentLoginResult> AgentLogin(UniversalSdkType type, std::string extra);
  void AgentLogout(UniversalSdkType type);

  // Local: the state at once. Remote: the user refreshed from the server; failures are stream
  // errors, and a reply for a session that has ended since the call is dropped
  // (`qm::OwnerEndedError`).
  qm::Observable<std::shared_ptr<Sdk::SdkState>> GetUserProfile(GetUserProfileMode mode);
  Sdk::User GetUserInfo() const;

  // "ChineseSimplified" counts as "Chinese"; a language the package lacks leaves the device's
  // system language shown, while the name still becomes the game language of the requests.
  void SwitchLanguage(std::string languageStr);
  void SwitchLanguage(qm::engine::SystemLanguage language);

  AccountSdk& ShowUiView();
  AccountSdk& HideUiView();
  AccountSdk& ShowAccountData();
  AccountSdk& ShowCloudSaveInfo();
  AccountSdk& ShowCloudInfo();
  AccountSdk& SetCanvasSortingOrder(int order);
  AccountSdk& ShowUIRightBottom();
  AccountSdk& HideUIRightBottom();
  void ShowAccountInformationBtn();
  void HideAccountInformationBtn();
  void ShowMsg(const std::string& msg);

  // Web pages of the accounts endpoint, signed in with the session token of the call. Their
  // reports become `SdkEvents`; scripts run and messages count only while the page is on the
  // endpoint's origin.
  void BindPhone();
  void BindEmail();
  void LogOff();
  static std::string GetLogOffURL();
  // Google or Apple, through the channel agent's credential. Started at the call. A credential or
  // reply that comes after the session of the call has ended is dropped, and the stream ends
  // with `qm::OwnerEndedError`.
  qm::Observable<BindGenericResult> Bind(UniversalSdkType type, std::string extra);
  qm::Observable<InspectGenericResult> Inspect(UniversalSdkType type);
  // Ok once the account has a phone, asking the player to bind one when it has none; `Exit` when
  // the agent hub goes away first, after which nothing more is shown. The profile reply and the
  // player's answer act only for the session of the call: after it has ended the stream ends with
  // `qm::OwnerEndedError`.
  qm::Observable<VerifyPhoneNumberResult> VerifyPhoneNumber();

  // The accounts canvas: the parent of every overlay, toast and dialog of the module.
  Utils::UiParent Root;
  // For the game module; nothing in the runtime sets it.
  Utils::UiParent LoginWindow;
  std::shared_ptr<Sdk::AccountStateManager> StateManager;

  explicit AccountSdk(std::shared_ptr<Core::QuillmarshServiceCore> core);

 private:
  qm::Observable<StateResult> AutoRenew(UniversalSdkType kind, const LoginOptions& options);
  qm::Observable<StateResult> FreshLogin(UniversalSdkType kind, bool autoRenew,
                                         const std::string& extra, const LoginOptions& options);
  qm::Observable<StateResult> PasswordWindow();
  qm::Observable<StateResult> GuestLogin();
  qm::Observable<StateResult> ChannelLogin(UniversalSdkType kind, const std::string& extra);
  qm::Observable<StateResult> CredentialLoginWithEvent(UniversalSdkType kind,
                                                       std::string credential);
  qm::Observable<StateResult> AfterLogin(qm::Observable<StateResult> result);
  void OnSwitchUser(const std::string& json);

  std::shared_ptr<Core::QuillmarshServiceCore> core_;
  bool isInit_ = false;
  qm::SubscriptionBag attached_;
};

// Attaches the agent-logout watch, replacing an earlier one: when an account agent reports a
// logout, the state manager logs out (raising the logout event), the watch detaches and a toast
// says so.
void AttachLogoutWatch();
// Detaches it: a logout that its caller completes itself (the controller's `ExternalLogout`) must
// not also be taken for one that the agent reported of its own accord.
void DetachLogoutWatch();
// Notes, right before an account agent is asked to log out, that its next report answers that
// request, which belongs to the session under way. `onReport` (for a logout that its caller
// completes itself) takes the report, with whether that session still lasts; without it the watch
// completes the logout. Either way a report that comes after the session has ended logs nobody out
// and is not taken for a logout of the agent's own. A later request replaces an earlier one.
void ExpectAgentLogout(std::function<void(bool sessionLasts)> onReport = {});

}  // namespace Quillmarsh::Services::Accounts
