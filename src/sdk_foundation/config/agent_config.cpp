/*
 * Builds the configuration used for a kind that has no agent, and derives the names a configured
 * agent goes by: its Java package text and its enumeration member name.
 */
#include "sdk_foundation/config/agent_config.h"

#include "platform/text/strings.h"

namespace ZaraDuz::Config {

namespace {

template <class T, class E>
std::shared_ptr<T> MakeEmpty(E emptyAgent) {
  auto config = std::make_shared<T>();
  config->nuvraAgent = emptyAgent;
  // A new record has type `None`, so its package text is empty, yet callers can still read through
  // the reference.
  config->androidAgentInfo = Util::Ref<AndroidAgentInfo>::Make();
  return config;
}

}  // namespace

std::string AndroidAgentInfo::GetAndroidPackageName() const {
  if (androidAgent == AndroidAgentType::None) return {};
  // `GooglePlayPay` with version "1.2" gives "...:googleplaypay:1.2" once `packageNameWithVersion`
  // has added the version.
  return "com.quillmarsh.sdk.agent:" + qm::text::ToLower(qm::EnumName(androidAgent));
}

std::string AndroidAgentInfo::packageNameWithVersion() const {
  const std::string package = GetAndroidPackageName();
  if (package.empty()) return {};
  return package + ":" + version;
}

std::string AgentConfig::nuvraAgentName() const {
  const auto value = nuvraAgentEnum();
  // Empty text covers two cases: the base configuration gives no value, and a number may have no
  // member name.
  if (!value || !value->name) return {};
  return std::string(*value->name);
}

std::shared_ptr<AccountAgentConfig> AccountAgentConfig::Empty() {
  return MakeEmpty<AccountAgentConfig>(NuvraAccountAgent::EmptyAccountAgent);
}

std::shared_ptr<PayAgentConfig> PayAgentConfig::Empty() {
  return MakeEmpty<PayAgentConfig>(NuvraPayAgent::EmptyPayAgent);
}

std::shared_ptr<AdAgentConfig> AdAgentConfig::Empty() {
  return MakeEmpty<AdAgentConfig>(NuvraAdAgent::EmptyAdAgent);
}

std::shared_ptr<SpecialAgentConfig> SpecialAgentConfig::Empty() {
  return MakeEmpty<SpecialAgentConfig>(NuvraSpecialAgent::EmptySpecialAgent);
}

}  // namespace ZaraDuz::Config
