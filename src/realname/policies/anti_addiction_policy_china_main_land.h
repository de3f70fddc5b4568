#pragma once

// The China mainland rules for minors. Play: adults always; minors only on Fridays, weekends,
// statutory holidays and (with `useTiaoxiu`) adjusted rest days, from 20:00 to 21:00 China time,
// behind an optional age-rating gate. Spending: by the age band's per-purchase and monthly caps,
// with the month's total from the cache or, at most once per 10 s, from the service; a failed or
// throttled query lets the purchase through. Presence: a heartbeat; play time is not measured.
// Every day, hour, month and age is taken in UTC+8 on the server clock.
//
// A fresh object at each status check; the purchase throttle lives with it. Main thread.

#include <memory>

#include "realname/core/policy_interfaces.h"

namespace Quillmarsh::RealName::AntiAddictionPolicy {

class AntiAddictionPolicy_ChinaMainLand
    : public AntiAddictionPolicy,
      public std::enable_shared_from_this<AntiAddictionPolicy_ChinaMainLand> {
 public:
  static constexpr std::chrono::seconds ThrottleDuration{10};

  std::string PolicyName() const override { return "AntiAddictionPolicy_ChinaMainLand"; }
  std::string Tag() const override { return "ChinaMainLand"; }
  std::string AntiAddictionCachePath() const override;
  void SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                        const std::optional<std::string>& url) override;
  qm::Observable<CanPurchaseOutcome> CanPurchase(
      double price, Client::RealNameClientBase& realNameClient) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlay(
      Client::RealNameClientBase& realNameClient,
      Client::AntiAddictionClientBase& antiAddictionClient) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlayCallFromLogin(
      Client::RealNameClientBase& realNameClient,
      Client::AntiAddictionClientBase& antiAddictionClient) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlayNoStrict(
      Client::RealNameClientBase& realNameClient,
      Client::AntiAddictionClientBase& antiAddictionClient) override;
  std::optional<Utils::AntiAddictionCacheDataItem> GetCacheAntiAddictionCacheDataByUid(
      const std::string& uid) override;
  // Prunes records that start in the future or more than 7 days back, then writes the entry.
  void SetCacheAntiAddictionDataByUid(const std::string& uid,
                                      const Utils::AntiAddictionCacheDataItem& item) override;
  void RemoveTargetStartTimeGameTimeCache(const std::string&, std::int64_t) override {}
  // Whole years in China time; a birth after today gives 0.
  std::uint32_t GetAge(std::int64_t timestamp) override;
  bool IsAdult(std::uint32_t age) override { return age > 17; }
  void UpdateGameTimeCache(const std::string&, std::int64_t, std::int64_t, bool) override {}
  void UpdateMonthPurchaseAmountCache(const std::string& uid, double amount,
                                      std::int64_t nowUnixTime) override;
  void HeartBeat(Client::RealNameClientBase& realNameClient, const std::string& uid,
                 const std::string& deviceid) override;
  void UploadGameTime(Client::RealNameClientBase& realNameClient) override;
  qm::Observable<Model::GetGameTime::Base> GetGameTimeObservable(
      Client::RealNameClientBase& realNameClient) override;
  std::int64_t GetCaculatedDayGameTime(const std::string&, std::int64_t server) override {
    return server;
  }
  void UploadLoginInfo(Client::RealNameClientBase& realNameClient) override;
  qm::Observable<Model::UploadPurchasedAmount::Base> UploadPurchasedAmountObservable(
      Client::RealNameClientBase& realNameClient, std::int64_t amount) override;

  // The class's own.
  qm::Observable<Model::GetNetHolidayConfig::Base> SyncNetHolidayConfig(
      Client::RealNameClientBase& realNameClient);
  qm::Observable<Model::GetPurchaseAmount::Base> GetPurchasedAmount(
      Client::RealNameClientBase& realNameClient);
  // True when a query may start now (and starts the 10 s window).
  bool CheckPurchasedAmountThrottled();

  // The play window of a minor at `now`.
  static bool IsInPlayWindow(const qm::DateTimeOffset& now);

 private:
  enum class Variant { Periodic, Login, NoStrict };
  Model::CheckCanPlay::Base Decide(const Model::RealNameInfo& info, Variant variant, bool strict);

  bool _isThrottling = false;
  qm::Subscription subscription;
};

}  // namespace Quillmarsh::RealName::AntiAddictionPolicy
