#include "realname/policies/anti_addiction_policy_vietnam.h"

#include <algorithm>
#include <chrono>

#include "platform/async/main_thread.h"
#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/engine/device_port.h"
#include "platform/text/pattern.h"
#include "platform/text/utf.h"
#include "realname/core/idcheck_gateway.h"
#include "realname/core/observable_result.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/server_time_poller.h"
#include "realname/core/signed_in_account.h"
#include "sdk_foundation/util/file_util.h"
#include "service_core/core_facade/native_adapter.h"

namespace Quillmarsh::RealName::AntiAddictionPolicy {

namespace {

using Model::RealNameErrorCode;
using Model::RealNameFailure;
using CanPlayOutcome = Model::CheckCanPlay::Base;

const char* const kTag = "[AntiAddictionPolicy_Vietnam] ";
constexpr std::int64_t kOffset = std::int64_t{7} * 3600;
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kNotice = 9000;
constexpr std::int64_t kLimit = 10800;

std::int64_t NowUnix() {
  return Utils::ServerTimePoller::Instance().GetCurrentTime().ToUnixSeconds();
}

// Days since the epoch of the UTC+7 calendar.
std::int64_t DayOf(std::int64_t unixSeconds) {
  const std::int64_t shifted = unixSeconds + kOffset;
  return shifted >= 0 ? shifted / kDay : (shifted - kDay + 1) / kDay;
}

std::int64_t MidnightOf(std::int64_t day) {
  return day * kDay - kOffset;
}

std::string Vietnamese(const char* term, const char* text) {
  return RealNameFailure::Localize(term, "Vietnamese", text);
}

std::uint32_t YearsBetween(const qm::DateTimeOffset& birth, const qm::DateTimeOffset& now) {
  const auto offset = qm::TimeSpan::FromParts(0, 7, 0, 0);
  const auto b = birth.ToOffset(offset);
  const auto n = now.ToOffset(offset);
  int age = n.Year() - b.Year();
  if (n.Month() < b.Month() || (n.Month() == b.Month() && n.Day() < b.Day())) --age;
  // A birth after today would wrap to a huge unsigned age and pass as adult.
  return age < 0 ? 0u : static_cast<std::uint32_t>(age);
}

bool IsTwelveDigits(const std::string& text) {
  return text.size() == 12 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct SentRecord {
  std::int64_t start;
  std::int64_t playtime;
  std::int64_t todayPart;
};

// Sends the report; `done` runs on the main thread with the failure, or null on success.
qm::Task<void> SendReport(std::shared_ptr<Idcheck::V1::IdcheckClient> client,
                          Idcheck::V1::GameTimeReportRequest request,
                          std::function<void(std::exception_ptr)> done) {
  std::exception_ptr failure;
  try {
    co_await client->GameTimeReportAsync(std::move(request)).ResumeAnywhere();
  } catch (...) {
    failure = std::current_exception();
  }
  qm::PostToMainThread([done = std::move(done), failure] { done(failure); });
}

void ReportGameTime(std::shared_ptr<Idcheck::V1::IdcheckClient> client,
                    Idcheck::V1::GameTimeReportRequest request,
                    std::function<void(std::exception_ptr)> done) {
  SendReport(std::move(client), std::move(request), std::move(done))
      .Detach("[AntiAddictionPolicy_Vietnam] UploadGameTime");
}

}  // namespace

std::string AntiAddictionPolicy_Vietnam::AntiAddictionCachePath() const {
  return ZaraDuz::Util::FileUtil::InternalPersistentPath() + "/AntiAddiction/Cache_Vietnam";
}

void AntiAddictionPolicy_Vietnam::SwitchGatewayUrl(Client::RealNameClientBase& realNameClient,
                                                   const std::optional<std::string>& url) {
  Utils::IdcheckGateway::Switch(*realNameClient.Client, Utils::IdcheckRegion::Vietnam, url);
}

qm::Observable<CanPurchaseOutcome> AntiAddictionPolicy_Vietnam::CanPurchase(
    double, Client::RealNameClientBase&) {
  return qm::Observables::Return(CanPurchaseOutcome::Ok(CanPurchaseResult{}));
}

std::uint32_t AntiAddictionPolicy_Vietnam::GetAge(std::int64_t timestamp) {
  const auto birth = qm::DateTimeOffset::TryFromUnixSeconds(timestamp);
  if (!birth) return 0;
  return YearsBetween(*birth, Utils::ServerTimePoller::Instance().GetCurrentTime());
}

std::uint32_t AntiAddictionPolicy_Vietnam::GetAgeByCCCD(const std::string& cccdId) {
  if (cccdId.size() < 6) return 0;
  const int digit = cccdId[3] - '0';
  const auto row = Config::RealNameConfigManager::Instance().FindCenturyRow(digit);
  if (!row || cccdId[4] < '0' || cccdId[4] > '9' || cccdId[5] < '0' || cccdId[5] > '9') return 0;
  const int year = row->FromYear + (cccdId[4] - '0') * 10 + (cccdId[5] - '0');
  const auto birth = qm::DateTimeOffset(year, 1, 1, 0, 0, 0, qm::TimeSpan::FromParts(0, 7, 0, 0));
  return YearsBetween(birth, Utils::ServerTimePoller::Instance().GetCurrentTime());
}

CanPlayOutcome AntiAddictionPolicy_Vietnam::Decide(
    Client::RealNameClientBase& realNameClient,
    Client::AntiAddictionClientBase& antiAddictionClient) {
  const auto info = realNameClient.GetCurrentRealNameInfo();
  if (!info) {
    return CanPlayOutcome::Err(RealNameFailure::NotVerified().As<Model::CanPlayError>());
  }
  const auto& number = info->IdCardNumber;
  const bool minorByNumber = number && IsTwelveDigits(*number) && !IsAdult(GetAgeByCCCD(*number));
  if (minorByNumber || !IsAdult(GetAge(info->BirthDateUnixTime))) {
    auto error =
        RealNameFailure::Make(
            Model::Code(RealNameErrorCode::VietnamAgeLimit), "Can not play, Vietnam age limit",
            Vietnamese("realname/only_18_can_play", "游戏仅限18岁以上玩家，无法完成注册"))
            .As<Model::CanPlayError>();
    error.NeedAntiAddictionPoller = false;
    return CanPlayOutcome::Err(error);
  }
  const auto played = antiAddictionClient.GetCaculatedDayGameTime();
  if (played >= kLimit) {
    auto error = RealNameFailure::Make(
                     Model::Code(RealNameErrorCode::VietnamPlayTimeLimit180),
                     "Can not play, Vietnam PlayTime limit 180 minutes",
                     Vietnamese("realname/vn_play_time_limit_180_minutes",
                                "Bạn đã đạt giới hạn 180 phút một ngày chơi game, không thể tiếp "
                                "tục trò chơi."))
                     .As<Model::CanPlayError>();
    return CanPlayOutcome::Err(error);
  }
  Model::CanPlayResult result;
  result.NeedAntiAddictionPoller = true;
  if (played >= kNotice && !_hasNoticedVn150) {
    _hasNoticedVn150 = true;
    result.NeedShowAntiAddictionPopUp = true;
    result.RawMessage = "Can not play, Vietnam PlayTime limit 150 minutes";
    result.LocalizationMessage =
        Vietnamese("realname/vn_play_time_limit_150_minutes",
                   "Bạn đã đạt 150 phút chơi game trong ngày, chỉ còn có thể chơi thêm 30 phút sẽ "
                   "không thể tiếp tục trò chơi.");
  }
  return CanPlayOutcome::Ok(result);
}

qm::Observable<CanPlayOutcome> AntiAddictionPolicy_Vietnam::CanPlay(
    Client::RealNameClientBase& realNameClient,
    Client::AntiAddictionClientBase& antiAddictionClient) {
  return qm::Observables::Return(Decide(realNameClient, antiAddictionClient));
}

qm::Observable<CanPlayOutcome> AntiAddictionPolicy_Vietnam::CanPlayCallFromLogin(
    Client::RealNameClientBase& realNameClient,
    Client::AntiAddictionClientBase& antiAddictionClient) {
  _hasNoticedVn150 = false;
  return CanPlay(realNameClient, antiAddictionClient);
}

qm::Observable<CanPlayOutcome> AntiAddictionPolicy_Vietnam::CanPlayNoStrict(
    Client::RealNameClientBase& realNameClient,
    Client::AntiAddictionClientBase& antiAddictionClient) {
  return CanPlay(realNameClient, antiAddictionClient);
}

std::optional<Utils::AntiAddictionCacheDataItem>
AntiAddictionPolicy_Vietnam::GetCacheAntiAddictionCacheDataByUid(const std::string& uid) {
  auto entry = Utils::RealNameCacheManager::Instance().LoadAntiAddictionCacheDataByUid(
      uid, AntiAddictionCachePath());
  if (!entry) qm::Log::Info(std::string(kTag) + "No play records of the account");
  return entry;
}

void AntiAddictionPolicy_Vietnam::SetCacheAntiAddictionDataByUid(
    const std::string&, const Utils::AntiAddictionCacheDataItem& item) {
  const auto now = Utils::ServerTimePoller::Instance().GetCurrentTime();
  auto pruned = item;
  std::erase_if(pruned.PlaytimeRecords, [&](const Utils::AntiAddictionPlaytimeRecord& record) {
    const auto start = qm::DateTimeOffset::TryFromUnixSeconds(record.StartUnix);
    if (!start || *start > now) {
      qm::Log::Error(std::string(kTag) + "A play record starts in the future");
      return true;
    }
    return (now - *start) > qm::TimeSpan::FromDays(7);
  });
  Utils::RealNameCacheManager::Instance().SaveAntiAddictionCacheData(pruned,
                                                                     AntiAddictionCachePath());
}

void AntiAddictionPolicy_Vietnam::RemoveTargetStartTimeGameTimeCache(const std::string& uid,
                                                                     std::int64_t targetStartTime) {
  auto entry = GetCacheAntiAddictionCacheDataByUid(uid);
  if (!entry) return;
  auto& records = entry->PlaytimeRecords;
  const auto found = std::find_if(records.begin(), records.end(), [&](const auto& record) {
    return record.StartUnix == targetStartTime;
  });
  qm::Log::Info(std::string(kTag) + "Remove play record starting " +
                std::to_string(targetStartTime) + (found != records.end() ? ": found" : ": none"));
  if (found != records.end()) records.erase(found);
  SetCacheAntiAddictionDataByUid(uid, *entry);
}

void AntiAddictionPolicy_Vietnam::UpdateGameTimeCache(const std::string& uid,
                                                      std::int64_t starUnixTime,
                                                      std::int64_t nowUnixTime, bool) {
  auto entry =
      GetCacheAntiAddictionCacheDataByUid(uid).value_or(Utils::AntiAddictionCacheDataItem{});
  entry.Version = std::string(Utils::RealNameCacheManager::Version);
  entry.Tag = Tag();
  entry.Uid = uid;
  auto& records = entry.PlaytimeRecords;
  auto found = std::find_if(records.begin(), records.end(),
                            [&](const auto& record) { return record.StartUnix == starUnixTime; });
  if (found == records.end()) {
    Utils::AntiAddictionPlaytimeRecord record;
    record.StartUnix = starUnixTime;
    records.push_back(record);
    found = records.end() - 1;
  }
  found->EndUnix = nowUnixTime;
  found->Playtime = nowUnixTime - starUnixTime;
  Utils::RealNameCacheManager::Instance().SaveAntiAddictionCacheData(entry,
                                                                     AntiAddictionCachePath());
}

void AntiAddictionPolicy_Vietnam::HeartBeat(Client::RealNameClientBase&, const std::string&,
                                            const std::string&) {
  qm::Log::Info(std::string(kTag) + "HeartBeat: not sent in Vietnam");
}

std::int64_t AntiAddictionPolicy_Vietnam::TodayPart(
    const Utils::AntiAddictionPlaytimeRecord& record, std::int64_t midnight,
    std::int64_t reported) {
  const std::int64_t end = record.StartUnix + record.Playtime;
  const std::int64_t from = std::max(midnight, record.StartUnix + reported);
  return end > from ? end - from : 0;
}

std::int64_t AntiAddictionPolicy_Vietnam::GetCaculatedDayGameTime(const std::string& uid,
                                                                  std::int64_t gameTimeFromServer) {
  const auto today = DayOf(NowUnix());
  // Yesterday's total no longer counts after midnight in UTC+7.
  if (gameTimeFromServer > 0 && fetchedDay_ && *fetchedDay_ != today) gameTimeFromServer = 0;
  const auto entry = GetCacheAntiAddictionCacheDataByUid(uid);
  if (!entry) return gameTimeFromServer;
  const bool withServer = gameTimeFromServer > 0;
  const auto midnight = MidnightOf(today);
  std::int64_t sum = 0;
  for (const auto& record : entry->PlaytimeRecords) {
    const auto day = DayOf(record.StartUnix);
    if (day == today) {
      sum += withServer ? record.Playtime - record.HasReportedTimes : record.Playtime;
    } else if (day == today - 1) {
      sum += TodayPart(record, midnight, withServer ? record.HasReportedTimes : 0);
    }
  }
  if (withServer) sum += reportedSinceFetch_;
  return gameTimeFromServer + sum;
}

qm::Observable<Model::GetGameTime::Base> AntiAddictionPolicy_Vietnam::GetGameTimeObservable(
    Client::RealNameClientBase& realNameClient) {
  using Outcome = Model::GetGameTime::Base;
  auto client = realNameClient.Client;
  const std::weak_ptr<AntiAddictionPolicy_Vietnam> weak = shared_from_this();
  const auto today = DayOf(NowUnix());
  auto start = [client] {
    Idcheck::V1::GetGameTimeRequest request;
    request.Country = "VN";
    return client->GetGameTimeAsync(request);
  };
  return Utils::RecoverAsResult<Outcome>(
      qm::Observables::Defer([start] { return qm::Observables::FromTask(start()); })
          .Take(1)
          .Select([weak, today](const Idcheck::V1::GetGameTimeResponse& reply) {
            if (auto self = weak.lock()) {
              self->fetchedDay_ = today;
              self->reportedSinceFetch_ = 0;
            }
            return Outcome::Ok(Model::GetGameTimeResult{reply.Seconds});
          }),
      [](std::exception_ptr error) {
        return Outcome::Err(RealNameFailure::Map(error, Model::FailureTerms::GetGameTime())
                                .As<Model::GetGameTimeError>());
      });
}

void AntiAddictionPolicy_Vietnam::UploadGameTime(Client::RealNameClientBase& realNameClient) {
  if (reportInFlight_) return;
  const auto info = realNameClient.GetCurrentRealNameInfo();
  if (!info) return;
  const std::string uid = info->Uid;
  const auto entry = GetCacheAntiAddictionCacheDataByUid(uid);
  if (!entry) return;
  const auto today = DayOf(NowUnix());
  std::vector<SentRecord> sent;
  std::int64_t seconds = 0;
  const auto midnight = MidnightOf(today);
  for (const auto& record : entry->PlaytimeRecords) {
    const auto day = DayOf(record.StartUnix);
    if ((day != today && day != today - 1) || record.HasReportedTimes >= record.Playtime) continue;
    seconds += record.Playtime - record.HasReportedTimes;
    const std::int64_t part = day == today ? record.Playtime - record.HasReportedTimes
                                           : TodayPart(record, midnight, record.HasReportedTimes);
    sent.push_back({record.StartUnix, record.Playtime, part});
  }
  Idcheck::V1::GameTimeReportRequest request;
  request.Seconds = seconds;
  request.Country = "VN";
  const std::weak_ptr<AntiAddictionPolicy_Vietnam> weak = shared_from_this();
  reportInFlight_ = true;
  ReportGameTime(
      realNameClient.Client, request, [weak, uid, sent, today](std::exception_ptr failure) {
        // The records live in the file: a report that succeeds after the next status check
        // replaced this policy is still marked, or its seconds would be sent again.
        const auto self = weak.lock();
        const auto records = self ? self : std::make_shared<AntiAddictionPolicy_Vietnam>();
        if (self) self->reportInFlight_ = false;
        if (failure) {
          const auto mapped = RealNameFailure::Map(failure, Model::FailureTerms::GetGameTime());
          qm::Log::Error(std::string(kTag) + "UploadGameTime Fail:" +
                         std::to_string(mapped.StatusCode) + " " + mapped.RawMessage.value_or(""));
          return;
        }
        qm::Log::Info(std::string(kTag) + "UploadGameTime Success");
        // Reload: records may have grown, been added or removed meanwhile.
        auto latest = records->GetCacheAntiAddictionCacheDataByUid(uid);
        if (!latest) return;
        for (auto& record : latest->PlaytimeRecords) {
          for (const auto& s : sent) {
            if (record.StartUnix == s.start) record.HasReportedTimes = s.playtime;
          }
        }
        if (self && self->fetchedDay_ && *self->fetchedDay_ == today) {
          for (const auto& s : sent)
            self->reportedSinceFetch_ += s.todayPart;
        }
        try {
          records->SetCacheAntiAddictionDataByUid(uid, *latest);
        } catch (...) {
          qm::Log::Exception(std::current_exception(),
                             std::string(kTag) + "UploadGameTime could not save");
        }
      });
}

std::string AntiAddictionPolicy_Vietnam::GetCleanOSInfo(const std::string& operatingSystem) {
  try {
    const qm::text::Pattern pattern(R"(^.*?\/\s*API-\d+)");
    std::string text = operatingSystem;
    if (const auto match = pattern.Search(text)) text = std::string(match->Group(0));
    return std::string(qm::text::Utf16Prefix(text, 30));
  } catch (...) {
    qm::Log::Error(std::string(kTag) + "GetCleanOSInfo failed");
    return "Unknown OS Version";
  }
}

void AntiAddictionPolicy_Vietnam::UploadLoginInfo(Client::RealNameClientBase& realNameClient) {
  const auto& device = qm::engine::DevicePort::Current();
  Idcheck::V1::LoginHistoryVNRequest request;
  request.UserName = Utils::SignedInAccount::Email();
  try {
    request.DeviceId = Quillmarsh::Services::Core::NativeAdapter::GetUniqueId();
  } catch (...) {
    qm::Log::Exception(std::current_exception(), std::string(kTag) + "No device id");
  }
  request.DeviceName = device.DeviceName();
  request.Os = GetCleanOSInfo(device.OperatingSystem());
  auto client = realNameClient.Client;
  auto report =
      Utils::ObserveCall<Model::UploadLoginInfoAction::Base, Model::UploadLoginInfoError, qm::Unit>(
          [client, request]() -> qm::Task<qm::Unit> {
            co_await client->LoginHistoryVNAsync(request).ResumeAnywhere();
            co_return qm::Unit{};
          },
          std::chrono::seconds(10),
          [](const qm::Unit&) {
            return Model::UploadLoginInfoAction::Base::Ok(Model::UploadLoginInfoResult{});
          },
          Model::FailureTerms::UploadLoginInfo());
  // Its outcome goes to the log only, also when the policy is gone by then (the report of a
  // login while limits are off is made by a policy that is not kept); its time-out ends it.
  report.ObserveOnMainThread()
      .Subscribe([](const Model::UploadLoginInfoAction::Base& outcome) {
        if (outcome.IsOk()) {
          qm::Log::Info(std::string(kTag) + "UploadLoginInfo Success");
        } else {
          qm::Log::Error(std::string(kTag) +
                         "UploadLoginInfo Fail:" + std::to_string(outcome.Error().StatusCode) +
                         " " + outcome.Error().RawMessage.value_or(""));
        }
      })
      .Detach();
}

qm::Observable<Model::UploadPurchasedAmount::Base>
AntiAddictionPolicy_Vietnam::UploadPurchasedAmountObservable(Client::RealNameClientBase&,
                                                             std::int64_t) {
  return qm::Observables::Return(
      Model::UploadPurchasedAmount::Base::Ok(Model::UploadPurchasedAmountResult{}));
}

}  // namespace Quillmarsh::RealName::AntiAddictionPolicy
