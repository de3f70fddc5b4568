#include "accounts/clients/user_auth_client.h"

#include "accounts/clients/account_client_options.h"
#include "service_core/core/error_response.h"

namespace Quillmarsh::Services::UserAuthService {
namespace {

Clients::ClientOptions UserAuthOptions() {
  auto options = AccountClientOptions();
  // This client refuses before the pipeline's own offline rule, with a code of the service.
  options.prepareRequest = [](qm::http::HttpClient&, qm::http::HttpRequest&, const std::string&) {
    if (Clients::IsNetworkReachable()) return;
    Clients::ErrorResponse body;
    body.Error = 10005;
    body.Msg = "Network unavailable";
    throw Clients::ApiException<Clients::ErrorResponse>("Bad Request", 400, std::nullopt,
                                                        std::nullopt, std::move(body));
  };
  return options;
}

Clients::Operation Post(std::string path) {
  return {.method = "POST", .path = std::move(path)};
}

}  // namespace

UserAuthClient::UserAuthClient(std::string baseUrl,
                               std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient), UserAuthOptions()) {}

qm::Task<LoginReply> UserAuthClient::LoginAsync(LoginArgs body, qm::CancellationToken cancel) {
  return Send<LoginReply>(Post("/UserAuth/Login"), std::move(body), cancel);
}

qm::Task<LoginReply> UserAuthClient::RegisterByPhoneAsync(RegisterByPhoneArgs body,
                                                          qm::CancellationToken cancel) {
  return Send<LoginReply>(Post("/UserAuth/RegisterByPhone"), std::move(body), cancel);
}

qm::Task<void> UserAuthClient::RegisterByEmailAsync(RegisterByEmailArgs body,
                                                    qm::CancellationToken cancel) {
  return Send<void>(Post("/UserAuth/RegisterByEmail"), std::move(body), cancel);
}

qm::Task<void> UserAuthClient::SendVerificationCodeAsync(SendVerificationCodeArgs body,
                                                         qm::CancellationToken cancel) {
  return Send<void>(Post("/UserAuth/SendVerificationCode"), std::move(body), cancel);
}

qm::Task<void> UserAuthClient::ValidateVerificationCodeAsync(VerifyCodeArgs body,
                                                             qm::CancellationToken cancel) {
  return Send<void>(Post("/UserAuth/ValidateVerificationCode"), std::move(body), cancel);
}

qm::Task<void> UserAuthClient::ResetPasswordByEmailAsync(ResetPasswordByEmailArgs body,
                                                         qm::CancellationToken cancel) {
  return Send<void>(Post("/UserAuth/ResetPasswordByEmail"), std::move(body), cancel);
}

qm::Task<void> UserAuthClient::ResetPasswordByPhoneAsync(ResetPasswordByPhoneArgs body,
                                                         qm::CancellationToken cancel) {
  return Send<void>(Post("/UserAuth/ResetPasswordByPhone"), std::move(body), cancel);
}

qm::Task<LoginReply> UserAuthClient::PasswordAsync(PasswordLogin body,
                                                   qm::CancellationToken cancel) {
  return Send<LoginReply>(Post("/UserAuth/Password"), std::move(body), cancel);
}

qm::Task<LoginReply> UserAuthClient::GooglePlayLoginAsync(GooglePlayLoginArgs body,
                                                          qm::CancellationToken cancel) {
  return Send<LoginReply>(Post("/UserAuth/GooglePlayLogin"), std::move(body), cancel);
}

qm::Task<LoginReply> UserAuthClient::GooglePlayAsync(GooglePlayLoginArgs body,
                                                     qm::CancellationToken cancel) {
  return Send<LoginReply>(Post("/UserAuth/GooglePlay"), std::move(body), cancel);
}

qm::Task<void> UserAuthClient::CancelDeactivationRequestAsync(CancelDeactivationRequestArgs body,
                                                              qm::CancellationToken cancel) {
  return Send<void>(Post("/UserAuth/CancelDeactivationRequest"), std::move(body), cancel);
}

qm::Task<GetFusionAuthTokenResponse> UserAuthClient::GetFusionAuthTokenAsync(
    GetFusionAuthTokenArgs body, qm::CancellationToken cancel) {
  return Send<GetFusionAuthTokenResponse>(Post("/UserAuth/GetFusionAuthToken"), std::move(body),
                                          cancel);
}

}  // namespace Quillmarsh::Services::UserAuthService
