#pragma once

// The profile half of the account service, acting on the signed-in account (whose token rides as
// the shared client's bearer header): logout, profile fetch (also the session renew), change of
// the password account's phone or e-mail, inspection and binding of outside accounts. Each
// operation is one JSON POST under "/UserProfile/"; with no network it fails at once with -100
// "Network Unreachable" (code 30) and sends nothing.
//
// Threads as `ServiceClient`: any thread calls; the task completes on a pool thread. Hold it in a
// `std::shared_ptr`. Every operation is virtual.

#include <memory>
#include <string>

#include "accounts/clients/user_auth_records.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Services::UserAuthService {

class UserProfileClient : public Clients::ServiceClient {
 public:
  UserProfileClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  // Sends an empty body typed "application/json; charset=utf-8"; the reply must be an object.
  virtual qm::Task<LogoutReply> LogoutAsync(qm::CancellationToken cancel = {});
  virtual qm::Task<LoginReply> GetUserProfileAsync(GetUserProfileWhereInput body,
                                                   qm::CancellationToken cancel = {});
  virtual qm::Task<LoginReply> UpdatePasswordAuthInfoAsync(EditUserProfileArgs body,
                                                           qm::CancellationToken cancel = {});
  virtual qm::Task<InspectResult> InspectAsync(InspectArgs body, qm::CancellationToken cancel = {});
  virtual qm::Task<UserProfile> BindAsync(BindArgs body, qm::CancellationToken cancel = {});
  virtual qm::Task<InspectResult> InspectWithGooglePlayAsync(GooglePlayLoginArgs body,
                                                             qm::CancellationToken cancel = {});
  virtual qm::Task<InspectResult> InspectWithAppleIdAsync(AppleLogin body,
                                                          qm::CancellationToken cancel = {});
  virtual qm::Task<GooglePlayProfile> BindingWithGooglePlayAsync(GooglePlayLoginArgs body,
                                                                 qm::CancellationToken cancel = {});
  virtual qm::Task<AppleProfile> BindingWithAppleIdAsync(AppleLogin body,
                                                         qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Services::UserAuthService
