/*
 * Maps each account operation to a POST on a fixed path and passes it to the inherited Send, whose
 * template argument names the record the reply is read into. The class adds no state of its own:
 * the base URL and HTTP client go straight to the base class. Bodies are taken by value and moved
 * on, so a caller that still needs one passes a copy.
 */
#include "accounts/clients/user_profile_client.h"

#include "accounts/clients/account_client_options.h"

namespace Quillmarsh::Services::UserAuthService {
namespace {

// Sets the method and path and leaves the operation's other fields at their defaults; the path is
// relative to the base URL given at construction.
Clients::Operation Post(std::string path) {
  return {.method = "POST", .path = std::move(path)};
}

}  // namespace

UserProfileClient::UserProfileClient(std::string baseUrl,
                                     std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient), AccountClientOptions()) {}

// Uses the form of Send that takes no body argument; the other operations all pass one.
qm::Task<LogoutReply> UserProfileClient::LogoutAsync(qm::CancellationToken cancel) {
  return Send<LogoutReply>(Post("/UserProfile/Logout"), cancel);
}

qm::Task<LoginReply> UserProfileClient::GetUserProfileAsync(GetUserProfileWhereInput body,
                                                            qm::CancellationToken cancel) {
  return Send<LoginReply>(Post("/UserProfile/GetUserProfile"), std::move(body), cancel);
}

qm::Task<LoginReply> UserProfileClient::UpdatePasswordAuthInfoAsync(EditUserProfileArgs body,
                                                                    qm::CancellationToken cancel) {
  return Send<LoginReply>(Post("/UserProfile/UpdatePasswordAuthInfo"), std::move(body), cancel);
}

qm::Task<InspectResult> UserProfileClient::InspectAsync(InspectArgs body,
                                                        qm::CancellationToken cancel) {
  return Send<InspectResult>(Post("/UserProfile/Inspect"), std::move(body), cancel);
}

qm::Task<UserProfile> UserProfileClient::BindAsync(BindArgs body, qm::CancellationToken cancel) {
  return Send<UserProfile>(Post("/UserProfile/Bind"), std::move(body), cancel);
}

// Shares its reply type with the plain and the Apple inspection, so one handler can serve all
// three.
qm::Task<InspectResult> UserProfileClient::InspectWithGooglePlayAsync(
    GooglePlayLoginArgs body, qm::CancellationToken cancel) {
  return Send<InspectResult>(Post("/UserProfile/InspectWithGooglePlay"), std::move(body), cancel);
}

qm::Task<InspectResult> UserProfileClient::InspectWithAppleIdAsync(AppleLogin body,
                                                                   qm::CancellationToken cancel) {
  return Send<InspectResult>(Post("/UserProfile/InspectWithAppleId"), std::move(body), cancel);
}

// Unlike the inspections, each binding call replies with its own record type, so callers can't
// treat the results alike.
qm::Task<GooglePlayProfile> UserProfileClient::BindingWithGooglePlayAsync(
    GooglePlayLoginArgs body, qm::CancellationToken cancel) {
  return Send<GooglePlayProfile>(Post("/UserProfile/BindingWithGooglePlay"), std::move(body),
                                 cancel);
}

qm::Task<AppleProfile> UserProfileClient::BindingWithAppleIdAsync(AppleLogin body,
                                                                  qm::CancellationToken cancel) {
  return Send<AppleProfile>(Post("/UserProfile/BindingWithAppleId"), std::move(body), cancel);
}

}  // namespace Quillmarsh::Services::UserAuthService
