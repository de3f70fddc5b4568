#include "realname/core/real_name_config_manager.h"

#include <mutex>
#include <stdexcept>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/text/enum_names.h"
#include "platform/text/format.h"
#include "sdk_foundation/config/sdk_config_manager.h"

namespace Quillmarsh::RealName::Config {

namespace {

using ZaraDuz::Config::AntiAddictionChannelConfig;
using ZaraDuz::Config::RealNameChannelConfig;
using ZaraDuz::Config::SdkConfigManager;

// Made once even under concurrent first use.
struct ManagerSlot {
  std::once_flag once;
  std::unique_ptr<RealNameConfigManager> manager;
};

std::string Flag(bool value) {
  return value ? "True" : "False";
}

const RealNameChannelConfig& RealNameDefaults() {
  return qm::Slot<RealNameChannelConfig>();
}
const AntiAddictionChannelConfig& AntiAddictionDefaults() {
  return qm::Slot<AntiAddictionChannelConfig>();
}

}  // namespace

RealNameConfigManager& RealNameConfigManager::Instance() {
  auto& slot = qm::Slot<ManagerSlot>();
  std::call_once(slot.once, [&] { slot.manager = std::make_unique<RealNameConfigManager>(); });
  return *slot.manager;
}

std::shared_ptr<ZaraDuz::Config::GameConfig> RealNameConfigManager::GetGameConfig() const {
  return SdkConfigManager::gameConfig();
}

RealNameChannelConfig* RealNameConfigManager::RealName(bool create) const {
  const auto game = GetGameConfig();
  if (!game || !game->Distro) return nullptr;
  auto& ref = game->Distro->RealNameChannelConfig;
  if (!ref && create) ref = ZaraDuz::Util::Ref<RealNameChannelConfig>::Make();
  return ref.get();
}

AntiAddictionChannelConfig* RealNameConfigManager::AntiAddiction(bool create) const {
  const auto game = GetGameConfig();
  if (!game || !game->Distro) return nullptr;
  auto& ref = game->Distro->AntiAddictionChannelConfig;
  if (!ref && create) ref = ZaraDuz::Util::Ref<AntiAddictionChannelConfig>::Make();
  return ref.get();
}

#define QM_REALNAME_READ(Getter, Record, Defaults, Expression) \
  const auto* config = Record(false);                          \
  const auto& c = config ? *config : Defaults();               \
  static_cast<void>(c);                                        \
  return Expression;

bool RealNameConfigManager::IsRealNameEnabled() const {
  QM_REALNAME_READ(IsRealNameEnabled, RealName, RealNameDefaults, c.isEnabled)
}
bool RealNameConfigManager::IsRealNameSkipAllowed() const {
    QM_REALNAME_READ(IsRealNameSkipAllowed, RealName, RealNameDefaults, c.isAllowSkip)} std::int32_t
    RealNameConfigManager::GetRealNameCacheDays() const {
  QM_REALNAME_READ(GetRealNameCacheDays, RealName, RealNameDefaults, c.cacheTtl)
}
bool RealNameConfigManager::IsShowExitGameButtonVerifyRealName() const {
  QM_REALNAME_READ(IsShowExitGameButtonVerifyRealName, RealName, RealNameDefaults,
                   !c.UIOption || c.UIOption->isShowExitButton)
}
bool RealNameConfigManager::IsShowLogoutButtonVerifyRealName() const {
  QM_REALNAME_READ(IsShowLogoutButtonVerifyRealName, RealName, RealNameDefaults,
                   !c.UIOption || c.UIOption->isShowLogoutButton)
}
bool RealNameConfigManager::IsAntiAddictionEnabled() const {
  QM_REALNAME_READ(IsAntiAddictionEnabled, AntiAddiction, AntiAddictionDefaults, c.isEnabled)
}
bool RealNameConfigManager::IsStrictAntiAddictionEnabled() const {
  QM_REALNAME_READ(IsStrictAntiAddictionEnabled, AntiAddiction, AntiAddictionDefaults, c.isStrict)
}
bool RealNameConfigManager::IsCadpaLimit() const {
    QM_REALNAME_READ(IsCadpaLimit, AntiAddiction, AntiAddictionDefaults,
                     c.isEnableCADPA)} std::uint32_t RealNameConfigManager::GetAgeOfCadpa() const {
  QM_REALNAME_READ(GetAgeOfCadpa, AntiAddiction, AntiAddictionDefaults, c.cadpaAgeLimit)
}
bool RealNameConfigManager::UseTiaoXiu() const {
  QM_REALNAME_READ(UseTiaoXiu, AntiAddiction, AntiAddictionDefaults, c.useTiaoxiu)
}
bool RealNameConfigManager::IsShowExitGameButtonAntiAddiction() const {
  QM_REALNAME_READ(IsShowExitGameButtonAntiAddiction, AntiAddiction, AntiAddictionDefaults,
                   !c.UIOption || c.UIOption->isShowExitButton)
}
bool RealNameConfigManager::IsShowLogoutButtonAntiAddiction() const {
  QM_REALNAME_READ(IsShowLogoutButtonAntiAddiction, AntiAddiction, AntiAddictionDefaults,
                   !c.UIOption || c.UIOption->isShowLogoutButton)
}

#undef QM_REALNAME_READ

void RealNameConfigManager::SetRealNameEnabled(bool isEnable) {
  if (auto* config = RealName(true)) config->isEnabled = isEnable;
  qm::Log::Info("SetRealNameEnabled：" + Flag(isEnable));
}
void RealNameConfigManager::SetAntiAddictionEnabled(bool isEnable) {
  if (auto* config = AntiAddiction(true)) config->isEnabled = isEnable;
  qm::Log::Info("SetAntiAddictionEnabled：" + Flag(isEnable));
}
void RealNameConfigManager::SetStrictAntiAddictionEnabled(bool isEnable) {
  if (auto* config = AntiAddiction(true)) config->isStrict = isEnable;
  qm::Log::Info("[MT]SetStrictAntiAddictionEnabled：" + Flag(isEnable));
}
void RealNameConfigManager::SetAllowSkipRealName(bool allowSkip) {
  if (auto* config = RealName(true)) config->isAllowSkip = allowSkip;
  qm::Log::Info("SetAllowSkipRealName：" + Flag(allowSkip));
}

void RealNameConfigManager::ThrowNotFound(const char* pattern, UniversalSdkType loginType) const {
  const auto game = GetGameConfig();
  const std::string name = game && game->Distro ? game->Distro->Name : std::string();
  throw std::runtime_error(qm::text::Format(pattern, name, qm::EnumName(loginType)));
}

ZaraDuz::Config::RealNameRelationConfig RealNameConfigManager::FindRealNameRelation(
    UniversalSdkType loginType, bool forSource) const {
  if (const auto* config = RealName(false)) {
    for (const auto& row : config->relationConfig) {
      if (row.LoginSdkType == loginType) return row;
    }
  }
  ThrowNotFound(forSource ? kSourceNotFound : kVerifyNotFound, loginType);
}

ZaraDuz::Config::AntiAddictionRelationConfig RealNameConfigManager::FindAntiAddictionRelation(
    UniversalSdkType loginType) const {
  if (auto row = GetAntiAddictionPolicyPermissive(loginType)) return *row;
  ThrowNotFound(kAntiAddictionNotFound, loginType);
}

std::optional<ZaraDuz::Config::AntiAddictionRelationConfig>
RealNameConfigManager::GetAntiAddictionPolicyPermissive(UniversalSdkType loginType) const {
  try {
    if (const auto* config = AntiAddiction(false)) {
      for (const auto& row : config->relationConfig) {
        if (row.LoginSdkType == loginType) return row;
      }
    }
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "GetAntiAddictionPolicyPermissive");
  }
  return std::nullopt;
}

}  // namespace Quillmarsh::RealName::Config
