#pragma once

// The authentication half of the account service: login by password or credential, registration
// by phone or e-mail, verification codes, password reset, cancelling a pending deactivation and
// the aggregated-login token. Each operation is one JSON POST under "/UserAuth/". With no network
// every operation fails before sending, as 400 with error 10005 "Network unavailable".
//
// Threads as `ServiceClient`: any thread calls; the task completes on a pool thread. Hold it in a
// `std::shared_ptr`. Every operation is virtual, so the game module or a test may override it.

#include <memory>
#include <string>

#include "accounts/clients/user_auth_records.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Services::UserAuthService {

class UserAuthClient : public Clients::ServiceClient {
 public:
  // An empty base URL resolves paths against the HTTP client's own base address.
  UserAuthClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  virtual qm::Task<LoginReply> LoginAsync(LoginArgs body, qm::CancellationToken cancel = {});
  virtual qm::Task<LoginReply> RegisterByPhoneAsync(RegisterByPhoneArgs body,
                                                    qm::CancellationToken cancel = {});
  virtual qm::Task<void> RegisterByEmailAsync(RegisterByEmailArgs body,
                                              qm::CancellationToken cancel = {});
  virtual qm::Task<void> SendVerificationCodeAsync(SendVerificationCodeArgs body,
                                                   qm::CancellationToken cancel = {});
  virtual qm::Task<void> ValidateVerificationCodeAsync(VerifyCodeArgs body,
                                                       qm::CancellationToken cancel = {});
  virtual qm::Task<void> ResetPasswordByEmailAsync(ResetPasswordByEmailArgs body,
                                                   qm::CancellationToken cancel = {});
  virtual qm::Task<void> ResetPasswordByPhoneAsync(ResetPasswordByPhoneArgs body,
                                                   qm::CancellationToken cancel = {});
  virtual qm::Task<LoginReply> PasswordAsync(PasswordLogin body, qm::CancellationToken cancel = {});
  virtual qm::Task<LoginReply> GooglePlayLoginAsync(GooglePlayLoginArgs body,
                                                    qm::CancellationToken cancel = {});
  virtual qm::Task<LoginReply> GooglePlayAsync(GooglePlayLoginArgs body,
                                               qm::CancellationToken cancel = {});
  virtual qm::Task<void> CancelDeactivationRequestAsync(CancelDeactivationRequestArgs body,
                                                        qm::CancellationToken cancel = {});
  virtual qm::Task<GetFusionAuthTokenResponse> GetFusionAuthTokenAsync(
      GetFusionAuthTokenArgs body, qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Services::UserAuthService
