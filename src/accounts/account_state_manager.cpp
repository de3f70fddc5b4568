/*
 * Moves the account between signed out and signed in, and keeps the shared state, the token on the
 * core's context, the saved cache and the session scope in step. A login replaces all four and a
 * logout clears them. A renew starts from the cached session, fetches the profile, and on success
 * replaces the user and status but keeps the token. The remaining functions answer from the
 * configuration which kinds of account may log in or register.
 */
#include "accounts/account_state_manager.h"

#include <charconv>
#include <chrono>

#include "accounts/cache.h"
#include "accounts/regex_util.h"
#include "platform/async/observable_errors.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_time.h"
#include "platform/async/observable_transforms.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "sdk_foundation/config/grant_types.h"
#include "service_core/core/api_exception.h"
#include "service_core/core/data_helper.h"
#include "service_core/core_facade/sdk_context.h"

namespace Quillmarsh::Services::Accounts::Sdk {
namespace {

using ZaraDuz::Config::GrantTypesExtension;
using ZaraDuz::Config::PasswordAuthAccountType;
using ApiError = Core::Errors::ApiException<Core::Errors::ErrorResponse>;

// The runtime's storage for the current manager; the pointer is null until `SetInstance` fills it.
struct InstanceSlot {
  std::shared_ptr<AccountStateManager> manager;
};

std::string BaseAddressText(const Core::QuillmarshServiceCore& core) {
  auto client = core.Client()->Client->AsHttpClient();
  auto base = client->BaseAddress();
  return base ? base->ToString() : std::string();
}

// Null when the configuration has no distribution or no password grant was found, so callers test
// the result before they use it.
std::shared_ptr<ZaraDuz::Config::PasswordAuthGrantType> PasswordGrant(
    const ZaraDuz::Config::GameConfig& config) {
  if (!config.Distro) return nullptr;
  return GrantTypesExtension::GetPasswordAuth(config.Distro->GrantTypes);
}

// `PhoneAndEmail` answers true without looking at `kind`, which holds because both callers ask
// only about Phone or Email. A value the switch does not list is refused.
bool AcceptsByAccountType(PasswordAuthAccountType allowed, UniversalSdkType kind) {
  switch (allowed) {
    case PasswordAuthAccountType::Email:
      return kind == UniversalSdkType::Email;
    case PasswordAuthAccountType::Phone:
      return kind == UniversalSdkType::Phone;
    case PasswordAuthAccountType::PhoneAndEmail:
      return true;
  }
  return false;
}

// Matches the configured type text against the enumerator's name, so renaming an enumerator
// changes which grants are found. Null entries in the list are skipped.
bool HasGrantNamed(const ZaraDuz::Config::GameConfig& config, UniversalSdkType kind) {
  if (!config.Distro || !config.Distro->GrantTypes) return false;
  const auto name = qm::EnumName(kind);
  for (const auto& grant : *config.Distro->GrantTypes) {
    if (grant && grant->Type == name) return true;
  }
  return false;
}

// The grant's registration kinds; Email when the record is absent.
PasswordAuthAccountType RegisterAccountType(const ZaraDuz::Config::PasswordAuthGrantType& grant) {
  return grant.AllowRegister ? grant.AllowRegister->AccountType : PasswordAuthAccountType::Email;
}

// Builds the failure item of a renew. `OriginErrCode` keeps its default "0", and the exception
// travels along for listeners that need the cause.
AccountResult FailedRenew(UniversalSdkType kind, std::int32_t code, std::string message,
                          std::exception_ptr error) {
  Core::Failure<AccountFailResult> failure;
  failure.Error.SdkType = kind;
  failure.Error.IsRenew = true;
  failure.Error.ErrCode = code;
  failure.Error.ErrMsg = std::move(message);
  failure.Exception = std::move(error);
  return ErrItem<AccountSuccessResult, Core::Failure<AccountFailResult>>(std::move(failure));
}

}  // namespace

std::optional<std::int64_t> ReadInt64Detail(
    const std::optional<std::map<std::string, std::string>>& details, const std::string& key) {
  if (!details) return std::nullopt;
  const auto found = details->find(key);
  if (found == details->end()) return std::nullopt;
  const auto& text = found->second;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "42" gives 42, while "42s" stops at the "s" and gives none.
  // Empty text and numbers beyond 64 bits also give none.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void MarkBanned(User& user, const std::optional<std::map<std::string, std::string>>& details,
                bool signedIn) {
  const auto uid = ReadInt64Detail(details, "uid");
  // Checked before the first write, so a ban on another account changes nothing. With id 7 signed
  // in, a "uid" of 9 returns here; with nobody signed in, the same answer marks the user and sets
  // the id to 9. Without a readable "uid" the ban applies to the user at hand and the id stays.
  if (signedIn && uid && *uid != user.Id) return;
  user.Banned = true;
  user.RemainingBanTime = ReadInt64Detail(details, "timeLeft").value_or(-1);
  if (uid) user.Id = *uid;
}

// The parameter has been moved from by the time the body runs, so the body reads the member
// `Core`.
APIsClient::APIsClient(ServiceCorePtr core) : Core(std::move(core)) {
  auto http = Core->Client()->Client->AsHttpClient();
  const auto base = BaseAddressText(*Core);
  UserAuth = std::make_shared<UserAuthService::UserAuthClient>(base, http);
  UserProfile = std::make_shared<UserAuthService::UserProfileClient>(base, http);
}

// Members are initialized in the order of their declaration, `Client` before `Core`. The client
// therefore copies the pointer before it is moved away; swapping the two declarations would hand
// the client an empty one.
AccountStateManager::AccountStateManager(ServiceCorePtr core, GameConfigPtr config)
    : Client(std::make_shared<APIsClient>(core)),
      Core(std::move(core)),
      State(std::make_shared<SdkState>()),
      Events(std::make_shared<SdkEvents>()),
      Config(std::move(config)) {
  if (!Config) throw qm::ArgumentError("AccountStateManager needs a game configuration");
  // Without a password grant the view keeps its defaults. Login shows `EmailOnly` just for Email,
  // so Phone and PhoneAndEmail both give `PhoneOrEmail`. Registration shows Phone just for Phone,
  // so PhoneAndEmail gives Email.
  if (auto grant = PasswordGrant(*Config)) {
    State->View.LoginPlaneType = grant->AllowLogin == PasswordAuthAccountType::Email
                                     ? LoginPlaneType::EmailOnly
                                     : LoginPlaneType::PhoneOrEmail;
    State->View.RegisterPlaneType = RegisterAccountType(*grant) == PasswordAuthAccountType::Phone
                                        ? RegisterPlaneType::Phone
                                        : RegisterPlaneType::Email;
    if (grant->ForceLogin) State->View.Closable = false;
  }
  State->UniqueId = Core->Context()->UniqueId();
  // Only the session is taken from the cache. `State->User` stays a blank user with id 0 until a
  // login or renew fills it.
  if (auto cached = Utils::Cache::GetSdkStateCache(*Core->Cache())) {
    State->Session = cached->Session;
    if (!State->Session.Token.empty()) Core->Context()->SetToken(State->Session.Token);
  }
  qm::Log::Info("AccountStateManager initialized");
}

std::shared_ptr<AccountStateManager> AccountStateManager::Instance() {
  return qm::Runtime::Current().Get<InstanceSlot>().manager;
}

void AccountStateManager::SetInstance(std::shared_ptr<AccountStateManager> manager) {
  // Setting the same manager again leaves its session running; setting null ends the old one's
  // session and empties the slot.
  auto& slot = qm::Runtime::Current().Get<InstanceSlot>();
  // The replaced manager's replies must not act on the state that follows it.
  if (slot.manager && slot.manager != manager) slot.manager->session_.End();
  slot.manager = std::move(manager);
}

qm::OwnerTicket AccountStateManager::CurrentSessionOfInstance() {
  const auto manager = Instance();
  return manager ? manager->CurrentSession() : qm::OwnerTicket{};
}

void AccountStateManager::Login(UniversalSdkType loginBy,
                                const UserAuthService::LoginReply& reply) {
  qm::Log::Info(std::string("call AccountStateManager.Login reply.NativeUser is null: ") +
                (reply.NativeUser ? "False" : "True"));
  Login(reply, GrantInfo{.LoginBy = loginBy, .OpenId = {}});
}

void AccountStateManager::Login(const UserAuthService::LoginReply& reply,
                                const GrantInfo& grantInfo) {
  qm::Log::Info(std::string("call AccountStateManager.Login reply.NativeUser is null: ") +
                (reply.NativeUser ? "False" : "True"));
  // Everything is read before the state changes, so a reply with a part missing fails whole.
  auto session = Session::FromLogin(reply);
  // Read after the session, so a reply that lacks both a token and a user reports the missing
  // token.
  auto user = std::make_shared<Sdk::User>(User::From(reply));
  session.LoginBy = grantInfo.LoginBy;

  // Replies to requests sent before this login hold a ticket of the earlier run and no longer
  // count as current.
  session_.Begin();
  State->Status = LoginStatus::LoggedIn;
  // A new object is put in place and the old one is not overwritten, so code that still holds the
  // former pointer keeps the former account's data.
  State->User = std::move(user);
  State->Session = std::move(session);
  State->CurrentLoginType = grantInfo.LoginBy;
  Core->Context()->SetToken(State->Session.Token);
  // The cache record gets a copy of the user, so later changes in place, such as ban fields, do
  // not reach this record.
  Utils::Cache::SaveSdkStateCache(*Core->Cache(),
                                  SdkStateCache{.User = *State->User, .Session = State->Session});
  Core::Libs::DataHelper::Instance().Save();
}

// The shared part of both logouts. It raises no event, which leaves that choice to the caller.
void AccountStateManager::LeaveSignedIn() {
  session_.End();
  State->User = std::make_shared<Sdk::User>();
  State->Session = Sdk::Session{};
  State->Status = LoginStatus::UnLogin;
  Core->Context()->SetToken(std::string());
  Utils::Cache::ClearSdkStateCache(*Core->Cache());
  // Written at once, as a login is: an app killed after a logout must not come back signed in.
  Core::Libs::DataHelper::Instance().Save();
}

void AccountStateManager::Logout() {
  LeaveSignedIn();
  // Raised last, so listeners find the state already signed out and the cache cleared.
  Events->OnLogoutAction(true);
}

void AccountStateManager::ExternalLogout() {
  LeaveSignedIn();
}

// Renews with the kind of login stored in the cache, so the kind check of the other overload
// passes by itself.
qm::Observable<bool> AccountStateManager::Renew() {
  const auto cached = Utils::Cache::GetSdkStateCache(*Core->Cache());
  if (!cached || cached->Session.Token.empty()) return qm::Observables::Return(false);
  return Renew(cached->Session.LoginBy);
}

qm::Observable<bool> AccountStateManager::Renew(UniversalSdkType loginType) {
  const auto cached = Utils::Cache::GetSdkStateCache(*Core->Cache());
  if (!cached) return qm::Observables::Return(false);
  const auto by = cached->Session.LoginBy;
  const auto isPassword = [](UniversalSdkType k) {
    return k == UniversalSdkType::Email || k == UniversalSdkType::Phone;
  };
  // The kinds must be equal, except that Email and Phone stand in for each other as password
  // logins: a cached Email session qualifies for Phone, but not for a kind outside that pair. When
  // nothing qualifies, the answer is false with no request sent and no event raised.
  const bool qualifies = !cached->Session.Token.empty() &&
                         (by == loginType || (isPassword(by) && isPassword(loginType)));
  if (!qualifies) return qm::Observables::Return(false);

  UserAuthService::GetUserProfileWhereInput where;
  where.GrantTypes = Config->GetAllGrantTypeKey();
  // Taken before the request goes out, so a login or logout while it is under way makes the reply
  // stale.
  const auto session = CurrentSession();
  auto task = Client->UserProfile->GetUserProfileAsync(std::move(where));
  // Weak pointers let the manager and state go while a request is pending. The events are held
  // strongly, so a failure can still be reported then.
  std::weak_ptr<AccountStateManager> weakSelf = weak_from_this();
  std::weak_ptr<SdkState> weakState = State;
  auto events = Events;
  // Copied at the call, so a callback assigned later does not apply to this renew.
  auto onRenewed = OnRenewed;
  auto replies = qm::Observables::FromTask(std::move(task))
                     .ObserveOnMainThread()
                     .Timeout(std::chrono::seconds(10));
  // The ownership check stands ahead of `Select`, so a stale reply never gets to change the state.
  return qm::OwnedBy(session, "the renew's profile reply", std::move(replies))
      .Select([weakSelf, events, loginType, onRenewed](const UserAuthService::LoginReply& reply) {
        auto self = weakSelf.lock();
        if (!self) throw qm::MissingObjectError("the account state is gone");
        self->EnterRenewed(reply);
        auto& state = self->State;
        // The results name the kind the session was made with, while `CurrentLoginType` takes the
        // kind asked for: an Email session renewed as Phone reports Email and stores Phone.
        const auto by = state->Session.LoginBy;
        auto ok = OkItem<AccountSuccessResult, Core::Failure<AccountFailResult>>(
            AccountSuccessResult{.SdkType = by, .IsRenew = true});
        events->OnRenewResultAction(ok);
        events->OnLoginResultAction(ok);
        state->CurrentLoginType = loginType;
        if (onRenewed) onRenewed(by);
        return true;
      })
      .template Catch<std::exception>([weakState, events](const std::exception& e) {
        // Tested before the general handling, which would otherwise turn an ended session into a
        // failure event and a false.
        if (dynamic_cast<const qm::OwnerEndedError*>(&e)) {
          return qm::Observables::Throw<bool>(std::current_exception());
        }
        auto state = weakState.lock();
        const auto by = state ? state->Session.LoginBy : UniversalSdkType::Unknown;
        const auto error = std::current_exception();
        if (const auto* api = dynamic_cast<const ApiError*>(&e)) {
          const auto& body = api->Result();
          // This code is handled as a ban. Whether someone is signed in is read from the status
          // now, since that decides if a ban naming another id may apply.
          if (body.Error == 10004 && state) {
            MarkBanned(*state->User, body.Errordetails, state->Status == LoginStatus::LoggedIn);
          }
          // A server answer passes on its own code and message; the branch below reports code 0
          // and an empty message, with the exception attached in both.
          events->OnRenewResultAction(FailedRenew(by, body.Error, body.Msg.value_or(""), error));
        } else {
          qm::Log::Error(std::string("AccountStateManager.Renew failed: ") + e.what());
          events->OnRenewResultAction(FailedRenew(by, 0, "", error));
        }
        return qm::Observables::Return(false);
      });
}

void AccountStateManager::EnterRenewed(const UserAuthService::LoginReply& reply) {
  // Built first, because it throws on a reply without a user and the state must then stay
  // untouched.
  auto user = std::make_shared<Sdk::User>(User::From(reply));
  // A session under way is kept, so tickets already taken for it remain current through the renew.
  if (!session_.Active()) session_.Begin();
  State->User = std::move(user);
  State->Status = LoginStatus::LoggedIn;
}

bool AccountStateManager::AcceptLoginType(UniversalSdkType accountType) const {
  // Both password kinds share one grant, whose settings say which of them is let in; other kinds
  // need a grant of their own name.
  if (accountType == UniversalSdkType::Phone || accountType == UniversalSdkType::Email) {
    auto grant = PasswordGrant(*Config);
    return grant && AcceptsByAccountType(grant->AllowLogin, accountType);
  }
  return HasGrantNamed(*Config, accountType);
}

bool AccountStateManager::AcceptRegisterType(UniversalSdkType accountType) const {
  if (accountType == UniversalSdkType::Phone || accountType == UniversalSdkType::Email) {
    auto grant = PasswordGrant(*Config);
    return grant && AcceptsByAccountType(RegisterAccountType(*grant), accountType);
  }
  // Other kinds have no separate registration setting, so they may register exactly when they may
  // log in.
  return AcceptLoginType(accountType);
}

bool AccountStateManager::OnlyLoginByOAuth() const {
  return PasswordGrant(*Config) == nullptr;
}

// Email is tried before phone, so text that passed both checks would count as Email; text that
// passes neither is Unknown.
UniversalSdkType AccountStateManager::MatchAccountTypeByAccount(const std::string& account) {
  if (account.empty()) return UniversalSdkType::Unknown;
  if (Utils::RegexUtil::IsEmail(account)) return UniversalSdkType::Email;
  if (Utils::RegexUtil::IsValidNationalPhoneNumber(account)) return UniversalSdkType::Phone;
  return UniversalSdkType::Unknown;
}

}  // namespace Quillmarsh::Services::Accounts::Sdk
