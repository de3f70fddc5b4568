#pragma once

// The Vietnam rules: players under 18 may not play; play time per account and calendar day in
// UTC+7 is counted from the cached play records and the service's total, with one notice at 150
// minutes per login check and a refusal from 180 minutes. Play time and logins are reported to the
// service; purchases are never limited. Main thread; a fresh object at each status check.

#include <cstdint>
#include <optional>
#include <string>

#include "realname/core/policy_interfaces.h"

namespace Quillmarsh::RealName::AntiAddictionPolicy {

class AntiAddictionPolicy_Vietnam
    : public AntiAddictionPolicy,
      public std::enable_shared_from_this<AntiAddictionPolicy_Vietnam> {
 public:
  std::string PolicyName() const override { return "AntiAddictionPolicy_Vietnam"; }
  std::string Tag() const override { return "Vietnam"; }
  std::string AntiAddictionCachePath() const override;
  void SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                        const std::optional<std::string>& url) override;
  qm::Observable<CanPurchaseOutcome> CanPurchase(double price,
                                                 Client::RealNameClientBase&) override;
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
  void SetCacheAntiAddictionDataByUid(const std::string& uid,
                                      const Utils::AntiAddictionCacheDataItem& item) override;
  void RemoveTargetStartTimeGameTimeCache(const std::string& uid,
                                          std::int64_t targetStartTime) override;
  // Whole years at UTC+7; a birth after today gives 0.
  std::uint32_t GetAge(std::int64_t timestamp) override;
  bool IsAdult(std::uint32_t age) override { return age > 17; }
  void UpdateGameTimeCache(const std::string& uid, std::int64_t starUnixTime,
                           std::int64_t nowUnixTime, bool isEnd) override;
  void UpdateMonthPurchaseAmountCache(const std::string&, double, std::int64_t) override {}
  void HeartBeat(Client::RealNameClientBase&, const std::string&, const std::string&) override;
  // Skipped while an earlier report of the account, from this object or another, or a fetch of
  // its day total is on its way: that report's seconds are marked reported only when it succeeds,
  // so a second one sent meanwhile would report them again. Main thread.
  void UploadGameTime(Client::RealNameClientBase& realNameClient) override;
  // Whether a report of any account is on its way.
  bool IsReportingGameTime() const;
  // Asked once no report of the account is on its way; answers on the main thread.
  qm::Observable<Model::GetGameTime::Base> GetGameTimeObservable(
      Client::RealNameClientBase& realNameClient) override;
  // The service's total counts only on the UTC+7 day it was fetched; seconds reported since then
  // count again, since the service's total does not hold them (`Utils::PlayTimeReports`).
  std::int64_t GetCaculatedDayGameTime(const std::string& uid,
                                       std::int64_t gameTimeFromServer) override;
  void UploadLoginInfo(Client::RealNameClientBase& realNameClient) override;
  qm::Observable<Model::UploadPurchasedAmount::Base> UploadPurchasedAmountObservable(
      Client::RealNameClientBase&, std::int64_t) override;

  std::uint32_t GetAgeByCCCD(const std::string& cccdId);
  static std::string GetCleanOSInfo(const std::string& operatingSystem);

 private:
  Model::CheckCanPlay::Base Decide(Client::RealNameClientBase& realNameClient,
                                   Client::AntiAddictionClientBase& antiAddictionClient);
  // Seconds of `record` that fall on the UTC+7 day beginning at `midnight` between `from` and its
  // end.
  static std::int64_t TodayPart(const Utils::AntiAddictionPlaytimeRecord& record,
                                std::int64_t midnight, std::int64_t reported);

  bool _hasNoticedVn150 = false;
};

}  // namespace Quillmarsh::RealName::AntiAddictionPolicy
