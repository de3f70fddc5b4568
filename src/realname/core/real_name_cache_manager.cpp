#include "realname/core/real_name_cache_manager.h"

#include <charconv>
#include <filesystem>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/files/set_aside.h"
#include "platform/json/binder.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/json_util.h"

namespace Quillmarsh::RealName::Utils {

namespace {

using ZaraDuz::Util::FileUtil;
using ZaraDuz::Util::JsonUtil;

std::string CacheKey() {
  return qm::Settings::Current().realNameCacheKey;
}

std::string Describe(const std::exception_ptr& error) {
  return qm::DescribeException(error);
}

void EnsureFolder(const std::string& path) {
  const auto folder = FileUtil::HostPath(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
}

// The dictionary operations of both caches, told apart by their record and log texts.
template <class Dict>
struct CacheTexts;
template <>
struct CacheTexts<RealNameCacheDataDict> {
  static constexpr std::string_view kMissing = "RealNameCacheData file not exist";
  static constexpr std::string_view kLoadError = "LoadRealNameCacheData error: ";
  static constexpr std::string_view kNullItem =
      "RealNameCacheDataItem is null, but uid key exist in cache data";
  static constexpr std::string_view kByUidError = "LoadRealNameCacheDataByUid error: ";
  static constexpr std::string_view kIncompatible =
      "RealNameCacheDataItem version is not readable by this build: ";
  static constexpr std::string_view kSaved = "SaveRealNameCacheData success";
};
template <>
struct CacheTexts<AntiAddictionCacheDataDict> {
  static constexpr std::string_view kMissing = "AntiAddictionCacheData file not exist";
  static constexpr std::string_view kLoadError = "LoadAntiAddictionCacheData error: ";
  static constexpr std::string_view kNullItem =
      "AntiAddictionCacheDataItem is null, but uid key exist in cache data";
  static constexpr std::string_view kByUidError = "LoadAntiAddictionCacheDataByUid error: ";
  static constexpr std::string_view kIncompatible =
      "AntiAddictionCacheDataItem version is not readable by this build: ";
  static constexpr std::string_view kSaved = "[MT]SaveAntiAddictionCacheData success";
};

template <class Dict>
std::optional<Dict> LoadDict(const std::string& path) {
  using Texts = CacheTexts<Dict>;
  try {
    if (!FileUtil::Exists(path)) {
      qm::Log::Info(Texts::kMissing);
      return std::nullopt;
    }
    return JsonUtil::LoadJsonWithCrypt<Dict>(path, CacheKey());
  } catch (...) {
    qm::Log::Error(std::string(Texts::kLoadError) + Describe(std::current_exception()));
    return std::nullopt;
  }
}

template <class Dict, class Item>
std::optional<Item> LoadItem(const std::string& uid, const std::string& path) {
  using Texts = CacheTexts<Dict>;
  try {
    const auto dict = LoadDict<Dict>(path);
    if (!dict) return std::nullopt;
    const auto* entry = dict->Datas.Find(uid);
    if (!entry) return std::nullopt;
    if (!entry->has_value()) {
      qm::Log::Warning(Texts::kNullItem);
      return std::nullopt;
    }
    if (!RealNameCacheManager::IsReadableVersion((*entry)->Version)) {
      qm::Log::Warning(std::string(Texts::kIncompatible) + (*entry)->Version.value_or("null"));
      return std::nullopt;
    }
    return *entry;
  } catch (...) {
    qm::Log::Error(std::string(Texts::kByUidError) + Describe(std::current_exception()));
    return std::nullopt;
  }
}

template <class Dict, class Item>
void SaveItem(const Item& item, const std::string& path) {
  auto dict = LoadDict<Dict>(path).value_or(Dict{});
  dict.Datas.insert_or_assign(item.Uid.value_or(""), item);
  EnsureFolder(path);
  JsonUtil::SaveJsonWithCrypt(dict, path, CacheKey());
  qm::Log::Info(CacheTexts<Dict>::kSaved);
}

}  // namespace

RealNameCacheManager& RealNameCacheManager::Instance() {
  return qm::Slot<RealNameCacheManager>();
}

bool RealNameCacheManager::IsReadableVersion(const std::optional<std::string>& version) {
  if (!version || version->empty()) return false;
  long long value = 0;
  const char* begin = version->data();
  const char* end = begin + version->size();
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return false;
  return value <= 4;
}

std::optional<RealNameCacheDataDict> RealNameCacheManager::LoadRealNameCacheData(
    const std::string& path) const {
  return LoadDict<RealNameCacheDataDict>(path);
}

std::optional<RealNameCacheDataItem> RealNameCacheManager::LoadRealNameCacheDataByUid(
    const std::string& uid, const std::string& path) const {
  return LoadItem<RealNameCacheDataDict, RealNameCacheDataItem>(uid, path);
}

void RealNameCacheManager::SaveRealNameCacheData(const RealNameCacheDataItem& item,
                                                 const std::string& path) const {
  SaveItem<RealNameCacheDataDict>(item, path);
}

std::optional<AntiAddictionCacheDataDict> RealNameCacheManager::LoadAntiAddictionCacheData(
    const std::string& path) const {
  return LoadDict<AntiAddictionCacheDataDict>(path);
}

std::optional<AntiAddictionCacheDataItem> RealNameCacheManager::LoadAntiAddictionCacheDataByUid(
    const std::string& uid, const std::string& path) const {
  return LoadItem<AntiAddictionCacheDataDict, AntiAddictionCacheDataItem>(uid, path);
}

void RealNameCacheManager::SaveAntiAddictionCacheData(const AntiAddictionCacheDataItem& item,
                                                      const std::string& path) const {
  SaveItem<AntiAddictionCacheDataDict>(item, path);
}

std::optional<Wrapper::VacationAndWorkdayConfig> RealNameCacheManager::LoadNetHolidayConfigCache(
    const std::string& path) const {
  try {
    if (!FileUtil::Exists(path)) {
      qm::Log::Info("NetHolidayConfigCache file not exist");
      return std::nullopt;
    }
    const auto text = FileUtil::ReadFile(path);
    const auto value = qm::json::Parse(text, path);
    if (value.IsNull()) return std::nullopt;
    return qm::json::FromValue<Wrapper::VacationAndWorkdayConfig>(value);
  } catch (...) {
    qm::Log::Error("LoadNetHolidayConfigCache error: " + Describe(std::current_exception()));
    return std::nullopt;
  }
}

void RealNameCacheManager::SaveNetHolidayConfigCache(
    const std::string& path, const std::optional<Wrapper::VacationAndWorkdayConfig>& config) const {
  if (!FileUtil::Exists(path)) EnsureFolder(path);
  if (!config) return;
  FileUtil::WriteFile(path, qm::json::Write(*config));
}

void RealNameCacheManager::SetAsideNetHolidayConfigCache(const std::string& path,
                                                         const std::string& reason) const {
  std::error_code error;
  const auto aside = qm::files::SetAside(FileUtil::HostPath(path), error);
  if (error) {
    qm::Log::Error("NetHolidayConfigCache does not convert (" + reason +
                   ") and could not be set aside: " + error.message());
    return;
  }
  qm::Log::Error("NetHolidayConfigCache does not convert (" + reason + "); set aside as " +
                 aside.string());
}

}  // namespace Quillmarsh::RealName::Utils
