#pragma once

// Owns the signed-in state of the account module: the `SdkState`, the `SdkEvents` instance and
// the two account-service clients; and answers which kinds of account the distribution lets log
// in and register. The accounts bootstrap makes one and stores it as `Instance()`; each bootstrap
// replaces it. At construction the cached session comes back, with its token on the shared client,
// but the state stays UnLogin until a renew or a login succeeds.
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

class AccountStateManager {
 public:
  AccountStateManager(ServiceCorePtr core, GameConfigPtr config);

  // The current manager of this runtime; null before the bootstrap.
  static std::shared_ptr<AccountStateManager> Instance();
  static void SetInstance(std::shared_ptr<AccountStateManager> manager);

  bool HasLoggedIn() const { return State->Status == LoginStatus::LoggedIn; }

  // Enters the signed-in state and saves the session. A reply without a user or a session throws
  // `MissingObjectError` and leaves the state as it was.
  void Login(UniversalSdkType loginBy, const UserAuthService::LoginReply& reply);
  void Login(const UserAuthService::LoginReply& reply, const GrantInfo& grantInfo);
  // Leaves it, deletes the cached session and removes the bearer token; `Logout` also raises
  // `LogoutAction(true)`.
  void Logout();
  void ExternalLogout();

  // Renews the cached session through a profile fetch, sent at the call; one bool on the main
  // thread. Never fails: a failure is false and a `RenewResultAction` error.
  qm::Observable<bool> Renew();
  qm::Observable<bool> Renew(UniversalSdkType loginType);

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
