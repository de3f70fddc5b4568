/*
 * Decides whether an account may play and keeps the play-time count behind that decision. Sessions
 * are written to the cache file as records keyed by their start second; uploads report the seconds
 * not yet reported and then mark them, and the day's total joins the service's figure with what
 * that figure lacks. `PlayTimeReports` holds the state of reports and fetches per account, so it
 * outlasts any policy object, and each begin there needs its matching end. Network calls may
 * resume on any thread, so their results are posted to the main thread before shared state is
 * touched.
 */
#include "realname/policies/anti_addiction_policy_vietnam.h"

#include <algorithm>
#include <chrono>

#include "platform/async/main_thread.h"
#include "platform/async/observable_sources.h"
#include "platform/async/subject.h"
#include "platform/base/console.h"
#include "platform/engine/device_port.h"
#include "platform/text/pattern.h"
#include "platform/text/utf.h"
#include "realname/core/idcheck_gateway.h"
#include "realname/core/observable_result.h"
#include "realname/core/play_time_reports.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_utils.h"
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
// 25200 seconds: added before a time is divided into days, subtracted when a day is turned back
// into a time. A constant is enough because UTC+7 has no daylight saving here.
constexpr std::int64_t kOffset = std::int64_t{7} * 3600;
constexpr std::int64_t kDay = 86400;
// Seconds: 9000 is the 150-minute notice and 10800 the 180-minute limit. Both are compared with
// >=, so exactly 10800 is already refused.
constexpr std::int64_t kNotice = 9000;
constexpr std::int64_t kLimit = 10800;

std::int64_t NowUnix() {
  return Utils::ServerTimePoller::Instance().GetCurrentTime().ToUnixSeconds();
}

// Days since the epoch of the UTC+7 calendar.
std::int64_t DayOf(std::int64_t unixSeconds) {
  // Integer division rounds toward zero, which would put the last day before the epoch into day 0.
  // The negative branch rounds down instead: shifted = -1 gives (-1 - 86400 + 1) / 86400 = -1.
  const std::int64_t shifted = unixSeconds + kOffset;
  return shifted >= 0 ? shifted / kDay : (shifted - kDay + 1) / kDay;
}

std::int64_t MidnightOf(std::int64_t day) {
  // The inverse of `DayOf` for the first second of a day: day 0 gives -25200, which `DayOf` maps
  // back to 0.
  return day * kDay - kOffset;
}

std::string Vietnamese(const char* term, const char* text) {
  return RealNameFailure::Localize(term, "Vietnamese", text);
}

// Dates by count, not by date-time: a birth in the last hours of year 9999 has no UTC+7 time. A
// birth after today gives 0, never a huge unsigned age that would pass as adult.
std::uint32_t YearsBetween(const qm::DateTimeOffset& birth, const qm::DateTimeOffset& now) {
  return Utils::RealNameUtils::WholeYears(birth.ToUnixSeconds(), now.ToUnixSeconds(),
                                          Utils::RealNameUtils::VietnamOffset());
}

// Guards `GetAgeByCCCD`, which answers 0 for what it cannot read. Without this test, an identity
// number of another format would make its holder a minor.
bool IsTwelveDigits(const std::string& text) {
  return text.size() == 12 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

using Utils::PlayTimeReports;

// Sends the report; `done` runs on the main thread with the failure, or null on success.
qm::Task<void> SendReport(std::shared_ptr<Idcheck::V1::IdcheckClient> client,
                          Idcheck::V1::GameTimeReportRequest request,
                          std::function<void(std::exception_ptr)> done) {
  // Kept instead of rethrown, so that one post below serves both results and `done` also runs
  // after a failure. If it did not, `EndReport` would not be reached and the account's report
  // would stay open.
  std::exception_ptr failure;
  try {
    // After this line the coroutine may be on another thread, so nothing that belongs to the main
    // thread may be used before the post.
    co_await client->GameTimeReportAsync(std::move(request)).ResumeAnywhere();
  } catch (...) {
    failure = std::current_exception();
  }
  qm::PostToMainThread([done = std::move(done), failure] { done(failure); });
}

void ReportGameTime(std::shared_ptr<Idcheck::V1::IdcheckClient> client,
                    Idcheck::V1::GameTimeReportRequest request,
                    std::function<void(std::exception_ptr)> done) {
  // Nobody awaits the task. The client, request and callback are moved into it, so it does not
  // depend on the policy or the caller's locals while the reply is pending.
  SendReport(std::move(client), std::move(request), std::move(done))
      .Detach("[AntiAddictionPolicy_Vietnam] UploadGameTime");
}

// Marks what a report carried as reported, in the records as they are now: they may have grown,
// been added, removed or moved by a clock repair meanwhile. The records live in the file, so this
// holds also when the policy that sent the report has been replaced.
void MarkReported(const std::string& uid, const std::vector<PlayTimeReports::Sent>& carried) {
  // Nothing may escape from here: the upload callback calls `EndReport` right after this function,
  // and an exception would skip it.
  try {
    AntiAddictionPolicy_Vietnam records;
    auto latest = records.GetCacheAntiAddictionCacheDataByUid(uid);
    if (!latest) return;
    for (auto& record : latest->PlaytimeRecords) {
      for (const auto& sent : carried) {
        if (record.StartUnix == sent.start) {
          // The mark becomes the play time that was sent, not the present one, and never moves
          // back. A record sent at 900 seconds that has grown to 960 is marked 900, which leaves
          // 60 for the next report.
          record.HasReportedTimes = std::max(record.HasReportedTimes, sent.playtime);
        }
      }
    }
    records.SetCacheAntiAddictionDataByUid(uid, *latest);
  } catch (...) {
    qm::Log::Exception(std::current_exception(),
                       std::string(kTag) + "UploadGameTime could not save");
  }
}

// Asks the service for the account's seconds of the day; the answer comes on the main thread.
qm::Task<void> FetchDayTotal(std::shared_ptr<Idcheck::V1::IdcheckClient> client, std::string uid,
                             std::shared_ptr<qm::AsyncSubject<Model::GetGameTime::Base>> result) {
  using Outcome = Model::GetGameTime::Base;
  // Opened before the request leaves; the value returned is handed back to `EndFetch` so that it
  // can tell which fetch has ended.
  const auto fetch = PlayTimeReports::Instance().BeginFetch(uid);
  // Taken before the request, not after the reply. A total asked for at 23:59:59 and answered at
  // 00:00:01 stays tied to the old day, and `GetCaculatedDayGameTime` then discards it.
  const auto today = DayOf(NowUnix());
  // Both the try and the catch fill it, so it holds a value when it is dereferenced for the post.
  std::optional<Outcome> outcome;
  try {
    Idcheck::V1::GetGameTimeRequest request;
    request.Country = "VN";
    const auto reply = co_await client->GetGameTimeAsync(request).ResumeAnywhere();
    outcome = Outcome::Ok(Model::GetGameTimeResult{reply.Seconds});
  } catch (...) {
    outcome = Outcome::Err(
        RealNameFailure::Map(std::current_exception(), Model::FailureTerms::GetGameTime())
            .As<Model::GetGameTimeError>());
  }
  // The fetch is closed before the result is published, so a subscriber that computes the day's
  // time at once already finds the fetched day recorded. A failed fetch passes no day. The subject
  // releases its value on completion, so `OnCompleted` must follow `OnNext`.
  qm::PostToMainThread([uid, fetch, today, result, outcome = *outcome] {
    PlayTimeReports::Instance().EndFetch(uid, fetch,
                                         outcome.IsOk() ? std::optional(today) : std::nullopt);
    result->OnNext(outcome);
    result->OnCompleted();
  });
}

}  // namespace

std::string AntiAddictionPolicy_Vietnam::AntiAddictionCachePath() const {
  // Loads and saves both use this path. Another name would leave the existing records unread, and
  // unreported play time would drop out of the day's count.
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
  // A timestamp outside the date range counts as age 0, so `Decide` refuses rather than admits it.
  if (!birth) return 0;
  return YearsBetween(*birth, Utils::ServerTimePoller::Instance().GetCurrentTime());
}

std::uint32_t AntiAddictionPolicy_Vietnam::GetAgeByCCCD(const std::string& cccdId) {
  // Character 3 selects the century row, characters 4 and 5 are the year within it: a row starting
  // at 2000 with "05" gives 2005. Whatever cannot be read gives 0, a minor.
  if (cccdId.size() < 6) return 0;
  const int digit = cccdId[3] - '0';
  const auto row = Config::RealNameConfigManager::Instance().FindCenturyRow(digit);
  if (!row || cccdId[4] < '0' || cccdId[4] > '9' || cccdId[5] < '0' || cccdId[5] > '9') return 0;
  const int year = row->FromYear + (cccdId[4] - '0') * 10 + (cccdId[5] - '0');
  // The number holds no month or day, so the birth is put on 1 January, the earliest possible
  // date. Someone born in December may thus pass here months early; `Decide` also tests the stored
  // birth date, which then refuses.
  const auto birth = qm::DateTimeOffset(year, 1, 1, 0, 0, 0, qm::TimeSpan::FromParts(0, 7, 0, 0));
  return YearsBetween(birth, Utils::ServerTimePoller::Instance().GetCurrentTime());
}

// Checks run from identity to age to play time, and the first that fails gives the refusal. The
// age tests come before the play time, so a minor is refused even with no time played.
CanPlayOutcome AntiAddictionPolicy_Vietnam::Decide(
    Client::RealNameClientBase& realNameClient,
    Client::AntiAddictionClientBase& antiAddictionClient) {
  const auto info = realNameClient.GetCurrentRealNameInfo();
  if (!info) {
    return CanPlayOutcome::Err(RealNameFailure::NotVerified().As<Model::CanPlayError>());
  }
  const auto& number = info->IdCardNumber;
  // The number is optional and is read for an age only when it has the expected form. Either
  // source is enough to refuse: the number or the birth date.
  const bool minorByNumber = number && IsTwelveDigits(*number) && !IsAdult(GetAgeByCCCD(*number));
  if (minorByNumber || !IsAdult(GetAge(info->BirthDateUnixTime))) {
    auto error =
        RealNameFailure::Make(
            Model::Code(RealNameErrorCode::VietnamAgeLimit), "Can not play, Vietnam age limit",
            Vietnamese("realname/only_18_can_play", "游戏仅限18岁以上玩家，无法完成注册"))
            .As<Model::CanPlayError>();
    // Age does not depend on the time played, so this refusal asks for no poller. The 180-minute
    // refusal below leaves the flag at its default.
    error.NeedAntiAddictionPoller = false;
    return CanPlayOutcome::Err(error);
  }
  const auto played = antiAddictionClient.GetCaculatedDayGameTime();
  // Tested before the notice, so a player first checked at 10800 seconds or more gets the refusal
  // and no notice.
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
  // The flag limits the notice to one check: with 8990, 9020 and 9080 seconds on successive
  // checks, only the second shows it. The outcome stays Ok, since the notice does not stop play.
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
  // The decision is made during the call, not on subscription. The notice is therefore used up
  // even if nobody subscribes, and a later subscriber gets the answer as it was at the call.
  return qm::Observables::Return(Decide(realNameClient, antiAddictionClient));
}

qm::Observable<CanPlayOutcome> AntiAddictionPolicy_Vietnam::CanPlayCallFromLogin(
    Client::RealNameClientBase& realNameClient,
    Client::AntiAddictionClientBase& antiAddictionClient) {
  // Must come before the check: a login at 9500 seconds then shows the notice even if this object
  // has shown it already.
  _hasNoticedVn150 = false;
  return CanPlay(realNameClient, antiAddictionClient);
}

qm::Observable<CanPlayOutcome> AntiAddictionPolicy_Vietnam::CanPlayNoStrict(
    Client::RealNameClientBase& realNameClient,
    Client::AntiAddictionClientBase& antiAddictionClient) {
  // The same rules apply as in `CanPlay`, and the notice flag is not reset.
  return CanPlay(realNameClient, antiAddictionClient);
}

std::optional<Utils::AntiAddictionCacheDataItem>
AntiAddictionPolicy_Vietnam::GetCacheAntiAddictionCacheDataByUid(const std::string& uid) {
  auto entry = Utils::RealNameCacheManager::Instance().LoadAntiAddictionCacheDataByUid(
      uid, AntiAddictionCachePath());
  // An empty result is normal for an account that has not played yet: uploads return, the day
  // count uses the service's total alone, and `UpdateGameTimeCache` starts a new entry.
  if (!entry) qm::Log::Info(std::string(kTag) + "No play records of the account");
  return entry;
}

// The uid argument is not used; what is saved is the item, so its own `Uid` must be set.
// `MarkReported` and the removal below pass an entry they have just loaded.
void AntiAddictionPolicy_Vietnam::SetCacheAntiAddictionDataByUid(
    const std::string&, const Utils::AntiAddictionCacheDataItem& item) {
  const auto now = Utils::ServerTimePoller::Instance().GetCurrentTime();
  auto pruned = item;
  std::erase_if(pruned.PlaytimeRecords, [&](const Utils::AntiAddictionPlaytimeRecord& record) {
    const auto start = qm::DateTimeOffset::TryFromUnixSeconds(record.StartUnix);
    // A start ahead of the server clock, or one that is no valid date, would distort the day
    // count, so such a record is dropped.
    if (!start || *start > now) {
      qm::Log::Error(std::string(kTag) + "A play record starts in the future");
      return true;
    }
    // Strictly more than seven days: a record exactly seven days old is kept. The day count and
    // the uploads look back one day at most.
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
  // Erasing the end iterator is undefined behaviour, hence the test. The save below runs even when
  // nothing matched, and still prunes old records.
  if (found != records.end()) records.erase(found);
  SetCacheAntiAddictionDataByUid(uid, *entry);
}

void AntiAddictionPolicy_Vietnam::UpdateGameTimeCache(const std::string& uid,
                                                      std::int64_t starUnixTime,
                                                      std::int64_t nowUnixTime, bool) {
  auto entry =
      GetCacheAntiAddictionCacheDataByUid(uid).value_or(Utils::AntiAddictionCacheDataItem{});
  // Rewritten at each update, so an entry loaded from the file also gets the current version and
  // tag.
  entry.Version = std::string(Utils::RealNameCacheManager::Version);
  entry.Tag = Tag();
  entry.Uid = uid;
  auto& records = entry.PlaytimeRecords;
  // The start second identifies the session: the same start extends its record, a new one appends
  // another.
  auto found = std::find_if(records.begin(), records.end(),
                            [&](const auto& record) { return record.StartUnix == starUnixTime; });
  if (found == records.end()) {
    Utils::AntiAddictionPlaytimeRecord record;
    record.StartUnix = starUnixTime;
    records.push_back(record);
    // Appending may move the vector's storage and invalidate `found`, so the iterator is taken
    // again.
    found = records.end() - 1;
  }
  found->EndUnix = nowUnixTime;
  // Overwritten, not added to, so repeated updates do not count twice: a start of 1000 gives 60 at
  // 1060 and 120 at 1120. `HasReportedTimes` is left alone, and the difference is what the next
  // upload sends.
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
  // Reported seconds are taken from the front of the session. One that began 600 seconds before
  // midnight and lasted 900 gives 300 when 300 are reported, since midnight is the later bound,
  // but 200 when 700 are reported.
  const std::int64_t from = std::max(midnight, record.StartUnix + reported);
  return end > from ? end - from : 0;
}

std::int64_t AntiAddictionPolicy_Vietnam::GetCaculatedDayGameTime(const std::string& uid,
                                                                  std::int64_t gameTimeFromServer) {
  const auto today = DayOf(NowUnix());
  const auto& reports = PlayTimeReports::Instance();
  // Empty when no fetched day is known; the total passed in is then used as it is.
  const auto fetchedDay = reports.FetchedDay(uid);
  // Yesterday's total no longer counts after midnight in UTC+7.
  if (gameTimeFromServer > 0 && fetchedDay && *fetchedDay != today) gameTimeFromServer = 0;
  const auto entry = GetCacheAntiAddictionCacheDataByUid(uid);
  if (!entry) return gameTimeFromServer;
  // Evaluated after a stale total has been set to 0. Records then count in full, because no
  // service figure holds their reported part.
  const bool withServer = gameTimeFromServer > 0;
  const auto midnight = MidnightOf(today);
  std::int64_t sum = 0;
  for (const auto& record : entry->PlaytimeRecords) {
    const auto day = DayOf(record.StartUnix);
    if (day == today) {
      // With a total of 3600 and a record of 1200 seconds of which 900 are reported, only 300 are
      // added, giving 3900. Without a total the full 1200 count.
      sum += withServer ? record.Playtime - record.HasReportedTimes : record.Playtime;
    } else if (day == today - 1) {
      // Covers a session that ran across midnight: it belongs to yesterday by its start, but the
      // seconds after midnight use up today's limit.
      sum += TodayPart(record, midnight, withServer ? record.HasReportedTimes : 0);
    }
  }
  // Seconds reported after the fetch have left the unreported part above, yet the older total
  // lacks them. Without this line the day's time would drop after each successful upload.
  if (withServer) sum += reports.ReportedSinceFetch(uid);
  return gameTimeFromServer + sum;
}

qm::Observable<Model::GetGameTime::Base> AntiAddictionPolicy_Vietnam::GetGameTimeObservable(
    Client::RealNameClientBase& realNameClient) {
  using Outcome = Model::GetGameTime::Base;
  // Client and uid are copied because the deferred block runs on subscription, when the reference
  // passed in may no longer be valid.
  auto client = realNameClient.Client;
  const auto info = realNameClient.GetCurrentRealNameInfo();
  const std::string uid = info ? info->Uid : std::string();
  // Asked only between reports: a total asked while a report is on its way may or may not hold
  // it, and its seconds would then count twice or not at all.
  return qm::Observables::Defer([client, uid] {
    // Each subscription gets its own subject and so its own request. The subject keeps its final
    // value, so nothing is lost if the fetch has to wait for a report first.
    auto result = std::make_shared<qm::AsyncSubject<Outcome>>();
    PlayTimeReports::Instance().WhenNoReport(uid, [client, uid, result] {
      FetchDayTotal(client, uid, result).Detach(std::string(kTag) + "GetGameTime");
    });
    return result->AsObservable();
  });
}

bool AntiAddictionPolicy_Vietnam::IsReportingGameTime() const {
  return PlayTimeReports::Instance().IsReporting();
}

void AntiAddictionPolicy_Vietnam::UploadGameTime(Client::RealNameClientBase& realNameClient) {
  const auto info = realNameClient.GetCurrentRealNameInfo();
  if (!info) return;
  const std::string uid = info->Uid;
  auto& reports = PlayTimeReports::Instance();
  // The guard is the account's, not this object's: the next status check's policy must not send
  // again what this one's report still carries.
  if (!reports.CanReport(uid)) {
    qm::Log::Info(std::string(kTag) +
                  "UploadGameTime: a report or the day's total is still on its way");
    return;
  }
  const auto entry = GetCacheAntiAddictionCacheDataByUid(uid);
  if (!entry) return;
  // Read once, so that the filter, the midnight bound and `BeginReport` agree on the day even if
  // midnight passes during the loop.
  const auto today = DayOf(NowUnix());
  std::vector<PlayTimeReports::Sent> sent;
  std::int64_t seconds = 0;
  const auto midnight = MidnightOf(today);
  for (const auto& record : entry->PlaytimeRecords) {
    const auto day = DayOf(record.StartUnix);
    if ((day != today && day != today - 1) || record.HasReportedTimes >= record.Playtime) continue;
    seconds += record.Playtime - record.HasReportedTimes;
    // The service is sent all unreported seconds, while `part` is just the share that falls on
    // today. A session begun 600 seconds before midnight, 900 long with 300 reported, adds 600 to
    // the request and has a part of 300.
    const std::int64_t part = day == today ? record.Playtime - record.HasReportedTimes
                                           : TodayPart(record, midnight, record.HasReportedTimes);
    // The play time is recorded as it is now; `MarkReported` later uses this figure as the new
    // mark.
    sent.push_back({record.StartUnix, record.Playtime, part});
  }
  Idcheck::V1::GameTimeReportRequest request;
  request.Seconds = seconds;
  request.Country = "VN";
  // Opened before sending, so a further upload of this account finds the guard closed. The
  // callback captures only the uid, as the policy may be gone when it runs.
  reports.BeginReport(uid, std::move(sent), today);
  ReportGameTime(realNameClient.Client, request, [uid](std::exception_ptr failure) {
    auto& reports = PlayTimeReports::Instance();
    if (failure) {
      // The records are not marked, so the same seconds go out with the next report.
      reports.EndReport(uid, false);
      const auto mapped = RealNameFailure::Map(failure, Model::FailureTerms::GetGameTime());
      qm::Log::Error(std::string(kTag) + "UploadGameTime Fail:" +
                     std::to_string(mapped.StatusCode) + " " + mapped.RawMessage.value_or(""));
      return;
    }
    qm::Log::Info(std::string(kTag) + "UploadGameTime Success");
    // The order matters: the records are marked while the report is still open. Ending it first
    // would let a new report or a waiting fetch start from marks that are out of date.
    MarkReported(uid, reports.Carried(uid));
    reports.EndReport(uid, true);
  });
}

std::string AntiAddictionPolicy_Vietnam::GetCleanOSInfo(const std::string& operatingSystem) {
  try {
    // Keeps the text up to the first API level after a slash: "Android OS 13 / API-33 (build)"
    // becomes "Android OS 13 / API-33". Text without one is kept whole, and both are then cut to
    // the prefix length.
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
  // A missing device id is logged and the login is still reported, without it.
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
            // Captures of a coroutine lambda live in the closure, not in the coroutine's frame.
            // The closure must outlive the call, so do not rewrite this as a temporary lambda
            // invoked in place.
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
  // Succeeds at once and sends nothing: without a purchase limit there is no total to keep.
  return qm::Observables::Return(
      Model::UploadPurchasedAmount::Base::Ok(Model::UploadPurchasedAmountResult{}));
}

}  // namespace Quillmarsh::RealName::AntiAddictionPolicy
