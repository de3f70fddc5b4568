#pragma once

// The identity-check service: verification and lookup of identities, and the data of the
// minors' limits (heartbeats, play time, spending, logins). Every operation is a POST under
// "/Idcheck/". Calls are sent even when the engine reports no network; a failed call is then
// reported as -100 "Network Unreachable". Status 404 is an error body only for the two identity
// lookups. The callers add their own time-outs. Threads as `ServiceClient`; one client serves
// every policy, and the gateway switch rewrites its base URL.

#include <memory>
#include <optional>
#include <string>

#include "realname/core/idcheck_records.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::Idcheck::V1 {

class IdcheckClient : public Services::Clients::ServiceClient {
 public:
  // Hold it in a `std::shared_ptr`; `httpClient` is shared and never released here.
  IdcheckClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient);

  // A null record fails with `ArgumentError` "body" and sends nothing.
  virtual qm::Task<ValidateResponse> ValidateAsync(std::optional<ValidateRequest> body,
                                                   qm::CancellationToken cancel = {});
  virtual qm::Task<GetIdentityResponse> GetIdentityAsync(qm::CancellationToken cancel = {});
  virtual qm::Task<void> NotifyUserSessionAsync(std::optional<NotifyUserSessionRequest> body,
                                                qm::CancellationToken cancel = {});
  virtual qm::Task<void> SessionHeartBeatAsync(std::optional<SessionHeartBeatRequest> body,
                                               qm::CancellationToken cancel = {});
  virtual qm::Task<GetPurchasedAmountResponse> GetPurchasedAmountAsync(
      qm::CancellationToken cancel = {});
  virtual qm::Task<void> GameTimeReportAsync(std::optional<GameTimeReportRequest> body,
                                             qm::CancellationToken cancel = {});
  virtual qm::Task<GetGameTimeResponse> GetGameTimeAsync(std::optional<GetGameTimeRequest> body,
                                                         qm::CancellationToken cancel = {});
  virtual qm::Task<ValidateVNResponse> ValidateVNAsync(std::optional<ValidateVNRequest> body,
                                                       qm::CancellationToken cancel = {});
  virtual qm::Task<GetIdentityVNResponse> GetIdentityVNAsync(qm::CancellationToken cancel = {});
  virtual qm::Task<void> LoginHistoryVNAsync(std::optional<LoginHistoryVNRequest> body,
                                             qm::CancellationToken cancel = {});
  virtual qm::Task<void> ChangePurchasedAmountAsync(
      std::optional<ChangePurchasedAmountRequest> body, qm::CancellationToken cancel = {});
};

}  // namespace Quillmarsh::Idcheck::V1
