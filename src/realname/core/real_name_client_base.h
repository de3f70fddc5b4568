#pragma once

// What the policies see of the two clients: the identity-check client that every policy calls
// through (and whose base URL the gateway switch rewrites), the shared HTTP client, the current
// identity, and the anti-addiction client's day play time. `RealNameClient` and
// `AntiAddictionClient` build their checks on these. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/owner_scope.h"
#include "platform/http/http_client.h"
#include "realname/core/idcheck_client.h"
#include "realname/core/real_name_models.h"

namespace Quillmarsh::RealName::Client {

// Owned by a `std::shared_ptr`: flows that run later hold it weakly.
class RealNameClientBase : public std::enable_shared_from_this<RealNameClientBase> {
 public:
  virtual ~RealNameClientBase() = default;

  // Made by the constructor and owned by the client.
  std::shared_ptr<Idcheck::V1::IdcheckClient> Client;

  const std::shared_ptr<qm::http::HttpClient>& HttpClient() const { return _httpClient; }

  // The identity installed for the session under way; none once that session has ended (a
  // silent logout raises no logout event that would clear it).
  bool IsVerified() const { return GetCurrentRealNameInfo().has_value(); }
  std::optional<Model::RealNameInfo> GetCurrentRealNameInfo() const;
  // Installs `realNameInfo` for the current session (`SignedInAccount::Session`).
  void SetRunTimeRealNameInfo(Model::RealNameInfo realNameInfo);
  void ClearRunTimeRealNameInfo();

 protected:
  RealNameClientBase(std::shared_ptr<qm::http::HttpClient> httpClient, std::string baseUrl);

  std::shared_ptr<qm::http::HttpClient> _httpClient;
  std::optional<Model::RealNameInfo> _currentRealNameInfo;
  qm::OwnerTicket _realNameInfoSession;
};

class AntiAddictionClientBase : public std::enable_shared_from_this<AntiAddictionClientBase> {
 public:
  virtual ~AntiAddictionClientBase() = default;
  // Today's play time of the signed-in account in seconds, from the service's figure fetched at
  // the status check and the local records.
  virtual std::int64_t GetCaculatedDayGameTime() = 0;
};

}  // namespace Quillmarsh::RealName::Client
