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

const RealNameChannelConfig& RealNameConfigManager::RealNameRecord() const {
  const auto* config = RealName(false);
  return config ? *config : RealNameDefaults();
}

const AntiAddictionChannelConfig& RealNameConfigManager::AntiAddictionRecord() const {
  const auto* config = AntiAddiction(false);
  return config ? *config : AntiAddictionDefaults();
}

bool RealNameConfigManager::IsRealNameEnabled() const {
  return RealNameRecord().isEnabled;
}
bool RealNameConfigManager::IsRealNameSkipAllowed() const {
  return RealNameRecord().isAllowSkip;
}
std::int32_t RealNameConfigManager::GetRealNameCacheDays() const {
  return RealNameRecord().cacheTtl;
}
bool RealNameConfigManager::IsShowExitGameButtonVerifyRealName() const {
  const auto& option = RealNameRecord().UIOption;
  return !option || option->isShowExitButton;
}
bool RealNameConfigManager::IsShowLogoutButtonVerifyRealName() const {
  const auto& option = RealNameRecord().UIOption;
  return !option || option->isShowLogoutButton;
}
bool RealNameConfigManager::IsAntiAddictionEnabled() const {
  return AntiAddictionRecord().isEnabled;
}
bool RealNameConfigManager::IsStrictAntiAddictionEnabled() const {
  return AntiAddictionRecord().isStrict;
}
bool RealNameConfigManager::IsCadpaLimit() const {
  return AntiAddictionRecord().isEnableCADPA;
}
std::uint32_t RealNameConfigManager::GetAgeOfCadpa() const {
  return AntiAddictionRecord().cadpaAgeLimit;
}
bool RealNameConfigManager::UseTiaoXiu() const {
  return AntiAddictionRecord().useTiaoxiu;
}
bool RealNameConfigManager::IsShowExitGameButtonAntiAddiction() const {
  const auto& option = AntiAddictionRecord().UIOption;
  return !option || option->isShowExitButton;
}
bool RealNameConfigManager::IsShowLogoutButtonAntiAddiction() const {
  const auto& option = AntiAddictionRecord().UIOption;
  return !option || option->isShowLogoutButton;
}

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
