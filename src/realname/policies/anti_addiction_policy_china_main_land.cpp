/*
 * Decides when a minor in mainland China may play and what they may pay. Play checks take the
 * verified identity, work out the age at the server clock's time and pass it to `Decide`, which
 * tests the CADPA age, adulthood and the evening window in that order. The login check first gives
 * the holiday calendar a short time to refresh. Purchase checks go from the age band to the single
 * cap, then to the month's total, first as cached and then as the server reports it. Prices are in
 * fen, caps and totals in yuan, and they are compared as exact decimals.
 */
#include "realname/policies/anti_addiction_policy_china_main_land.h"

#include <chrono>
#include <cmath>

#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/text/decimal.h"
#include "platform/text/format.h"
#include "platform/text/numbers.h"
#include "realname/core/idcheck_gateway.h"
#include "realname/core/observable_result.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_ui.h"
#include "realname/core/real_name_utils.h"
#include "realname/core/server_time_poller.h"
#include "realname/policies/net_holiday_configuration_wrapper.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "sdk_foundation/util/file_util.h"

namespace Quillmarsh::RealName::AntiAddictionPolicy {

namespace {

using Config::RealNameConfigManager;
using Model::RealNameErrorCode;
using Model::RealNameFailure;
using CanPlayOutcome = Model::CheckCanPlay::Base;
using Services::Core::Errors::ApiException;
using Services::Core::Errors::ErrorResponse;

const char* const kTag = "[AntiAddictionPolicy_ChinaMainLand] ";

// `Decide` puts the configured CADPA age into both placeholders.
constexpr const char* kCadpaText =
    "本游戏暂不支持实名认证为{0}周岁以下的用户登录游玩。{1}周岁及以上的未成年人用户，只能在周五、"
    "周六、周日和法定节假日的20时至21时进行游戏，其他时间不可进行游戏。";
constexpr const char* kWindowText =
    "亲爱的玩家，您当前登录账号的实名信息为未成年人，根据国家新闻出版署《关于防止未成年人沉迷网络游"
    "戏工作的通知》与《关于进一步严格管理 "
    "切实防止未成年人沉迷网络游戏的通知》要求，目前已对您进行登录限制。未成年人只能在周五、周六、"
    "周日和法定节假日的20时至21时进行游戏，其他时间不可进行游戏。";
// Here and in the next text, {0} is the end of the first payment band, 8 with the built-in table.
constexpr const char* kNotEnoughText =
    "根据国家新闻出版署《关于防止未成年人沉迷网络游戏工作的通知》与《关于进一步严格管理 "
    "切实防止未成年人沉迷网络游戏的通知》要求，未满{0}周岁的用户不能充值。";
constexpr const char* kNotFoundText =
    "根据国家新闻出版署《关于防止未成年人沉迷网络游戏工作的通知》与《关于进一步严格管理 "
    "切实防止未成年人沉迷网络游戏的通知》，未满{0}周岁的用户不能充值。请合理安排，适度消费。";
// `CapText` fills it: for the band from 8 to 16, {0} to {3} become 8, 16, 50 and 200. The {2} is
// split over two adjacent literals, which the compiler joins.
constexpr const char* kCapText =
    "根据国家新闻出版署《关于防止未成年人沉迷网络游戏工作的通知》与《关于进一步严格管理 "
    "切实防止未成年人沉迷网络游戏的通知》要求，{0}周岁以上未满{1}周岁的用户，单次充值金额不得超过{"
    "2}"
    "元人民币，每月充值金额累计不得超过{3}元人民币。请合理安排，适度消费。";

// The rules read the server clock, not the device's, so that changing the device's time while
// server times arrive does not open the window.
qm::DateTimeOffset Now() {
  return Utils::ServerTimePoller::Instance().GetCurrentTime();
}

Model::CanPlayError Refusal(RealNameErrorCode code, const char* raw, std::string text,
                            bool setFlags, bool strict) {
  Model::CanPlayError error;
  error.StatusCode = Model::Code(code);
  error.RawMessage = raw;
  error.LocalizationMessage = std::move(text);
  // Without `setFlags` the record keeps its defaults: a blocking dialog and the poller on. With
  // it, strict mode gives those same values, and otherwise the refusal becomes a notice without a
  // poller.
  if (setFlags) {
    error.NeedAntiAddictionPoller = strict;
    error.JustNotice = !strict;
  }
  return error;
}

CanPurchaseOutcome PurchaseRefusal(RealNameErrorCode code, const char* raw, std::string text) {
  return CanPurchaseOutcome::Err({Model::Code(code), raw, std::move(text)});
}

// The caps are 32-bit floats: their own shortest digits, so 49.9 reads "49.9", not the digits of
// the double it widens to.
std::string Number(float value) {
  return qm::text::FormatFloat(value);
}

std::string CapText(const char* term, const Config::PaymentLimit_China_2024& band) {
  const auto pattern = RealNameFailure::Localize(term, kCapText);
  return qm::text::Format(pattern, std::to_string(band.AgeStart), std::to_string(band.AgeEnd),
                          Number(band.OnceLimit), Number(band.MonthlyLimit));
}

// Amounts in fen as exact decimals, from their own shortest digits; none for one that is not a
// number or is beyond a decimal's range.
std::optional<qm::Decimal> Exact(const std::string& digits, int fenPerUnit) {
  try {
    const auto value = qm::Decimal::Parse(digits);
    if (!value) return std::nullopt;
    // Inside the try because the multiplication can overflow even when the parsed number fitted.
    return *value * fenPerUnit;
  } catch (const qm::DecimalOverflowError&) {
    return std::nullopt;
  }
}

// A cap is a 32-bit float in yuan, and it is the decimal that it is written as: 99.99 is 9999 fen
// (not the 9998.99979 of the double that it widens to) and 1000.005 is 100000.5 fen, which a price
// of 100001 fen goes beyond.
std::optional<qm::Decimal> CapFen(float yuan) {
  return Exact(qm::text::FormatFloat(yuan), 100);
}

// The service sends the month's total as a 32-bit float (150.1 arrives as 150.100006...) of whole
// fen, so it is taken to the nearest fen.
std::optional<qm::Decimal> TotalFen(double yuan) {
  // For that 150.100006 the product is about 15010.0006, which rounds to 15010 fen; compared
  // unrounded, a purchase that exactly fills the cap would be refused.
  return Exact(qm::text::FormatDouble(std::round(yuan * 100)), 1);
}

// `price` (fen) on top of `totalFen` goes beyond the cap. A price or total that is not a number
// (NaN, infinite) is within no cap; a cap beyond a decimal's range holds back nothing.
bool Exceeds(double price, std::optional<qm::Decimal> totalFen, float cap) {
  const auto priceFen = Exact(qm::text::FormatDouble(price), 1);
  // Tested before the cap, so a price that is not a number is refused even where the cap itself
  // cannot be expressed.
  if (!priceFen || !totalFen) return true;
  const auto capFen = CapFen(cap);
  if (!capFen) return false;
  try {
    // A sum equal to the cap passes: with a cap of 50 yuan, 5000 fen is allowed and 5001 is not.
    return *priceFen + *totalFen > *capFen;
  } catch (const qm::DecimalOverflowError&) {
    // A sum too large for a decimal counts as beyond the cap.
    return true;
  }
}

bool ExceedsOnce(double price, float onceLimit) {
  // The single cap looks at this price alone, so the total is zero.
  return Exceeds(price, qm::Decimal(0), onceLimit);
}

bool ExceedsMonth(double price, double totalYuan, float monthlyLimit) {
  // With 150.1 yuan spent and a cap of 200, a price of 4990 fen makes exactly 20000 and passes,
  // while 4991 is refused.
  return Exceeds(price, TotalFen(totalYuan), monthlyLimit);
}

// What is left of the monthly cap after the month's total, in yuan.
double Remaining(float monthlyLimit, double totalYuan) {
  const auto cap = CapFen(monthlyLimit);
  const auto total = TotalFen(totalYuan);
  // When either side has no exact form, plain doubles give the answer.
  if (!cap || !total) return static_cast<double>(monthlyLimit) - totalYuan;
  // A cap of 200 and a total of 150.1 give (20000 - 15010) / 100 = 49.9.
  return (*cap - *total).ToDouble() / 100;
}

bool SameChinaMonth(std::int64_t unixSeconds, const qm::DateTimeOffset& now) {
  // A stored time that no date-time can hold belongs to no month, so the cached total beside it is
  // not used.
  if (!qm::DateTimeOffset::TryFromUnixSeconds(unixSeconds)) return false;
  const auto offset = RealNameConfigManager::chinaOffset();
  const auto a = Utils::RealNameUtils::DateAt(unixSeconds, offset);
  const auto b = Utils::RealNameUtils::DateAt(now.ToUnixSeconds(), offset);
  // Months turn at midnight in China: 31 August 16:00 UTC already belongs to September. The year
  // is compared too, or a total from the same month a year ago would count.
  return a.year == b.year && a.month == b.month;
}

// Takes the client and the request by value, because the coroutine runs on after `HeartBeat` has
// returned. A service error is logged here; any other exception leaves the task and is left to
// `Detach`.
qm::Task<void> SendHeartBeat(std::shared_ptr<Idcheck::V1::IdcheckClient> client,
                             Idcheck::V1::SessionHeartBeatRequest request) {
  try {
    co_await client->SessionHeartBeatAsync(std::move(request)).ResumeAnywhere();
    qm::Log::Info(std::string(kTag) + "HeartBeat Success");
  } catch (const ApiException<ErrorResponse>&) {
    const auto error = std::current_exception();
    const auto mapped = RealNameFailure::Map(error, Model::FailureTerms::GetRealNameInfo());
    qm::Log::Error(std::string(kTag) +
                   "HeartBeat Fail, status:" + std::to_string(mapped.StatusCode) +
                   " reason:" + RealNameFailure::LogReason(error));
  }
}

}  // namespace

std::string AntiAddictionPolicy_ChinaMainLand::AntiAddictionCachePath() const {
  return ZaraDuz::Util::FileUtil::InternalPersistentPath() + "/AntiAddiction/Cache_ChinaMainLand";
}

void AntiAddictionPolicy_ChinaMainLand::SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                                                         const std::optional<std::string>& url) {
  Utils::IdcheckGateway::Switch(*realNameClient.Client, Utils::IdcheckRegion::China, url);
}

std::uint32_t AntiAddictionPolicy_ChinaMainLand::GetAge(std::int64_t timestamp) {
  // An impossible birth time gives age 0, the restrictive side: no adult rights and the lowest
  // payment band. `WholeYears` does the same for a birth after now.
  if (!qm::DateTimeOffset::TryFromUnixSeconds(timestamp)) return 0;
  // Dates by count, not by date-time: a birth in the last hours of year 9999 has no China time.
  return Utils::RealNameUtils::WholeYears(timestamp, Now().ToUnixSeconds(),
                                          RealNameConfigManager::chinaOffset());
}

bool AntiAddictionPolicy_ChinaMainLand::IsInPlayWindow(const qm::DateTimeOffset& now) {
  // The day must qualify first, then the hour. Holidays come from the built-in table, while
  // working days and shifted rest days are the lists that the calendar sync merges in.
  const auto& config = RealNameConfigManager::Instance();
  const bool isHoliday = RealNameConfigManager::ContainsChinaDate(config.Holidays, now);
  const bool isWeekend = Utils::RealNameUtils::IsWeekendInChina(now);
  bool dayAllowed = false;
  if (config.UseTiaoXiu()) {
    const bool isWorkDay = RealNameConfigManager::ContainsChinaDate(config.WorkDays, now);
    const bool isTiaoXiu = RealNameConfigManager::ContainsChinaDate(config.TiaoXiuDays, now);
    // A working day cancels only the weekend: a Sunday listed as one is closed, but a statutory
    // holiday or shifted rest day stays open even if it is also listed as working.
    dayAllowed = isHoliday || isTiaoXiu || (isWeekend && !isWorkDay);
  } else {
    dayAllowed = isHoliday || isWeekend;
  }
  // Open from 20:00 up to but not including 21:00 in China, which is 12:00 to 13:00 UTC.
  return dayAllowed && Utils::RealNameUtils::IsInTimeRangeChinaLocal(now, 20, 21);
}

CanPlayOutcome AntiAddictionPolicy_ChinaMainLand::Decide(const Model::RealNameInfo& info,
                                                         Variant variant, bool strict) {
  const auto& config = RealNameConfigManager::Instance();
  // The variant changes no verdict, only the flags of a refusal: a periodic check keeps the
  // blocking defaults, while login and no-strict checks follow the strict setting.
  const bool setFlags = variant != Variant::Periodic;
  const auto age = GetAge(info.BirthDateUnixTime);
  // Comes before the adult test, so the configured age applies whatever its value, and before the
  // window, so a player below it is refused at any hour.
  if (config.IsCadpaLimit() && age < config.GetAgeOfCadpa()) {
    const auto limit = std::to_string(config.GetAgeOfCadpa());
    return CanPlayOutcome::Err(
        Refusal(RealNameErrorCode::CadpaAgeLimit, "Can not play under CADPA age limit",
                RealNameFailure::Localize("antiaddiction/can_not_play_under_cadpa_age_limit",
                                          qm::text::Format(kCadpaText, limit, limit)),
                setFlags, strict));
  }
  // The default result opens no dialog and starts no poller.
  if (IsAdult(age)) return CanPlayOutcome::Ok(Model::CanPlayResult{});
  if (IsInPlayWindow(Now())) {
    Model::CanPlayResult result;
    // The window closes at 21:00, so a minor let in now has to be checked again while playing.
    result.NeedAntiAddictionPoller = true;
    return CanPlayOutcome::Ok(result);
  }
  return CanPlayOutcome::Err(
      Refusal(RealNameErrorCode::CanPlayNotInAllowedTime, "Can not play in allowed time",
              RealNameFailure::Localize("antiaddiction/can_not_play_in_allowed_time", kWindowText),
              setFlags, strict));
}

namespace {

CanPlayOutcome NotVerified(bool strict) {
  return CanPlayOutcome::Err(RealNameFailure::NotVerifiedToPlay(strict));
}

}  // namespace

qm::Observable<CanPlayOutcome> AntiAddictionPolicy_ChinaMainLand::CanPlay(
    Client::RealNameClientBase& realNameClient, Client::AntiAddictionClientBase&) {
  const bool strict = RealNameConfigManager::Instance().IsStrictAntiAddictionEnabled();
  const auto info = realNameClient.GetCurrentRealNameInfo();
  // Without a verified identity there is no age to judge, so the refusal asks neither the calendar
  // nor the clock.
  if (!info) return qm::Observables::Return(NotVerified(strict));
  // Answers at once with the calendar lists already in memory; this check downloads nothing.
  return qm::Observables::Return(Decide(*info, Variant::Periodic, strict));
}

qm::Observable<CanPlayOutcome> AntiAddictionPolicy_ChinaMainLand::CanPlayNoStrict(
    Client::RealNameClientBase& realNameClient, Client::AntiAddictionClientBase&) {
  const bool strict = RealNameConfigManager::Instance().IsStrictAntiAddictionEnabled();
  const auto info = realNameClient.GetCurrentRealNameInfo();
  if (!info) return qm::Observables::Return(NotVerified(strict));
  // The same decision as `CanPlay`, but with strict mode off a refusal is only a notice and does
  // not start the poller.
  return qm::Observables::Return(Decide(*info, Variant::NoStrict, strict));
}

qm::Observable<CanPlayOutcome> AntiAddictionPolicy_ChinaMainLand::CanPlayCallFromLogin(
    Client::RealNameClientBase& realNameClient, Client::AntiAddictionClientBase&) {
  const auto& config = RealNameConfigManager::Instance();
  const bool strict = config.IsStrictAntiAddictionEnabled();
  const auto info = realNameClient.GetCurrentRealNameInfo();
  if (!info) return qm::Observables::Return(NotVerified(strict));
  const auto age = GetAge(info->BirthDateUnixTime);
  const bool gated = config.IsCadpaLimit() && age < config.GetAgeOfCadpa();
  // For these players the calendar cannot change the answer, so they do not wait for it. Only
  // minors at or above the CADPA age, or all minors when that limit is off, go on to the sync.
  if (gated || IsAdult(age)) {
    return qm::Observables::Return(Decide(*info, Variant::Login, strict));
  }
  // Keeps the policy alive until the calendar answers or the wait ends.
  auto self = shared_from_this();
  // Waits three seconds at most. A failure or time-out is turned into an ordinary error result, so
  // the login check still gets its one answer.
  auto sync = Utils::RecoverAsResult<Model::GetNetHolidayConfig::Base>(
      SyncNetHolidayConfig(realNameClient)
          .ObserveOnMainThread()
          .Timeout(std::chrono::seconds(3))
          .Take(1),
      [](std::exception_ptr) {
        return Model::GetNetHolidayConfig::Base::Err(Model::SyncNetHolidayConfigError{});
      });
  // The sync's result is ignored on purpose: `Decide` reads whatever lists the configuration now
  // holds, at least those from a readable cached copy. Identity and strict setting are the ones
  // taken at the start.
  return sync.Select([self, info = *info, strict](const Model::GetNetHolidayConfig::Base&) {
    return self->Decide(info, Variant::Login, strict);
  });
}

// Works in two stages. The call itself merges the cached calendar at once, even if nobody
// subscribes; the returned observable then downloads a fresh one for each subscription.
qm::Observable<Model::GetNetHolidayConfig::Base>
AntiAddictionPolicy_ChinaMainLand::SyncNetHolidayConfig(
    Client::RealNameClientBase& realNameClient) {
  using Wrapper::NetHolidayConfigurationWrapper;
  const auto& caches = Utils::RealNameCacheManager::Instance();
  const auto path = NetHolidayConfigurationWrapper::NetHolidayConfigCachePath();
  if (const auto cached = caches.LoadNetHolidayConfigCache(path)) {
    using DayList = std::vector<qm::DateTimeOffset>;
    // Both lists convert before either is merged; a copy that does not is set aside, and the
    // download below replaces it.
    try {
      // A list that the cached copy does not have is merged as an empty one.
      auto workDays = NetHolidayConfigurationWrapper::ConvertToWorkDays(cached).value_or(DayList{});
      auto tiaoXiuDays =
          NetHolidayConfigurationWrapper::ConvertToTiaoXiuDays(cached).value_or(DayList{});
      NetHolidayConfigurationWrapper::UpdateWorkDaysAndTiaoXiuDays(workDays, tiaoXiuDays);
    } catch (...) {
      // An unreadable copy must not stop the login check, so the error goes no further than this
      // call.
      caches.SetAsideNetHolidayConfigCache(path, qm::DescribeException(std::current_exception()));
    }
  }
  // The download starts on subscription and goes on when the login check stops waiting, so that
  // a late calendar still serves later checks; its own time-out ends it.
  const std::weak_ptr<Client::RealNameClientBase> owner = realNameClient.weak_from_this();
  // Holds the client weakly, so an observable that is kept but not subscribed to does not prolong
  // its life.
  return qm::Observables::Defer([owner] {
    using Outcome = Model::GetNetHolidayConfig::Base;
    // The subject stands between the download and the waiting caller: the caller can drop its
    // subscription to the subject while the detached download goes on.
    auto result = std::make_shared<qm::AsyncSubject<Outcome>>();
    const auto client = owner.lock();
    if (!client) return qm::Observables::Return(Outcome::Err(Model::SyncNetHolidayConfigError{}));
    NetHolidayConfigurationWrapper::GetVacationAndWorkdayConfigAsync(*client)
        .Subscribe([result](const Outcome& got) {
          result->OnNext(got);
          // An async subject gives out its value only on completion; without this call the login
          // check would wait for its full time-out.
          result->OnCompleted();
        })
        .Detach();
    return result->AsObservable();
  });
}

std::optional<Utils::AntiAddictionCacheDataItem>
AntiAddictionPolicy_ChinaMainLand::GetCacheAntiAddictionCacheDataByUid(const std::string& uid) {
  return Utils::RealNameCacheManager::Instance().LoadAntiAddictionCacheDataByUid(
      uid, AntiAddictionCachePath());
}

void AntiAddictionPolicy_ChinaMainLand::SetCacheAntiAddictionDataByUid(
    const std::string& uid, const Utils::AntiAddictionCacheDataItem& item) {
  const auto now = Now();
  // Pruning works on a copy, so the caller's item keeps all its records.
  auto pruned = item;
  std::erase_if(pruned.PlaytimeRecords, [&](const Utils::AntiAddictionPlaytimeRecord& record) {
    const auto start = qm::DateTimeOffset::TryFromUnixSeconds(record.StartUnix);
    // The empty case must be tested first, since the comparison reads the value. A record whose
    // start cannot be read is dropped like one from the future.
    if (!start || *start > now) {
      qm::Log::Error(std::string(kTag) + "A play record of " + uid + " starts in the future");
      return true;
    }
    // A record exactly seven days old is kept; anything older goes.
    return (now - *start) > qm::TimeSpan::FromDays(7);
  });
  Utils::RealNameCacheManager::Instance().SaveAntiAddictionCacheData(pruned,
                                                                     AntiAddictionCachePath());
}

void AntiAddictionPolicy_ChinaMainLand::UpdateMonthPurchaseAmountCache(const std::string& uid,
                                                                       double amount,
                                                                       std::int64_t nowUnixTime) {
  // Read without the version test: the entry found is updated as it is.
  const auto dict =
      Utils::RealNameCacheManager::Instance().LoadAntiAddictionCacheData(AntiAddictionCachePath());
  std::optional<Utils::AntiAddictionCacheDataItem> entry;
  if (dict) {
    // The stored value is itself optional, so both the pointer and the value are tested before the
    // double dereference.
    if (const auto* found = dict->Datas.Find(uid); found && found->has_value()) entry = **found;
  }
  if (entry) {
    // Only the total and its time are replaced; the play records and the other fields of the entry
    // survive.
    entry->MonthPurchaseAmount = amount;
    // The time goes with the total, because `CanPurchase` trusts a cached total only in the month
    // of this stamp.
    entry->PurchaseMonthUnix = nowUnixTime;
  } else {
    // The first purchase check of an account may come before any entry exists, so the new one also
    // needs its uid, tag and version.
    entry.emplace();
    entry->Uid = uid;
    entry->PurchaseMonthUnix = nowUnixTime;
    entry->MonthPurchaseAmount = amount;
    entry->Tag = Tag();
    entry->Version = std::string(Utils::RealNameCacheManager::Version);
  }
  Utils::RealNameCacheManager::Instance().SaveAntiAddictionCacheData(*entry,
                                                                     AntiAddictionCachePath());
}

// True means that the caller may ask the server now, and it starts the pause. The pause runs from
// the request, not from its answer, so a failed request uses it up as well.
bool AntiAddictionPolicy_ChinaMainLand::CheckPurchasedAmountThrottled() {
  if (_isThrottling) return false;
  _isThrottling = true;
  subscription.Reset();
  // The timer holds the policy weakly, so a pending pause does not keep it alive.
  const std::weak_ptr<AntiAddictionPolicy_ChinaMainLand> weak = shared_from_this();
  subscription = qm::Observables::Timer(ThrottleDuration).Subscribe([weak](std::int64_t) {
    if (auto self = weak.lock()) self->_isThrottling = false;
  });
  return true;
}

qm::Observable<Model::GetPurchaseAmount::Base>
AntiAddictionPolicy_ChinaMainLand::GetPurchasedAmount(Client::RealNameClientBase& realNameClient) {
  using Outcome = Model::GetPurchaseAmount::Base;
  // The call holds its own pointer to the service client, so it does not depend on the wrapper
  // that was passed by reference.
  auto client = realNameClient.Client;
  return Utils::ObserveCall<Outcome, Model::GetPurchasedAmountError,
                            Idcheck::V1::GetPurchasedAmountResponse>(
      [client] { return client->GetPurchasedAmountAsync(); }, std::chrono::seconds(10),
      [](const Idcheck::V1::GetPurchasedAmountResponse& reply) {
        // The reply's amount is in yuan and is widened as it is; `TotalFen` removes the float's
        // error when the total is compared.
        return Outcome::Ok(Model::GetPurchasedAmountResult{static_cast<double>(reply.Amount)});
      },
      Model::FailureTerms::GetPurchasedAmount());
}

// `price` is in fen. The tests run from the cheapest to the dearest: identity, age, single cap,
// cached total and last the server, which is asked only if all the others let the price through.
qm::Observable<CanPurchaseOutcome> AntiAddictionPolicy_ChinaMainLand::CanPurchase(
    double price, Client::RealNameClientBase& realNameClient) {
  const auto info = realNameClient.GetCurrentRealNameInfo();
  if (!info) {
    return qm::Observables::Return(
        CanPurchaseOutcome::Err(RealNameFailure::NotVerified().As<CanPurchaseError>()));
  }
  const std::string uid = info->Uid;
  const auto age = GetAge(info->BirthDateUnixTime);
  // Adults have no caps, so nothing is cached or requested; -100 stands where other answers carry
  // the yuan left in the month.
  if (age >= 18) return qm::Observables::Return(CanPurchaseOutcome::Ok({0, -100}));
  const auto& config = RealNameConfigManager::Instance();
  const auto& bands = config.PaymentLimitChina2024;
  // With an empty table this is 0, so the next test never matches and `FindPaymentLimit` finds
  // nothing: every minor is then refused as having no limit.
  const auto firstEnd = bands.empty() ? 0u : bands.front().AgeEnd;
  if (age < firstEnd) {
    return qm::Observables::Return(PurchaseRefusal(
        RealNameErrorCode::PaymentLimitNotEnough, "Payment limit not found",
        RealNameFailure::Localize("antiaddiction/payment_limit_not_enough",
                                  qm::text::Format(kNotEnoughText, std::to_string(firstEnd)))));
  }
  const auto band = config.FindPaymentLimit(age);
  // Reached only when the table has a gap or is empty; the built-in rows cover each age from 8 to
  // 17.
  if (!band) {
    return qm::Observables::Return(PurchaseRefusal(
        RealNameErrorCode::PaymentLimitNotFound, "Payment limit not found",
        RealNameFailure::Localize("antiaddiction/payment_limit_not_found",
                                  qm::text::Format(kNotFoundText, std::to_string(firstEnd)))));
  }
  if (ExceedsOnce(price, band->OnceLimit)) {
    return qm::Observables::Return(PurchaseRefusal(
        RealNameErrorCode::CanPurchasePriceExceedOnceLimit, "Price exceed once limit",
        CapText("antiaddiction/price_exceed_once_limit", *band)));
  }
  // Copies the band, because the same refusal may be built later, when the server's reply arrives.
  const auto monthRefusal = [band = *band] {
    return PurchaseRefusal(RealNameErrorCode::CanPurchasePriceExceedMonthlyLimit,
                           "Price exceed monthly limit",
                           CapText("antiaddiction/price_exceed_monthly_limit", band));
  };
  if (const auto entry = GetCacheAntiAddictionCacheDataByUid(uid)) {
    // The cached total can refuse but not approve, since more may have been spent since it was
    // stored. With 180 yuan cached this month and a cap of 200, a price of 3000 fen makes 21000
    // and is refused without a request. A total from an earlier month is passed over.
    if (ExceedsMonth(price, entry->MonthPurchaseAmount, band->MonthlyLimit) &&
        SameChinaMonth(entry->PurchaseMonthUnix, Now())) {
      return qm::Observables::Return(monthRefusal());
    }
  }
  // Comes after the cached refusal, so a purchase refused there does not use up the pause.
  if (!CheckPurchasedAmountThrottled()) {
    // The answer is Ok with a code, not an error: the month's total was not checked, and only the
    // code tells the caller so.
    return qm::Observables::Return(
        CanPurchaseOutcome::Ok({Model::Code(RealNameErrorCode::GetPurchasedAmountThrottled), 0}));
  }
  // Shown only when a request really starts; the reply below hides it again before looking at the
  // outcome, so success and failure both clear it.
  Utils::RealNameUi::ShowLoading(30);
  auto self = shared_from_this();
  return GetPurchasedAmount(realNameClient)
      .ObserveOnMainThread()
      .Take(1)
      .Select([self, uid, price, band = *band,
               monthRefusal](const Model::GetPurchaseAmount::Base& got) -> CanPurchaseOutcome {
        Utils::RealNameUi::HideLoading();
        if (!got.IsOk()) {
          qm::Log::Error(std::string(kTag) +
                         "GetPurchasedAmount Fail:" + std::to_string(got.Error().StatusCode) + " " +
                         got.Error().RawMessage.value_or("") + " " +
                         got.Error().LocalizationMessage.value_or(""));
          // A failed request is also answered with Ok and a code, and the cached total is left as
          // it was.
          return CanPurchaseOutcome::Ok(
              {Model::Code(RealNameErrorCode::GetPurchasedAmountFailed), 0});
        }
        const double total = got.Data().PurchasedAmount;
        try {
          // Stored before the cap is tested, so a refusal also leaves the fresh total for the next
          // check.
          self->UpdateMonthPurchaseAmountCache(uid, total, Now().ToUnixSeconds());
        } catch (...) {
          // A failed save is only logged; the total in hand still decides this purchase.
          qm::Log::Exception(std::current_exception(),
                             std::string(kTag) + "The month's total could not be kept");
        }
        if (ExceedsMonth(price, total, band.MonthlyLimit)) return monthRefusal();
        // The amount left does not yet deduct this price: with 150.1 of 200 spent, a price of 1000
        // fen still reports 49.9.
        return CanPurchaseOutcome::Ok({0, Remaining(band.MonthlyLimit, total)});
      });
}

void AntiAddictionPolicy_ChinaMainLand::HeartBeat(Client::RealNameClientBase& realNameClient,
                                                  const std::string& uid,
                                                  const std::string& deviceid) {
  Idcheck::V1::SessionHeartBeatRequest request;
  // The user id is sent as the session id.
  request.Sessionid = uid;
  request.Deviceid = deviceid;
  // Nobody waits for the answer, so the caller cannot tell whether the heartbeat arrived.
  SendHeartBeat(realNameClient.Client, std::move(request)).Detach(std::string(kTag) + "HeartBeat");
}

void AntiAddictionPolicy_ChinaMainLand::UploadGameTime(Client::RealNameClientBase&) {
  qm::Log::Info(std::string(kTag) + "UploadGameTime: play time is not reported in China");
}

qm::Observable<Model::GetGameTime::Base> AntiAddictionPolicy_ChinaMainLand::GetGameTimeObservable(
    Client::RealNameClientBase&) {
  // Answers at once with 0 seconds, so callers shared with other regions need no special case.
  return qm::Observables::Return(Model::GetGameTime::Base::Ok(Model::GetGameTimeResult{}));
}

void AntiAddictionPolicy_ChinaMainLand::UploadLoginInfo(Client::RealNameClientBase&) {
  qm::Log::Info(std::string(kTag) + "UploadLoginInfo: logins are not reported in China");
}

qm::Observable<Model::UploadPurchasedAmount::Base>
AntiAddictionPolicy_ChinaMainLand::UploadPurchasedAmountObservable(
    Client::RealNameClientBase& realNameClient, std::int64_t amount) {
  using Outcome = Model::UploadPurchasedAmount::Base;
  const auto game = ZaraDuz::Config::SdkConfigManager::gameConfig();
  // A missing game configuration is answered like an unsupported game, and nothing is sent.
  if (!game || game->Id != "2") {
    qm::Log::Error(std::string(kTag) + "UploadPurchasedAmount: NotSupportGame");
    return qm::Observables::Return(
        Outcome::Err(RealNameFailure::Make(Model::Code(RealNameErrorCode::NotSupportGame),
                                           "NotSupportGame", "NotSupportGame")
                         .As<Model::UploadPurchasedAmountError>()));
  }
  auto client = realNameClient.Client;
  // The success record repeats the amount that was sent; it is not a figure confirmed by the
  // server.
  return Utils::ObserveCall<Outcome, Model::UploadPurchasedAmountError, qm::Unit>(
      [client, amount]() -> qm::Task<qm::Unit> {
        co_await client
            ->ChangePurchasedAmountAsync(Idcheck::V1::ChangePurchasedAmountRequest{amount})
            .ResumeAnywhere();
        co_return qm::Unit{};
      },
      std::chrono::seconds(10),
      [amount](const qm::Unit&) { return Outcome::Ok(Model::UploadPurchasedAmountResult{amount}); },
      Model::FailureTerms::UploadPurchasedAmount());
}

}  // namespace Quillmarsh::RealName::AntiAddictionPolicy
