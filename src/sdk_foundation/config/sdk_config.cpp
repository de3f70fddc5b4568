/*
 * Tidies a channel configuration and answers queries on its tags and agent bundles. Trim goes
 * through a virtual step, so a build record has its added texts trimmed too. Tag queries share one
 * set, replaced as a whole so that readers keep the one they hold.
 */
#include "sdk_foundation/config/sdk_config.h"

#include "platform/engine/device_port.h"
#include "platform/text/strings.h"

namespace ZaraDuz::Config {

namespace {

template <class Record>
void TrimTexts(Record& record) {
  qm::json::ForEachField(record, [](std::string_view, auto& member) {
    // Only members that are exactly std::string are trimmed; the entries of lists such as tags
    // keep their spaces.
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::string>) {
      member = std::string(qm::text::Trim(member));
    }
  });
}

template <class List>
void AddBundles(const List& configs, std::vector<std::string>& out) {
  for (const auto& config : configs) {
    if (!config || !config->androidAgentInfo) continue;
    std::string bundle = config->androidAgentInfo->packageNameWithVersion();
    if (!bundle.empty()) out.push_back(std::move(bundle));
  }
}

}  // namespace

std::shared_ptr<const std::set<std::string>> SdkConfig::FinalTags() const {
  const bool inEditor = qm::engine::DevicePort::Current().IsEditor();
  if (!inEditor) {
    if (auto cached = finalTags_.Get()) return cached;
  }
  auto tags = std::make_shared<std::set<std::string>>(this->tags.begin(), this->tags.end());
  for (BaseChannelTag tag : DefaultChannelTags(channelType))
    tags->insert(qm::EnumName(tag));
  finalTags_.Set(tags);
  return tags;
}

bool SdkConfig::HasTag(std::string_view tag) const {
  // The set is ordered with regard to case, so a find would miss "VN" when asked for "vn"; hence
  // the scan.
  for (const auto& member : *FinalTags()) {
    if (qm::text::CompareOrdinalIgnoreCase(member, tag) == 0) return true;
  }
  return false;
}

void SdkConfig::Trim() {
  TrimTextFields();
  TrimDic();
}

void SdkConfig::TrimTextFields() {
  TrimTexts(*this);
}

void SdkConfig::TrimDic() {
  Util::OrderedMap<std::string> trimmed;
  for (const auto& [key, value] : appParams)
    trimmed.Add(std::string(qm::text::Trim(key)), std::string(qm::text::Trim(value)));
  // Replaced only after the loop: if the keys "a" and "a " collide, Add throws and appParams stays
  // as it was, though the text fields are already trimmed.
  appParams = std::move(trimmed);
}

// Same body as the base, but here the template sees SdkConfigBuild and so walks the extended field
// table.
void SdkConfigBuild::TrimTextFields() {
  TrimTexts(*this);
}

std::vector<std::string> SdkConfigBuild::GetSdkWrapperBundles() const {
  std::vector<std::string> bundles;
  AddBundles(accountAgentConfigs, bundles);
  AddBundles(payAgentConfigs, bundles);
  AddBundles(adAgentConfigs, bundles);
  AddBundles(specialAgentConfigs, bundles);
  return bundles;
}

// Name_ is declared before lower_ and so is set first; lower_ must read Name_, since channel has
// been moved from.
SdkChannel::SdkChannel(std::string channel)
    : Name_(std::move(channel)), lower_(qm::text::ToLower(Name_)) {}

}  // namespace ZaraDuz::Config
