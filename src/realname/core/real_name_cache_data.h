#pragma once

// The records of the component's cache files: the identity dictionary and the anti-addiction
// dictionary, each keyed by user id. Fields are written in this order, unset texts as null.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/fields.h"
#include "realname/core/real_name_models.h"
#include "sdk_foundation/util/ordered_map.h"

namespace Quillmarsh::RealName::Utils {

namespace json = qm::json;

struct RealNameCacheDataItem {
  std::optional<std::string> IdCardNumber;
  std::optional<std::string> Version;
  std::optional<std::string> Tag;
  Model::DataFrom DataFrom = Model::DataFrom::Local;
  std::int64_t BirthDay = 0;  // Unix seconds
  std::optional<std::string> Name;
  std::optional<std::string> Uid;
  std::int64_t LastUpdateTime = 0;  // Unix seconds of the server clock
  std::optional<std::string> Extra;

  static constexpr auto kFields =
      json::Fields(json::Optional("IdCardNumber", &RealNameCacheDataItem::IdCardNumber),
                   json::Optional("Version", &RealNameCacheDataItem::Version),
                   json::Optional("Tag", &RealNameCacheDataItem::Tag),
                   json::Optional("DataFrom", &RealNameCacheDataItem::DataFrom).ByName(),
                   json::Optional("BirthDay", &RealNameCacheDataItem::BirthDay),
                   json::Optional("Name", &RealNameCacheDataItem::Name),
                   json::Optional("Uid", &RealNameCacheDataItem::Uid),
                   json::Optional("LastUpdateTime", &RealNameCacheDataItem::LastUpdateTime),
                   json::Optional("Extra", &RealNameCacheDataItem::Extra))
          .Named("Quillmarsh.RealName.Utils.RealNameCacheDataItem");
};

struct RealNameCacheDataDict {
  ZaraDuz::Util::OrderedMap<std::optional<RealNameCacheDataItem>> Datas;

  static constexpr auto kFields =
      json::Fields(json::Optional("Datas", &RealNameCacheDataDict::Datas))
          .Named("Quillmarsh.RealName.Utils.RealNameCacheDataDict");
};

struct AntiAddictionPlaytimeRecord {
  std::int64_t HasReportedTimes = 0;  // seconds of `Playtime` already reported
  bool Alive = false;
  std::int64_t StartUnix = 0;  // identifies the record within its entry
  std::int64_t EndUnix = 0;
  std::int64_t Playtime = 0;  // EndUnix - StartUnix
  std::optional<std::string> Extra;

  static constexpr auto kFields =
      json::Fields(
          json::Optional("HasReportedTimes", &AntiAddictionPlaytimeRecord::HasReportedTimes),
          json::Optional("Alive", &AntiAddictionPlaytimeRecord::Alive),
          json::Optional("StartUnix", &AntiAddictionPlaytimeRecord::StartUnix),
          json::Optional("EndUnix", &AntiAddictionPlaytimeRecord::EndUnix),
          json::Optional("Playtime", &AntiAddictionPlaytimeRecord::Playtime),
          json::Optional("Extra", &AntiAddictionPlaytimeRecord::Extra))
          .Named("Quillmarsh.RealName.Utils.AntiAddictionPlaytimeRecord");
};

struct AntiAddictionPurchaseRecord {
  std::int64_t PurchaseTime = 0;
  double PurchaseAmount = 0;
  std::optional<std::string> Extra;

  static constexpr auto kFields =
      json::Fields(json::Optional("PurchaseTime", &AntiAddictionPurchaseRecord::PurchaseTime),
                   json::Optional("PurchaseAmount", &AntiAddictionPurchaseRecord::PurchaseAmount),
                   json::Optional("Extra", &AntiAddictionPurchaseRecord::Extra))
          .Named("Quillmarsh.RealName.Utils.AntiAddictionPurchaseRecord");
};

struct AntiAddictionCacheDataItem {
  std::optional<std::string> Version;
  std::optional<std::string> Tag;
  std::optional<std::string> Uid;
  double MonthPurchaseAmount = 0;
  std::int64_t PurchaseMonthUnix = 0;
  std::vector<AntiAddictionPlaytimeRecord> PlaytimeRecords;
  std::vector<AntiAddictionPurchaseRecord> PurchaseRecords;

  static constexpr auto kFields =
      json::Fields(
          json::Optional("Version", &AntiAddictionCacheDataItem::Version),
          json::Optional("Tag", &AntiAddictionCacheDataItem::Tag),
          json::Optional("Uid", &AntiAddictionCacheDataItem::Uid),
          json::Optional("MonthPurchaseAmount", &AntiAddictionCacheDataItem::MonthPurchaseAmount),
          json::Optional("PurchaseMonthUnix", &AntiAddictionCacheDataItem::PurchaseMonthUnix),
          json::Optional("PlaytimeRecords", &AntiAddictionCacheDataItem::PlaytimeRecords),
          json::Optional("PurchaseRecords", &AntiAddictionCacheDataItem::PurchaseRecords))
          .Named("Quillmarsh.RealName.Utils.AntiAddictionCacheDataItem");
};

struct AntiAddictionCacheDataDict {
  ZaraDuz::Util::OrderedMap<std::optional<AntiAddictionCacheDataItem>> Datas;

  static constexpr auto kFields =
      json::Fields(json::Optional("Datas", &AntiAddictionCacheDataDict::Datas))
          .Named("Quillmarsh.RealName.Utils.AntiAddictionCacheDataDict");
};

}  // namespace Quillmarsh::RealName::Utils
