#pragma once

// The game module's entry to real-name verification. After every login the game module calls
// `CheckStatus`; the client then makes sure that a verified identity of the signed-in account is
// held: from the cache, from the identity-check service, or, when the service has none on record,
// through the verification form. Network failures of the lookup lead to a retry pop-up without
// end. The identity held (the current identity) is what the anti-addiction rules read; a
// successful logout drops it.
//
// Make it with `Create` and keep the `shared_ptr`. Main thread; results are emitted there.

#include <memory>
#include <optional>
#include <string>

#include "platform/async/observable.h"
#include "platform/http/http_client.h"
#include "platform/time/date_time.h"
#include "realname/core/policy_interfaces.h"
#include "realname/core/real_name_client_base.h"

namespace Quillmarsh::RealName::Adapter {
class LoginAdapter;
}

namespace Quillmarsh::RealName::Client {

class RealNameClient : public RealNameClientBase {
 public:
  // Makes the identity-check client on `baseUrl` and the login adapter, which subscribes at once.
  static std::shared_ptr<RealNameClient> Create(std::shared_ptr<qm::http::HttpClient> httpClient,
                                                std::string baseUrl);
  ~RealNameClient() override;

  // The check after login. `serverTime` is only logged. A login type without a configuration row
  // throws here.
  qm::Observable<Model::CheckRealNameStatus::Base> CheckStatus(
      const qm::DateTimeOffset& serverTime);
  qm::Observable<Model::GetRealNameInfoResult::Base> GetRealNameInfo(bool isForceFresh = false);
  // Verifies without a form; does not change the current identity.
  qm::Observable<Model::SetRealName::Base> SetRealNameInfo(const std::optional<std::string>& name,
                                                           const std::optional<std::string>& idCard,
                                                           const std::optional<std::string>& type);
  qm::Observable<Model::SetRealName::Base> StartSetRealNameObservable();

  // Through the installed source policy; without one the read gives none and the write does
  // nothing.
  void SetCacheRealNameInfo(const Model::RealNameInfo& realNameInfo);
  std::optional<Model::RealNameInfo> GetCachedRealNameInfo(const std::string& uid);

  void SetRealNameInfoSourcePolicy(
      std::shared_ptr<RealNameInfoSourcePolicy::RealNameInfoSourcePolicy> policy, bool isForce,
      const std::optional<std::string>& url);
  void SetRealNameVerificationPolicy(
      std::shared_ptr<RealNameVerificationPolicy::RealNameVerificationPolicy> policy, bool isForce,
      const std::optional<std::string>& url);

  // The server path of the check, with the retry pop-up.
  qm::Observable<Model::CheckRealNameStatus::Base> AttemptRealNameCheckWithRetry();
  // Opens the one-button pop-up; emits once when its button is pressed. Unsubscribing leaves it.
  qm::Observable<qm::Unit> ShowRetryDialogAsObservable(const Model::GetRealNameInfoError& error);

  std::shared_ptr<RealNameInfoSourcePolicy::RealNameInfoSourcePolicy> RealNameInfoSourcePolicy;
  std::shared_ptr<RealNameVerificationPolicy::RealNameVerificationPolicy>
      RealNameVerificationPolicy;
  std::shared_ptr<Adapter::LoginAdapter> LoginAdapter;

  // Use `Create`.
  RealNameClient(std::shared_ptr<qm::http::HttpClient> httpClient, std::string baseUrl);

 private:
  std::shared_ptr<RealNameClient> Self();
  // Makes the identity current and caches it; a failed write is logged and the check goes on.
  void Adopt(const Model::RealNameInfo& info);
};

}  // namespace Quillmarsh::RealName::Client
