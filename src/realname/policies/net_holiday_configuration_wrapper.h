#pragma once

// The official vacation and working-day calendar: downloaded from the content host, revalidated
// with the digest of the kept copy ("If-None-Match"), kept as a plain compact copy, and merged
// into the configuration manager's `WorkDays` (weekend days that are working days) and
// `TiaoXiuDays` (weekday rest days that are no statutory holiday). The lists only grow.
//
// The sync is started and delivered on the main thread; the download runs on the HTTP and pool
// threads.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/observable.h"
#include "platform/async/task.h"
#include "platform/http/http_client.h"
#include "realname/core/real_name_client_base.h"
#include "realname/core/real_name_models.h"
#include "realname/core/vacation_and_workday_config.h"
#include "service_core/core/api_exception.h"

namespace Quillmarsh::RealName::Wrapper {

struct IdcheckClientExtension {
  // GET "<baseUrl>/RealNameVacation/VacationAndWorkdayConfig.data" through `httpClient`. A status
  // other than 200 (304 included) throws `ApiException` "Response Status Code was not expected.";
  // bad JSON throws status 35.
  static qm::Task<VacationAndWorkdayConfig> GetVacationAndWorkdayConfigAsync(
      std::shared_ptr<qm::http::HttpClient> httpClient, std::string baseUrl, std::string md5,
      qm::CancellationToken cancel = {});
  static bool ContentIsGzipEncoded(const Services::Core::Errors::HeaderMap& headers);
};

struct NetHolidayConfigurationWrapper {
  // "https://<svrUrlHost>/game".
  static std::string SvrUrl();
  static std::string SvrUrlDEV();
  static std::string NetHolidayConfigCachePath();

  // Downloads, merges and keeps the calendar; 304 is `Ok` and changes nothing. One result on
  // the main thread, never an observable error.
  static qm::Observable<Model::GetNetHolidayConfig::Base> GetVacationAndWorkdayConfigAsync(
      Client::RealNameClientBase& realNameClient);

  static std::optional<std::vector<qm::DateTimeOffset>> ConvertToTiaoXiuDays(
      const std::optional<VacationAndWorkdayConfig>& config);
  static std::optional<std::vector<qm::DateTimeOffset>> ConvertToWorkDays(
      const std::optional<VacationAndWorkdayConfig>& config);
  static void UpdateWorkDaysAndTiaoXiuDays(const std::vector<qm::DateTimeOffset>& workDays,
                                           const std::vector<qm::DateTimeOffset>& tiaoXiuDays);
  static void UpdateNetHolidayConfigCache(const std::optional<VacationAndWorkdayConfig>& config);
};

}  // namespace Quillmarsh::RealName::Wrapper
