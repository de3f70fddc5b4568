#pragma once

// The one place where the real-name and anti-addiction component reads its settings. Every query
// reads the live records of the distribution configuration; the run-time setters write into those
// same records, so a setter's value holds for the rest of the process. A distribution without a
// real-name or anti-addiction record answers with the defaults, and a setter creates the record.
// The manager also owns the built-in calendar, spending-band and identity-number tables; only
// the official calendar adds to `WorkDays` and `TiaoXiuDays`.
//
// `Instance` is safe under concurrent first use; everything else runs on the main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/date_time.h"
#include "sdk_foundation/config/game_config.h"
#include "sdk_foundation/config/realname_config.h"
#include "sdk_foundation/config/sdk_types.h"

namespace Quillmarsh::RealName::RealNameInfoSourcePolicy {
class RealNameInfoSourcePolicy;
}
namespace Quillmarsh::RealName::RealNameVerificationPolicy {
class RealNameVerificationPolicy;
}
namespace Quillmarsh::RealName::AntiAddictionPolicy {
class AntiAddictionPolicy;
}

namespace Quillmarsh::RealName::Config {

using ZaraDuz::Config::UniversalSdkType;

// A China spending band for minors: ages [AgeStart, AgeEnd), caps in yuan.
struct PaymentLimit_China_2024 {
  std::uint32_t AgeStart = 0;
  std::uint32_t AgeEnd = 0;
  float MonthlyLimit = 0;
  float OnceLimit = 0;
};

// The century of a 12-digit Vietnam citizen-identity number, by its fourth digit.
struct GenderNumberWithYear {
  std::int32_t MaleNumber = 0;
  std::int32_t FemaleNumber = 0;
  std::int32_t FromYear = 0;
  std::int32_t ToYear = 0;
};

class RealNameConfigManager {
 public:
  static RealNameConfigManager& Instance();
  static qm::TimeSpan chinaOffset() { return qm::TimeSpan::FromParts(0, 8, 0, 0); }

  bool IsRealNameEnabled() const;
  bool IsRealNameSkipAllowed() const;
  std::int32_t GetRealNameCacheDays() const;
  bool IsShowExitGameButtonVerifyRealName() const;
  bool IsShowLogoutButtonVerifyRealName() const;
  bool IsAntiAddictionEnabled() const;
  bool IsStrictAntiAddictionEnabled() const;
  bool IsCadpaLimit() const;
  std::uint32_t GetAgeOfCadpa() const;
  bool UseTiaoXiu() const;
  bool IsShowExitGameButtonAntiAddiction() const;
  bool IsShowLogoutButtonAntiAddiction() const;
  bool UseStrictMode() const { return true; }
  std::shared_ptr<ZaraDuz::Config::GameConfig> GetGameConfig() const;

  void SetRealNameEnabled(bool isEnable);
  void SetAntiAddictionEnabled(bool isEnable);
  void SetStrictAntiAddictionEnabled(bool isEnable);
  void SetAllowSkipRealName(bool allowSkip);

  // The first row for `loginType`, in file order. Without one these throw the configuration
  // error that names the distribution and the login type.
  ZaraDuz::Config::RealNameRelationConfig FindRealNameRelation(UniversalSdkType loginType,
                                                               bool forSource) const;
  ZaraDuz::Config::AntiAddictionRelationConfig FindAntiAddictionRelation(
      UniversalSdkType loginType) const;

  // A new policy for the login type. A row value outside its enumeration throws: the "not found"
  // error for the source, an out-of-range error for the other two.
  std::shared_ptr<RealNameInfoSourcePolicy::RealNameInfoSourcePolicy> GetRealNameInfoSourcePolicy(
      UniversalSdkType loginType) const;
  std::shared_ptr<RealNameVerificationPolicy::RealNameVerificationPolicy> GetRealNameVerifyPolicy(
      UniversalSdkType loginType) const;
  std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy> GetAntiAddictionPolicy(
      UniversalSdkType loginType) const;
  // A new policy for a row value; an out-of-range value throws `std::out_of_range`.
  std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy> MakeAntiAddictionPolicy(
      ZaraDuz::Config::AntiAddictionCheckPolicy policy) const;
  // What the anti-addiction client installs when limits are off.
  std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy> MakeNoLimitAntiAddictionPolicy() const;
  // The matching row, or none; never throws.
  std::optional<ZaraDuz::Config::AntiAddictionRelationConfig> GetAntiAddictionPolicyPermissive(
      UniversalSdkType loginType) const;

  // Table lookups. A day is in a list when some entry's date, read in its own offset, equals the
  // date of `day` in China time.
  static bool ContainsChinaDate(const std::vector<qm::DateTimeOffset>& list,
                                const qm::DateTimeOffset& day);
  // The band of a minor's age (the last matching row), or none.
  std::optional<PaymentLimit_China_2024> FindPaymentLimit(std::uint32_t age) const;
  // The first row whose male or female number is `digit`.
  std::optional<GenderNumberWithYear> FindCenturyRow(int digit) const;
  // A 9-digit card number begins with an issuing-place prefix listed for its first digit.
  bool HasKnownAuthPlacePrefix(std::string_view number) const;

  std::vector<qm::DateTimeOffset> TiaoXiuDays;
  std::vector<qm::DateTimeOffset> Holidays;
  std::vector<qm::DateTimeOffset> WorkDays;
  std::vector<PaymentLimit_China_2024> PaymentLimitChina2024;
  std::vector<GenderNumberWithYear> GenderNumberWithYears;
  std::map<std::string, std::vector<std::string>> CmndAuthPlacePrefix2Id;

  // Fills the tables.
  RealNameConfigManager();

  static constexpr const char* kSourceNotFound =
      "未找到当前登录类型相关联的实名信息来源策略配置，如果当前渠道不需要实名功能，或者使用的是渠道"
      "自身"
      "的实名功能，例如尚游，请前往编辑器上方的，羽沼中台-"
      "》多渠道打包，找到当前渠道配置下的实名配置节点"
      "，取消勾选，当前执行的渠道配置名称为：{0}，当前登录类型为：{1}";
  static constexpr const char* kVerifyNotFound =
      "未找到当前登录类型相关联的实名信息校验策略配置，如果当前渠道不需要实名功能，或者使用的是渠道"
      "自身"
      "的实名功能，例如尚游，请前往编辑器上方的，羽沼中台-"
      "》多渠道打包，找到当前渠道配置下的实名配置节点"
      "，取消勾选，当前执行的渠道配置名称为：{0}，当前登录类型为：{1}";
  static constexpr const char* kAntiAddictionNotFound =
      "未找到当前登录类型相关联的防沉迷策略配置，如果当前渠道不需要防沉迷功能，或者使用的是渠道自身"
      "的防"
      "沉迷功能，例如尚游，请前往编辑器上方的，羽沼中台-"
      "》多渠道打包，找到当前渠道配置下的实名配置节点，"
      "取消勾选，当前执行的渠道配置名称为：{0},当前登录类型为：{1}";

 private:
  // The live records; a setter makes a missing one.
  ZaraDuz::Config::RealNameChannelConfig* RealName(bool create) const;
  ZaraDuz::Config::AntiAddictionChannelConfig* AntiAddiction(bool create) const;
  // The live record, or the defaults without one.
  const ZaraDuz::Config::RealNameChannelConfig& RealNameRecord() const;
  const ZaraDuz::Config::AntiAddictionChannelConfig& AntiAddictionRecord() const;
  [[noreturn]] void ThrowNotFound(const char* pattern, UniversalSdkType loginType) const;
};

}  // namespace Quillmarsh::RealName::Config
