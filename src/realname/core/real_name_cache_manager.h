#pragma once

// The one reader and writer of the component's files: the enciphered identity and anti-addiction
// dictionaries (keyed by user id, entry version "4") and the plain copy of the holiday calendar.
// A missing, empty, undecipherable or unparsable file reads as absent; an entry of a newer version,
// or without an integer version, reads as absent too. Saving an entry keeps the other users'
// entries. Write failures are thrown to the caller.
//
// Main thread; each load and save reads or rewrites the whole (small) file.

#include <optional>
#include <string>
#include <string_view>

#include "realname/core/real_name_cache_data.h"
#include "realname/core/vacation_and_workday_config.h"

namespace Quillmarsh::RealName::Utils {

class RealNameCacheManager {
 public:
  static constexpr std::string_view Version = "4";

  static RealNameCacheManager& Instance();

  std::optional<RealNameCacheDataDict> LoadRealNameCacheData(const std::string& path) const;
  std::optional<RealNameCacheDataItem> LoadRealNameCacheDataByUid(const std::string& uid,
                                                                  const std::string& path) const;
  void SaveRealNameCacheData(const RealNameCacheDataItem& item, const std::string& path) const;

  std::optional<AntiAddictionCacheDataDict> LoadAntiAddictionCacheData(
      const std::string& path) const;
  std::optional<AntiAddictionCacheDataItem> LoadAntiAddictionCacheDataByUid(
      const std::string& uid, const std::string& path) const;
  void SaveAntiAddictionCacheData(const AntiAddictionCacheDataItem& item,
                                  const std::string& path) const;

  std::optional<Wrapper::VacationAndWorkdayConfig> LoadNetHolidayConfigCache(
      const std::string& path) const;
  // Leaves an existing file untouched when `config` is none.
  void SaveNetHolidayConfigCache(
      const std::string& path,
      const std::optional<Wrapper::VacationAndWorkdayConfig>& config) const;
  // A kept calendar that reads but does not convert (a date beyond year 9999) is renamed aside
  // ("<file>.damaged"), logged with `reason`, so the next download neither revalidates it nor
  // meets it again.
  void SetAsideNetHolidayConfigCache(const std::string& path, const std::string& reason) const;

  // A stored version that this build reads: a decimal integer no greater than ours.
  static bool IsReadableVersion(const std::optional<std::string>& version);
};

}  // namespace Quillmarsh::RealName::Utils
