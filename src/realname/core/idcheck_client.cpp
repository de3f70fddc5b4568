/*
 * Maps each operation of the identity-check service to one `Send` with a path, an optional request
 * record and the caller's cancellation token. The path goes through `Post`, or through `Lookup`
 * for the two calls whose 404 has a meaning. What holds for all operations sits in the options
 * given to the base class, so a change there reaches every call.
 */
#include "realname/core/idcheck_client.h"

namespace Quillmarsh::Idcheck::V1 {

namespace {

namespace Clients = Services::Clients;

Clients::ClientOptions IdcheckOptions() {
  Clients::ClientOptions options;
  options.whenOffline = Clients::Offline::Try;
  options.wrap = Clients::WrapScope::SendAndBody;
  // Concerns the operations that take a record. The lookups and `GetPurchasedAmountAsync` call
  // `Send` without one and are not affected.
  options.rejectNullRecord = true;
  options.acceptOnVoidOperations = true;
  // These texts are shared by all operations; the 404 text is added only to the lookups.
  options.badRequestMessage = "参数错误";
  options.unauthorizedMessage = "Unauthorized";
  options.serverErrorMessage = "服务器内部错误";
  return options;
}

// Sets nothing but the path; the rest of the operation keeps its defaults.
Clients::Operation Post(std::string path) {
  Clients::Operation operation;
  operation.path = std::move(path);
  return operation;
}

// The two lookups read a 404 as an error body.
Clients::Operation Lookup(std::string path) {
  auto operation = Post(std::move(path));
  // Added to the single operation and not to the shared options, so a 404 from another path, such
  // as "/Idcheck/GetGameTime", is not taken for a missing identity. The text covers both an
  // unknown user and one without an ID number.
  operation.errorBodies.push_back({404, "用户不存在或用户身份证号为空"});
  return operation;
}

}  // namespace

IdcheckClient::IdcheckClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient)
    : ServiceClient(std::move(baseUrl), std::move(httpClient), IdcheckOptions()) {}

qm::Task<ValidateResponse> IdcheckClient::ValidateAsync(std::optional<ValidateRequest> body,
                                                        qm::CancellationToken cancel) {
  // A finished task means only that an answer came; whether the identity passed is in the answer's
  // `Status`, which may be `REJECT` or `PENDING`.
  return Send<ValidateResponse>(Post("/Idcheck/Validate"), std::move(body), cancel);
}

qm::Task<GetIdentityResponse> IdcheckClient::GetIdentityAsync(qm::CancellationToken cancel) {
  // "No identity" can arrive in two ways: as a 404 error, or as a success whose `User` is empty.
  return Send<GetIdentityResponse>(Lookup("/Idcheck/GetIdentity"), cancel);
}

qm::Task<void> IdcheckClient::NotifyUserSessionAsync(std::optional<NotifyUserSessionRequest> body,
                                                     qm::CancellationToken cancel) {
  return Send<void>(Post("/Idcheck/NotifyUserSession"), std::move(body), cancel);
}

qm::Task<void> IdcheckClient::SessionHeartBeatAsync(std::optional<SessionHeartBeatRequest> body,
                                                    qm::CancellationToken cancel) {
  return Send<void>(Post("/Idcheck/SessionHeartBeat"), std::move(body), cancel);
}

qm::Task<GetPurchasedAmountResponse> IdcheckClient::GetPurchasedAmountAsync(
    qm::CancellationToken cancel) {
  return Send<GetPurchasedAmountResponse>(Post("/Idcheck/GetPurchasedAmount"), cancel);
}

qm::Task<void> IdcheckClient::GameTimeReportAsync(std::optional<GameTimeReportRequest> body,
                                                  qm::CancellationToken cancel) {
  return Send<void>(Post("/Idcheck/GameTimeReport"), std::move(body), cancel);
}

qm::Task<GetGameTimeResponse> IdcheckClient::GetGameTimeAsync(
    std::optional<GetGameTimeRequest> body, qm::CancellationToken cancel) {
  return Send<GetGameTimeResponse>(Post("/Idcheck/GetGameTime"), std::move(body), cancel);
}

qm::Task<ValidateVNResponse> IdcheckClient::ValidateVNAsync(std::optional<ValidateVNRequest> body,
                                                            qm::CancellationToken cancel) {
  return Send<ValidateVNResponse>(Post("/Idcheck/ValidateVN"), std::move(body), cancel);
}

qm::Task<GetIdentityVNResponse> IdcheckClient::GetIdentityVNAsync(qm::CancellationToken cancel) {
  return Send<GetIdentityVNResponse>(Lookup("/Idcheck/GetIdentityVN"), cancel);
}

qm::Task<void> IdcheckClient::LoginHistoryVNAsync(std::optional<LoginHistoryVNRequest> body,
                                                  qm::CancellationToken cancel) {
  return Send<void>(Post("/Idcheck/LoginHistoryVN"), std::move(body), cancel);
}

qm::Task<void> IdcheckClient::ChangePurchasedAmountAsync(
    std::optional<ChangePurchasedAmountRequest> body, qm::CancellationToken cancel) {
  // The reply carries no new total; a caller that needs it has to ask `GetPurchasedAmountAsync`.
  return Send<void>(Post("/Idcheck/ChangePurchasedAmount"), std::move(body), cancel);
}

}  // namespace Quillmarsh::Idcheck::V1
