/*
 * Gives two policies a common base that takes over the record, age, heartbeat and day-total
 * operations, so each derived class adds just its names, its cache path and the purchase, can-play
 * and upload operations. Callers work through the `AntiAddictionPolicy` interface, so either class
 * can stand where a policy with real rules would. Overrides with an empty body accept the call and
 * drop it, which spares the caller a check of the installed policy.
 */
#pragma once

// Two anti-addiction policies without rules of their own. `AntiAddictionPolicy_NoLimit` lets
// every purchase and every can-play check pass; it is installed when anti-addiction is off.
// `AntiAddictionPolicy_Channel` stands for a login channel that enforces its own limits: most of
// its operations are not available and throw `NotImplementedError` at once. Neither reads or
// writes a file. Main thread.

#include "realname/core/policy_interfaces.h"

namespace Quillmarsh::RealName::AntiAddictionPolicy {

// The operations that neither policy has.
class AntiAddictionPolicy_WithoutRecords : public AntiAddictionPolicy {
 public:
  // Empty rather than refused, so the gateway can be switched whichever of the two policies is
  // installed; the client and the url are left untouched.
  void SwitchGatewayUrl(Client::RealNameClientBase&, const std::optional<std::string>&) override {}
  std::optional<Utils::AntiAddictionCacheDataItem> GetCacheAntiAddictionCacheDataByUid(
      const std::string& uid) override;
  void SetCacheAntiAddictionDataByUid(const std::string& uid,
                                      const Utils::AntiAddictionCacheDataItem& item) override;
  void RemoveTargetStartTimeGameTimeCache(const std::string& uid,
                                          std::int64_t targetStartTime) override;
  std::uint32_t GetAge(std::int64_t timestamp) override;
  bool IsAdult(std::uint32_t age) override;
  void UpdateGameTimeCache(const std::string& uid, std::int64_t starUnixTime,
                           std::int64_t nowUnixTime, bool isEnd) override;
  void UpdateMonthPurchaseAmountCache(const std::string& uid, double amount,
                                      std::int64_t nowUnixTime) override;
  void HeartBeat(Client::RealNameClientBase& realNameClient, const std::string& uid,
                 const std::string& deviceid) override;
  std::int64_t GetCaculatedDayGameTime(const std::string& uid,
                                       std::int64_t gameTimeFromServer) override;

 protected:
  // The attribute lets an override that returns a value, such as `GetAge`, end in this call
  // without a return statement. The body must therefore leave by an exception: coming back from a
  // `[[noreturn]]` function is undefined behaviour.
  [[noreturn]] void NotAvailable(const char* operation) const;
};

class AntiAddictionPolicy_NoLimit : public AntiAddictionPolicy_WithoutRecords {
 public:
  std::string PolicyName() const override { return "AntiAddictionPolicy_NoLimit"; }
  std::string Tag() const override { return "NoLimit"; }
  std::string AntiAddictionCachePath() const override;
  qm::Observable<CanPurchaseOutcome> CanPurchase(double price,
                                                 Client::RealNameClientBase&) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlay(Client::RealNameClientBase&,
                                                    Client::AntiAddictionClientBase&) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlayCallFromLogin(
      Client::RealNameClientBase&, Client::AntiAddictionClientBase&) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlayNoStrict(
      Client::RealNameClientBase&, Client::AntiAddictionClientBase&) override;
  // Drops the report, so code that uploads play time on a timer or at logout needs no special case
  // for this policy.
  void UploadGameTime(Client::RealNameClientBase&) override {}
  qm::Observable<Model::GetGameTime::Base> GetGameTimeObservable(
      Client::RealNameClientBase&) override;
  void UploadLoginInfo(Client::RealNameClientBase&) override {}
  // The amount is an integer while `CanPurchase` takes a floating-point price. Passing a price
  // here converts it silently and cuts the fraction: 9.99 arrives as 9.
  qm::Observable<Model::UploadPurchasedAmount::Base> UploadPurchasedAmountObservable(
      Client::RealNameClientBase&, std::int64_t amount) override;
};

class AntiAddictionPolicy_Channel : public AntiAddictionPolicy_WithoutRecords {
 public:
  std::string PolicyName() const override { return "AntiAddictionPolicy_Channel"; }
  std::string Tag() const override { return "Channel"; }
  std::string AntiAddictionCachePath() const override;
  // An exception thrown by the call itself comes before there is an observable to subscribe to, so
  // an error handler on the subscription does not see it; the caller has to guard the call.
  qm::Observable<CanPurchaseOutcome> CanPurchase(double price,
                                                 Client::RealNameClientBase&) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlay(Client::RealNameClientBase&,
                                                    Client::AntiAddictionClientBase&) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlayCallFromLogin(
      Client::RealNameClientBase&, Client::AntiAddictionClientBase&) override;
  qm::Observable<Model::CheckCanPlay::Base> CanPlayNoStrict(
      Client::RealNameClientBase&, Client::AntiAddictionClientBase&) override;
  // Not an empty body as in the class above, so the two policies are not interchangeable for
  // uploads. With no return value, an exception is the one way this call can tell its caller that
  // it failed.
  void UploadGameTime(Client::RealNameClientBase&) override;
  qm::Observable<Model::GetGameTime::Base> GetGameTimeObservable(
      Client::RealNameClientBase&) override;
  void UploadLoginInfo(Client::RealNameClientBase&) override;
  qm::Observable<Model::UploadPurchasedAmount::Base> UploadPurchasedAmountObservable(
      Client::RealNameClientBase&, std::int64_t amount) override;
};

}  // namespace Quillmarsh::RealName::AntiAddictionPolicy
