#pragma once

// Owns the signed-in state of the account module: the `SdkState`, the `SdkEvents` instance and
// the two account-service clients; and answers which kinds of account the distribution lets log
// in and register. The accounts bootstrap makes one and stores it as `Instance()`; each bootstrap
// replaces it. At construction the cached session comes back, with its token on the shared client,
// but the state stays UnLogin until a renew or a login succeeds.
//
// It also holds the signed-in session that replies act for (`CurrentSession`): begun at each
// login and at each renew that signs in, ended at each logout and when a later bootstrap replaces
// the manager. A request of the accounts, the real-name code or payments takes the ticket when it
// is sent and checks it on the main thread before its reply acts on the account: a reply for a
// session that has ended is logged and dropped, and its stream ends with `qm::OwnerEndedError`.
//
// Main thread only; server replies are moved to the main thread before they are handled.

#include <memory>
#include <optional>
#include <string>

#include "accounts/account_state.h"
#include "accounts/clients/user_auth_client.h"
#include "accounts/clients/user_profile_client.h"
#include "accounts/sdk_events.h"
#include "platform/async/observable.h"
#include "platform/async/owner_scope.h"
#include "sdk_foundation/config/game_config.h"
#include "service_core/core_facade/quillmarsh_service_core.h"

namespace Quillmarsh::Services::Accounts::Sdk {

using GameConfigPtr = std::shared_ptr<ZaraDuz::Config::GameConfig>;
using ServiceCorePtr = std::shared_ptr<Core::QuillmarshServiceCore>;

// Both account clients, on the core's one shared HTTP client with its base address.
struct APIsClient {
  explicit APIsClient(ServiceCorePtr core);

  ServiceCorePtr Core;
  std::shared_ptr<UserAuthService::UserAuthClient> UserAuth;
  std::shared_ptr<UserAuthService::UserProfileClient> UserProfile;

  std::shared_ptr<Core::QuillmarshSdkHttpClient> Client() const { return Core->Client(); }
};

class AccountStateManager : public std::enable_shared_from_this<AccountStateManager> {
 public:
  AccountStateManager(ServiceCorePtr core, GameConfigPtr config);

  // The current manager of this runtime; null before the bootstrap.
  static std::shared_ptr<AccountStateManager> Instance();
  // Ends the session of the manager that it replaces.
  static void SetInstance(std::shared_ptr<AccountStateManager> manager);

  // The run of the session under way; between a logout and the next login, the signed-out time's
  // own run (a request sent then belongs to it, and the next login or logout ends it).
  qm::OwnerTicket CurrentSession() const { return session_.Current(); }
  // The current manager's `CurrentSession()`; a ticket that is never current without a manager.
  static qm::OwnerTicket CurrentSessionOfInstance();

  bool HasLoggedIn() const { return State->Status == LoginStatus::LoggedIn; }

  // Enters the signed-in state, begins a session and saves it. A reply without a user throws
  // `MissingObjectError`, one without a session token the `ApiException` of an unreadable reply
  // (`Session::FromLogin`); either leaves the state as it was.
  void Login(UniversalSdkType loginBy, const UserAuthService::LoginReply& reply);
  void Login(const UserAuthService::LoginReply& reply, const GrantInfo& grantInfo);
  // Leaves it, ends the session (also when nobody was signed in: the cached session is gone),
  // deletes the cached session and removes the bearer token; `Logout` also raises
  // `LogoutAction(true)`.
  void Logout();
  void ExternalLogout();

  // Renews the cached session through a profile fetch, sent at the call; one bool on the main
  // thread. A failure is false and a `RenewResultAction` error; a reply (or time-out) that comes
  // after the session of the call has ended raises nothing and ends the stream with
  // `qm::OwnerEndedError`.
  qm::Observable<bool> Renew();
  qm::Observable<bool> Renew(UniversalSdkType loginType);

  // A renew's profile reply, checked against its session: the user from the reply, LoggedIn, and
  // a session begun unless one is under way (then it is the one renewed).
  void EnterRenewed(const UserAuthService::LoginReply& reply);

  bool AcceptLoginType(UniversalSdkType accountType) const;
  bool AcceptRegisterType(UniversalSdkType accountType) const;
  bool OnlyLoginByOAuth() const;
  static UniversalSdkType MatchAccountTypeByAccount(const std::string& account);

  // Called after every renew that signs in, so that the facade can attach its watches.
  std::function<void(UniversalSdkType)> OnRenewed;

  std::shared_ptr<APIsClient> Client;
  ServiceCorePtr Core;
  std::shared_ptr<SdkState> State;
  std::shared_ptr<SdkEvents> Events;
  GameConfigPtr Config;

 private:
  void LeaveSignedIn();

  qm::OwnerScope session_{"session"};
};

// A 64-bit integer detail; none when missing or not a decimal number.
std::optional<std::int64_t> ReadInt64Detail(
    const std::optional<std::map<std::string, std::string>>& details, const std::string& key);

// A banned answer's details on the user: banned, "timeLeft" (-1 when missing) and the id from
// "uid". While someone is signed in, a ban that names another account leaves the user as it is:
// the signed-in id keys payments and the minors' records.
void MarkBanned(User& user, const std::optional<std::map<std::string, std::string>>& details,
                bool signedIn);

}  // namespace Quillmarsh::Services::Accounts::Sdk
