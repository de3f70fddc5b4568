/*
 * Fetches the vacation and working-day calendar, turns it into single China days and merges them
 * into the configuration manager's lists. The sync hashes the kept copy and sends that digest with
 * a GET; a 200 reply is parsed, converted, merged and then saved, in that order. A 304 travels as
 * an exception and becomes success again at the end of the stream. The conversion reads the
 * statutory holidays of the configuration manager as they stand at that moment, so a holiday added
 * later does not take back a day already merged.
 */
#include "realname/policies/net_holiday_configuration_wrapper.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_set>

#include "platform/archive/gzip.h"
#include "platform/base/console.h"
#include "platform/crypto/bytes.h"
#include "platform/http/http_errors.h"
#include "platform/json/binder.h"
#include "platform/settings/settings.h"
#include "platform/text/strings.h"
#include "realname/core/observable_result.h"
#include "realname/core/real_name_cache_manager.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "sdk_foundation/util/file_util.h"
#include "service_core/clients/service_client.h"

namespace Quillmarsh::RealName::Wrapper {

namespace {

using Services::Core::Errors::ApiException;
using Services::Core::Errors::ErrorResponse;
using Outcome = Model::GetNetHolidayConfig::Base;
using DayList = std::vector<qm::DateTimeOffset>;

const char* const kTag = "[AntiAddictionPolicy_ChinaMainLand] ";
// Shared by a reply over the size limit and one that fails to inflate or parse, so both reach the
// error mapping alike.
const char* const kUnreadable =
    "Could not deserialize the response body stream as "
    "Quillmarsh.RealName.Wrapper.VacationAndWorkdayConfig.";

// Moves the offset, not the instant, so that `DayOfWeek` reads the date in China. At +08:00,
// 1704038400 is Monday 2024-01-01 00:00, while in UTC it is still Sunday 16:00.
qm::DateTimeOffset ChinaDay(std::int64_t unixSeconds) {
  return qm::DateTimeOffset::FromUnixSeconds(unixSeconds)
      .ToOffset(Config::RealNameConfigManager::chinaOffset());
}

// Days are told apart by instant, as `DateTimeOffset` compares them; sets keep the merge linear
// for a vacation of any length.
using DaySet = std::unordered_set<std::int64_t>;

// Unix time counts no leap seconds, so division by this constant gives whole day numbers.
constexpr std::int64_t kDaySeconds = 86400;

DaySet InstantsOf(const std::vector<qm::DateTimeOffset>& list) {
  DaySet set;
  set.reserve(list.size());
  for (const auto& day : list)
    set.insert(day.UtcTicks());
  return set;
}

// The kept copy is current (304): nothing to merge or keep.
bool IsNotModified(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined, so it has to be ruled out first.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException<ErrorResponse>& e) {
    return e.StatusCode() == 304;
  } catch (...) {
    return false;
  }
}

// The days of the vacations seen so far, as ranges of day numbers [from, to) for each second of
// the day that a vacation starts at: two starts a whole number of days apart give the same
// instants. Overlapping vacations are thus expanded once, however many repeat the same days.
class ExpandedDays {
 public:
  // Calls `visit(day)` in ascending order for each day number of [from, to) that no earlier call
  // covered, then marks the range as covered.
  template <class Visit>
  void Expand(std::int64_t phase, std::int64_t from, std::int64_t to, Visit&& visit) {
    // A start second not seen before gets an empty map here. Vacations that start at different
    // seconds of the day never share days, as their instants differ.
    auto& ranges = byPhase_[phase];
    std::int64_t at = from;
    // The range before `next` is the one that can cover `at`. With [10,13) held, a call for
    // [12,16) starts at 13, visits 13, 14 and 15, and leaves the single range [10,16).
    auto next = ranges.upper_bound(at);
    if (next != ranges.begin() && std::prev(next)->second > at) at = std::prev(next)->second;
    // Ranges are disjoint and never touch, so `at` is uncovered here and after each range.
    while (at < to) {
      next = ranges.upper_bound(at);
      // A gap ends at the next covered range or at `to`. With [10,12) and [14,15) held, a call for
      // [11,16) visits 12 and 13, jumps to 15, and visits 15.
      const std::int64_t gapEnd = next == ranges.end() ? to : std::min(to, next->first);
      for (std::int64_t day = at; day < gapEnd; ++day)
        visit(day);
      // The last gap reached `to`, and `next` is the end iterator, which must not be dereferenced
      // below.
      if (next == ranges.end()) break;
      at = next->second;
    }
    auto first = ranges.lower_bound(from);
    // `>=` also takes in a range that merely touches: [10,12) and a new [12,14) become [10,14).
    // The loop above depends on this, since after a jump to the end of one range it would visit
    // again the days of another that began right there.
    if (first != ranges.begin() && std::prev(first)->second >= from) --first;
    auto last = first;
    std::int64_t mergedFrom = from;
    std::int64_t mergedTo = to;
    // `<=` joins a range that starts exactly at `to`, for the same reason.
    for (; last != ranges.end() && last->first <= to; ++last) {
      mergedFrom = std::min(mergedFrom, last->first);
      mergedTo = std::max(mergedTo, last->second);
    }
    // The old ranges go first because `emplace` leaves an existing key alone: with [10,13) still
    // present, the wider [10,16) would be dropped.
    ranges.erase(first, last);
    ranges.emplace(mergedFrom, mergedTo);
  }

 private:
  // Start second of the day, then the first day number of a range, mapped to the day number after
  // its last.
  std::map<std::int64_t, std::map<std::int64_t, std::int64_t>> byPhase_;
};

// Appends the days of `more` whose instant is not held yet. `held` also grows with each new day,
// so repeats within `more` are dropped too, and merging the same calendar twice changes nothing.
void Merge(std::vector<qm::DateTimeOffset>& into, const std::vector<qm::DateTimeOffset>& more) {
  auto held = InstantsOf(into);
  for (const auto& day : more) {
    if (held.insert(day.UtcTicks()).second) into.push_back(day);
  }
  // The appended days arrive in no set order, so the whole list is sorted once at the end.
  std::sort(into.begin(), into.end());
}

}  // namespace

std::string NetHolidayConfigurationWrapper::SvrUrl() {
  return "https://" + qm::Settings::Current().svrUrlHost + "/game";
}

std::string NetHolidayConfigurationWrapper::SvrUrlDEV() {
  return "https://" + qm::Settings::Current().svrUrlDevHost + "/game-test";
}

// The digest is read from this file and the reply is saved to it. The two must stay the same file,
// or the digest sent would not describe the calendar that is held.
std::string NetHolidayConfigurationWrapper::NetHolidayConfigCachePath() {
  return ZaraDuz::Util::FileUtil::InternalPersistentPath() +
         "/AntiAddiction/VacationAndWorkdayConfig.data";
}

bool IdcheckClientExtension::ContentIsGzipEncoded(
    const Services::Core::Errors::HeaderMap& headers) {
  return Services::Clients::ContentIsGzipEncoded(headers);
}

qm::Task<VacationAndWorkdayConfig> IdcheckClientExtension::GetVacationAndWorkdayConfigAsync(
    std::shared_ptr<qm::http::HttpClient> httpClient, std::string baseUrl, std::string md5,
    qm::CancellationToken cancel) {
  while (!baseUrl.empty() && baseUrl.back() == '/')
    baseUrl.pop_back();
  qm::http::HttpRequest request;
  request.method = "GET";
  request.url = baseUrl + "/RealNameVacation/VacationAndWorkdayConfig.data";
  request.body = std::string();
  request.headers.Set("Content-Type", "application/json; charset=utf-8");
  request.headers.Add("Accept", "application/json");
  request.headers.Add("Accept-Encoding", "gzip");
  // An empty digest sends no condition, so the server has no ground to answer 304.
  if (!md5.empty()) request.headers.Set("If-None-Match", md5);
  request.completion = qm::http::Completion::WholeBody;
  // Parsed whole, so held, once inflated, to what a service reply may hold: a larger one is
  // unreadable.
  request.bodyLimit = Services::Clients::kReplyLimit;
  std::optional<qm::http::HttpResponse> sent;
  std::exception_ptr sendFailure;
  try {
    // The code after the wait uses its own locals alone, so inflating and parsing may run on
    // whichever thread resumes it.
    sent = co_await Services::Clients::SendStageAsync(std::move(httpClient), std::move(request),
                                                      Services::Clients::Offline::Try, cancel)
               .ResumeAnywhere();
  } catch (...) {
    sendFailure = std::current_exception();
  }
  if (sendFailure) {
    // An oversized body is turned into the unreadable reply. Every other failure leaves here
    // unchanged, with its own type and status.
    try {
      std::rethrow_exception(sendFailure);
    } catch (const ApiException<ErrorResponse>& e) {
      if (qm::http::KindOf(e.Inner()) != qm::http::FailureKind::TooLarge) throw;
      throw ApiException<ErrorResponse>(kUnreadable, 35, std::string(), std::nullopt, e.Inner());
    }
  }
  const auto& response = *sent;
  const auto headers = Services::Clients::CollectHeaders(response);
  // `IsNotModified` reads this status later, so the exception must carry the server's own number:
  // 304 becomes success, 404 a failure.
  if (response.statusCode != 200) {
    throw ApiException<ErrorResponse>("Response Status Code was not expected.", response.statusCode,
                                      std::string(), headers);
  }
  if (!response.body) {
    throw ApiException<ErrorResponse>("Content is null", 200, std::string(), headers);
  }
  std::string text = *response.body;
  std::exception_ptr failure;
  // Noted here and thrown after the try, because a throw inside it would be caught below and come
  // out as status 35.
  bool nothing = false;
  try {
    if (ContentIsGzipEncoded(headers)) {
      // The limit is applied again to the output, as a small gzip body can inflate to many times
      // its size.
      const auto plain =
          qm::archive::GzipDecompress(qm::crypto::AsBytes(text), Services::Clients::kReplyLimit);
      text.assign(plain.begin(), plain.end());
    }
    // Tested before parsing, since blank text is not JSON and would count as unreadable instead of
    // empty.
    if (qm::text::IsBlank(text)) {
      nothing = true;
    } else {
      const auto value = qm::json::Parse(text);
      if (value.IsNull()) {
        nothing = true;
      } else {
        // Inside the try, so a throw from the conversion is reported as an unreadable reply as
        // well.
        co_return qm::json::FromValue<VacationAndWorkdayConfig>(value);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // An empty body or JSON null holds no calendar: nothing to merge, an unknown failure.
  if (nothing) throw std::runtime_error("The calendar reply holds no calendar");
  throw ApiException<ErrorResponse>(kUnreadable, 35, std::string(), headers, failure);
}

// Expands each vacation, a start in Unix seconds (`Item1`) and a number of days (`Item2`), and
// keeps the weekdays that are not statutory holidays. A start of 1704038400 with 3 days covers 1
// to 3 January 2024 in China; if the 1st is a holiday, the 2nd and 3rd remain.
std::optional<std::vector<qm::DateTimeOffset>> NetHolidayConfigurationWrapper::ConvertToTiaoXiuDays(
    const std::optional<VacationAndWorkdayConfig>& config) {
  if (!config) return std::nullopt;
  const auto holidays = InstantsOf(Config::RealNameConfigManager::Instance().Holidays);
  std::vector<qm::DateTimeOffset> days;
  ExpandedDays expanded;
  for (const auto& vacation : config->VacationDays) {
    // A vacation of no days adds nothing, and `Expand` would store an empty range for it.
    if (vacation.Item2 == 0) continue;
    const auto first = ChinaDay(vacation.Item1);
    // Rounds down, where C++ division rounds towards zero, so that `phase` stays within 0 to
    // 86399. For -1 the quotient 0 becomes day -1 with phase 86399; 1704038400 gives day 19722
    // with phase 57600.
    const std::int64_t firstDay =
        vacation.Item1 / kDaySeconds - (vacation.Item1 % kDaySeconds < 0 ? 1 : 0);
    const std::int64_t phase = vacation.Item1 - firstDay * kDaySeconds;
    expanded.Expand(phase, firstDay, firstDay + vacation.Item2, [&](std::int64_t dayNumber) {
      const auto day = first.AddDays(static_cast<double>(dayNumber - firstDay));
      const auto weekday = day.DayOfWeek();
      if (weekday == qm::DayOfWeek::Saturday || weekday == qm::DayOfWeek::Sunday) return;
      // Matches exact instants: a holiday held with another time of the same day would not exclude
      // it.
      if (holidays.contains(day.UtcTicks())) return;
      days.push_back(day);
    });
  }
  return days;
}

// Keeps the listed days that fall on a Saturday or Sunday in China, once for each instant and in
// the order of the calendar. A listed weekday is skipped, as it is no exception to the normal
// week.
std::optional<std::vector<qm::DateTimeOffset>> NetHolidayConfigurationWrapper::ConvertToWorkDays(
    const std::optional<VacationAndWorkdayConfig>& config) {
  if (!config) return std::nullopt;
  std::vector<qm::DateTimeOffset> days;
  DaySet kept;
  for (const auto seconds : config->WorkingDays) {
    const auto day = ChinaDay(seconds);
    const auto weekday = day.DayOfWeek();
    if (weekday != qm::DayOfWeek::Saturday && weekday != qm::DayOfWeek::Sunday) continue;
    if (kept.insert(day.UtcTicks()).second) days.push_back(day);
  }
  return days;
}

// Changes the shared lists without a lock, so it belongs on the main thread; the sync gets there
// with `ObserveOnMainThread`.
void NetHolidayConfigurationWrapper::UpdateWorkDaysAndTiaoXiuDays(
    const std::vector<qm::DateTimeOffset>& workDays,
    const std::vector<qm::DateTimeOffset>& tiaoXiuDays) {
  auto& config = Config::RealNameConfigManager::Instance();
  Merge(config.WorkDays, workDays);
  Merge(config.TiaoXiuDays, tiaoXiuDays);
}

void NetHolidayConfigurationWrapper::UpdateNetHolidayConfigCache(
    const std::optional<VacationAndWorkdayConfig>& config) {
  Utils::RealNameCacheManager::Instance().SaveNetHolidayConfigCache(NetHolidayConfigCachePath(),
                                                                    config);
}

qm::Observable<Outcome> NetHolidayConfigurationWrapper::GetVacationAndWorkdayConfigAsync(
    Client::RealNameClientBase& realNameClient) {
  auto md5 = ZaraDuz::Util::FileUtil::GetMD5HashFromFile(NetHolidayConfigCachePath());
  // Entity tags are compared character by character, so the case of the digest matters. The
  // `unsigned char` parameter matters too, as `toupper` is undefined for negative values.
  std::transform(md5.begin(), md5.end(), md5.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  auto http = realNameClient.HttpClient();
  const auto base = SvrUrl();
  // The request is made on subscription, but with the client and digest taken when this method was
  // called. The ten seconds cover the download and parsing, not the merge, which comes after the
  // move to the main thread.
  auto source =
      qm::Observables::Defer([http, base, md5] {
        return qm::Observables::FromTask(
            IdcheckClientExtension::GetVacationAndWorkdayConfigAsync(http, base, md5));
      })
          .Timeout(std::chrono::seconds(10))
          .Take(1)
          .ObserveOnMainThread()
          .Select([](const VacationAndWorkdayConfig& config) {
            qm::Log::Info(std::string(kTag) + "SyncNetHolidayConfig Success");
            UpdateWorkDaysAndTiaoXiuDays(ConvertToWorkDays(config).value_or(DayList{}),
                                         ConvertToTiaoXiuDays(config).value_or(DayList{}));
            // The days are already merged, so a copy that cannot be written is logged and the sync
            // still succeeds.
            try {
              UpdateNetHolidayConfigCache(config);
            } catch (...) {
              qm::Log::Exception(std::current_exception(),
                                 std::string(kTag) + "SyncNetHolidayConfig could not keep a copy");
            }
            return Outcome::Ok(Model::SyncNetHolidayConfigResult{});
          });
  return Utils::RecoverAsResult<Outcome>(std::move(source), [](std::exception_ptr error) {
    // Must come before the mapping, which would log an unchanged calendar as an error and return
    // it as a failure.
    if (IsNotModified(error)) return Outcome::Ok(Model::SyncNetHolidayConfigResult{});
    auto mapped = Model::RealNameFailure::Map(error, Model::FailureTerms::SyncNetHolidayConfig());
    qm::Log::Error(std::string(kTag) + "SyncNetHolidayConfig Fail:" +
                   std::to_string(mapped.StatusCode) + " " + mapped.RawMessage.value_or(""));
    return Outcome::Err(mapped.As<Model::SyncNetHolidayConfigError>());
  });
}

}  // namespace Quillmarsh::RealName::Wrapper
