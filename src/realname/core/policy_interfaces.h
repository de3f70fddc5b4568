#pragma once

// The three policy interfaces behind the real-name client and the anti-addiction client: where a
// verified identity comes from (and where it is cached), how a new one is collected and verified,
// and the minors' rules. The configuration manager picks an implementation per login type; the
// clients make a fresh policy at each check and keep it until the next one.
//
// Every asynchronous operation returns an observable that emits exactly one result and completes
// (the form flows excepted: they emit their outcome and do not complete); ordinary failures are
// error records, never observable errors. Main thread, unless an operation says otherwise.
// Policies are owned by `shared_ptr`, since continuations may outlive a replaced one. They see
// the clients through `RealNameClientBase` and `AntiAddictionClientBase`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "payments/real_name_state_manager.h"
#include "platform/async/observable.h"
#include "realname/core/real_name_cache_data.h"
#include "realname/core/real_name_client_base.h"
#include "realname/core/real_name_models.h"

namespace Quillmarsh::RealName::RealNameInfoSourcePolicy {

class RealNameInfoSourcePolicy {
 public:
  virtual ~RealNameInfoSourcePolicy() = default;

  // The type's name, for logs.
  virtual std::string PolicyName() const = 0;
  virtual std::string Tag() const = 0;
  virtual std::string RealNameCachePath() const = 0;
  // Points the client's identity-check client at this policy's gateway; a non-empty `url` wins.
  virtual void SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                                const std::optional<std::string>& url) = 0;
  // Fetches the identity without reading the cache; 404 means none is on record.
  virtual qm::Observable<Model::GetRealNameInfoResult::Base> GetRealNameInfo(
      Client::RealNameClientBase& realnameClient) = 0;
  virtual void SetCacheRealNameInfo(const Model::RealNameInfo& realNameInfo) = 0;
  // None when absent, or older than the cache lifetime unless `useExpired`.
  virtual std::optional<Model::RealNameInfo> GetCachedRealNameInfo(const std::string& uid,
                                                                   bool useExpired) = 0;
};

}  // namespace Quillmarsh::RealName::RealNameInfoSourcePolicy

namespace Quillmarsh::RealName::RealNameVerificationPolicy {

class RealNameVerificationPolicy {
 public:
  virtual ~RealNameVerificationPolicy() = default;

  virtual std::string PolicyName() const = 0;
  virtual qm::Observable<Model::SetRealName::Base> VerifyRealNameInfo(
      Client::RealNameClientBase& client, const std::optional<std::string>& name,
      const std::optional<std::string>& idcard, const std::optional<std::string>& type,
      const std::optional<std::string>& extra) = 0;
  // Opens the form; emits the verified identity, a skip, or the form's choice (1002, 1003).
  virtual qm::Observable<Model::SetRealName::Base> StartSetRealNameViewObservable(
      Client::RealNameClientBase& client) = 0;
  // The local check of the form's entries; failures carry 1001.
  virtual qm::Observable<Model::PreCheckRealNameInfo::Base> PreCheck(
      const Model::LaunchSetRealNameViewResult& launchResult) = 0;
  virtual std::optional<std::string> HandleExtra(const std::optional<std::string>& extra) = 0;
  virtual void SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                                const std::optional<std::string>& url) = 0;
};

}  // namespace Quillmarsh::RealName::RealNameVerificationPolicy

namespace Quillmarsh::RealName::AntiAddictionPolicy {

class AntiAddictionPolicy {
 public:
  virtual ~AntiAddictionPolicy() = default;

  virtual std::string PolicyName() const = 0;
  virtual std::string Tag() const = 0;
  virtual std::string AntiAddictionCachePath() const = 0;
  virtual void SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                                const std::optional<std::string>& url) = 0;
  // `price` in fen.
  virtual qm::Observable<CanPurchaseOutcome> CanPurchase(
      double price, Client::RealNameClientBase& realNameClient) = 0;
  virtual qm::Observable<Model::CheckCanPlay::Base> CanPlay(
      Client::RealNameClientBase& realNameClient,
      Client::AntiAddictionClientBase& antiAddictionClient) = 0;
  virtual qm::Observable<Model::CheckCanPlay::Base> CanPlayCallFromLogin(
      Client::RealNameClientBase& realNameClient,
      Client::AntiAddictionClientBase& antiAddictionClient) = 0;
  virtual qm::Observable<Model::CheckCanPlay::Base> CanPlayNoStrict(
      Client::RealNameClientBase& realNameClient,
      Client::AntiAddictionClientBase& antiAddictionClient) = 0;
  virtual std::optional<Utils::AntiAddictionCacheDataItem> GetCacheAntiAddictionCacheDataByUid(
      const std::string& uid) = 0;
  virtual void SetCacheAntiAddictionDataByUid(
      const std::string& uid, const Utils::AntiAddictionCacheDataItem& cacheDataItem) = 0;
  virtual void RemoveTargetStartTimeGameTimeCache(const std::string& uid,
                                                  std::int64_t targetStartTime) = 0;
  virtual std::uint32_t GetAge(std::int64_t timestamp) = 0;
  virtual bool IsAdult(std::uint32_t age) = 0;
  virtual void UpdateGameTimeCache(const std::string& uid, std::int64_t starUnixTime,
                                   std::int64_t nowUnixTime, bool isEnd) = 0;
  virtual void UpdateMonthPurchaseAmountCache(const std::string& uid, double amount,
                                              std::int64_t nowUnixTime) = 0;
  virtual void HeartBeat(Client::RealNameClientBase& realNameClient, const std::string& uid,
                         const std::string& deviceid) = 0;
  virtual void UploadGameTime(Client::RealNameClientBase& realNameClient) = 0;
  virtual qm::Observable<Model::GetGameTime::Base> GetGameTimeObservable(
      Client::RealNameClientBase& realNameClient) = 0;
  virtual std::int64_t GetCaculatedDayGameTime(const std::string& uid,
                                               std::int64_t gameTimeFromServer) = 0;
  virtual void UploadLoginInfo(Client::RealNameClientBase& realNameClient) = 0;
  virtual qm::Observable<Model::UploadPurchasedAmount::Base> UploadPurchasedAmountObservable(
      Client::RealNameClientBase& realNameClient, std::int64_t amount) = 0;
};

}  // namespace Quillmarsh::RealName::AntiAddictionPolicy
