#include "realname/policies/anti_addiction_policy_no_limit.h"

#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "sdk_foundation/util/file_util.h"

namespace Quillmarsh::RealName::AntiAddictionPolicy {

namespace {

using CanPlayOutcome = Model::CheckCanPlay::Base;

qm::Observable<CanPlayOutcome> Passes() {
  return qm::Observables::Return(CanPlayOutcome::Ok(Model::CanPlayResult{}));
}

}  // namespace

void AntiAddictionPolicy_WithoutRecords::NotAvailable(const char* operation) const {
  throw qm::NotImplementedError(PolicyName() + "." + operation);
}

std::optional<Utils::AntiAddictionCacheDataItem>
AntiAddictionPolicy_WithoutRecords::GetCacheAntiAddictionCacheDataByUid(const std::string&) {
  NotAvailable("GetCacheAntiAddictionCacheDataByUid");
}
void AntiAddictionPolicy_WithoutRecords::SetCacheAntiAddictionDataByUid(
    const std::string&, const Utils::AntiAddictionCacheDataItem&) {
  NotAvailable("SetCacheAntiAddictionDataByUid");
}
void AntiAddictionPolicy_WithoutRecords::RemoveTargetStartTimeGameTimeCache(const std::string&,
                                                                            std::int64_t) {
  NotAvailable("RemoveTargetStartTimeGameTimeCache");
}
std::uint32_t AntiAddictionPolicy_WithoutRecords::GetAge(std::int64_t) {
  NotAvailable("GetAge");
}
bool AntiAddictionPolicy_WithoutRecords::IsAdult(std::uint32_t) {
  NotAvailable("IsAdult");
}
void AntiAddictionPolicy_WithoutRecords::UpdateGameTimeCache(const std::string&, std::int64_t,
                                                             std::int64_t, bool) {
  NotAvailable("UpdateGameTimeCache");
}
void AntiAddictionPolicy_WithoutRecords::UpdateMonthPurchaseAmountCache(const std::string&, double,
                                                                        std::int64_t) {
  NotAvailable("UpdateMonthPurchaseAmountCache");
}
void AntiAddictionPolicy_WithoutRecords::HeartBeat(Client::RealNameClientBase&, const std::string&,
                                                   const std::string&) {
  NotAvailable("HeartBeat");
}
std::int64_t AntiAddictionPolicy_WithoutRecords::GetCaculatedDayGameTime(const std::string&,
                                                                         std::int64_t) {
  NotAvailable("GetCaculatedDayGameTime");
}

std::string AntiAddictionPolicy_NoLimit::AntiAddictionCachePath() const {
  return ZaraDuz::Util::FileUtil::InternalPersistentPath() + "/AntiAddiction/Cache_NoLimit";
}
qm::Observable<CanPurchaseOutcome> AntiAddictionPolicy_NoLimit::CanPurchase(
    double, Client::RealNameClientBase&) {
  return qm::Observables::Return(CanPurchaseOutcome::Ok(CanPurchaseResult{}));
}
qm::Observable<CanPlayOutcome> AntiAddictionPolicy_NoLimit::CanPlay(
    Client::RealNameClientBase&, Client::AntiAddictionClientBase&) {
  return Passes();
}
qm::Observable<CanPlayOutcome> AntiAddictionPolicy_NoLimit::CanPlayCallFromLogin(
    Client::RealNameClientBase&, Client::AntiAddictionClientBase&) {
  return Passes();
}
qm::Observable<CanPlayOutcome> AntiAddictionPolicy_NoLimit::CanPlayNoStrict(
    Client::RealNameClientBase&, Client::AntiAddictionClientBase&) {
  return Passes();
}
qm::Observable<Model::GetGameTime::Base> AntiAddictionPolicy_NoLimit::GetGameTimeObservable(
    Client::RealNameClientBase&) {
  return qm::Observables::Return(Model::GetGameTime::Base::Ok(Model::GetGameTimeResult{}));
}
qm::Observable<Model::UploadPurchasedAmount::Base>
AntiAddictionPolicy_NoLimit::UploadPurchasedAmountObservable(Client::RealNameClientBase&,
                                                             std::int64_t) {
  return qm::Observables::Return(
      Model::UploadPurchasedAmount::Base::Ok(Model::UploadPurchasedAmountResult{}));
}

std::string AntiAddictionPolicy_Channel::AntiAddictionCachePath() const {
  return ZaraDuz::Util::FileUtil::InternalPersistentPath() + "/AntiAddiction/Cache_Channel";
}
qm::Observable<CanPurchaseOutcome> AntiAddictionPolicy_Channel::CanPurchase(
    double, Client::RealNameClientBase&) {
  NotAvailable("CanPurchase");
}
qm::Observable<CanPlayOutcome> AntiAddictionPolicy_Channel::CanPlay(
    Client::RealNameClientBase&, Client::AntiAddictionClientBase&) {
  NotAvailable("CanPlay");
}
qm::Observable<CanPlayOutcome> AntiAddictionPolicy_Channel::CanPlayCallFromLogin(
    Client::RealNameClientBase&, Client::AntiAddictionClientBase&) {
  NotAvailable("CanPlayCallFromLogin");
}
qm::Observable<CanPlayOutcome> AntiAddictionPolicy_Channel::CanPlayNoStrict(
    Client::RealNameClientBase&, Client::AntiAddictionClientBase&) {
  NotAvailable("CanPlayNoStrict");
}
void AntiAddictionPolicy_Channel::UploadGameTime(Client::RealNameClientBase&) {
  NotAvailable("UploadGameTime");
}
qm::Observable<Model::GetGameTime::Base> AntiAddictionPolicy_Channel::GetGameTimeObservable(
    Client::RealNameClientBase&) {
  NotAvailable("GetGameTimeObservable");
}
void AntiAddictionPolicy_Channel::UploadLoginInfo(Client::RealNameClientBase&) {
  qm::Log::Info("[AntiAddictionPolicy_Channel] UploadLoginInfo: the channel reports logins itself");
}
qm::Observable<Model::UploadPurchasedAmount::Base>
AntiAddictionPolicy_Channel::UploadPurchasedAmountObservable(Client::RealNameClientBase&,
                                                             std::int64_t) {
  qm::Log::Info(
      "[AntiAddictionPolicy_Channel] UploadPurchasedAmount: the channel reports purchases itself");
  return qm::Observables::Return(
      Model::UploadPurchasedAmount::Base::Ok(Model::UploadPurchasedAmountResult{}));
}

}  // namespace Quillmarsh::RealName::AntiAddictionPolicy
