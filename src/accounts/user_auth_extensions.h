#pragma once

// Turns a login into a signed-in state and a server failure into a login error that the game
// module and the player understand: the credential and password logins against the account
// service, the error mapping and texts, the ban details and the revoke of the latest session.
// What the player is shown of a result is in generic_login_result_extensions.h.
//
// Main thread: replies are moved there before they are handled. The login observables end with an
// error only when their reply comes after the session in which it was sent has ended (a login or
// logout came between): it is dropped, and the stream ends with `qm::OwnerEndedError`. Every
// other failure is an error result.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "accounts/account_state_manager.h"
#include "accounts/login_error_code.h"
#include "platform/async/observable.h"

namespace Quillmarsh::Services::Accounts {

using LoginFailure = Core::Failure<LoginErrorCode>;
using Sdk::StateResult;
using ZaraDuz::Config::UniversalSdkType;
using ApiError = Core::Errors::ApiException<Core::Errors::ErrorResponse>;
using Details = std::optional<std::map<std::string, std::string>>;

// A retryable renew failure.
class AutoRenewRetryError : public std::runtime_error {
 public:
  AutoRenewRetryError() : std::runtime_error("AutoRenewRetryError") {}
};

StateResult OkState(std::shared_ptr<Sdk::SdkState> state);
StateResult ErrState(LoginErrorCode kind, std::optional<std::string> description = std::nullopt,
                     std::exception_ptr error = nullptr, Details details = std::nullopt);

struct LoginErrorCodeExtension {
  static std::string Localize(LoginErrorCode code);
};

struct UserAuthExtensions {
  // Sent at once; the reply is handled on the main thread.
  static qm::Observable<StateResult> LoginByCredential(
      std::shared_ptr<UserAuthService::UserAuthClient> client, UniversalSdkType type,
      std::string credential);
  // The kind and reachability checks, then the request, all when subscribed.
  static qm::Observable<StateResult> LoginByPassword(
      std::shared_ptr<UserAuthService::UserAuthClient> client, UniversalSdkType type,
      std::string account, std::string password);
  static qm::Observable<StateResult> AccountTypeCheck(UniversalSdkType accountType);
  static qm::Observable<StateResult> InternetReachabilityCheck(
      const std::shared_ptr<Sdk::SdkState>& state);
  static qm::Observable<StateResult> SetupAgentHubUserInfoAndCatchApiException(
      UniversalSdkType type, qm::Observable<UserAuthService::LoginReply> replies);
  static LoginFailure ToLoginFailure(const ApiError& exception);
  // Marks the user banned. "uid" replaces the id only when nobody is signed in or it names the
  // signed-in account; otherwise the user is left as it is.
  static void HandleBanInfo(Sdk::User& user, const Details& details, bool signedIn);
  // The account service's logout in the background; a failure is only a warning.
  static void RevokeLatestSessionOrDefault(
      std::shared_ptr<UserAuthService::UserProfileClient> client);
  static LoginErrorCode MapServerCode(std::int32_t code);
};

}  // namespace Quillmarsh::Services::Accounts
