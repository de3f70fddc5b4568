/*
 * Translates the grant and pay types of a distribution into the SDK's universal kinds. The first
 * list entry decides the default, and whatever can't be matched becomes `Unknown` instead of an
 * error. The list readers go through `Distro`, which throws when the JSON set it to null.
 */
#include "sdk_foundation/config/game_config.h"

#include "platform/text/strings.h"

namespace ZaraDuz::Config {

namespace {

UniversalSdkType PasswordKind(const PasswordAuthGrantType& grant) {
  switch (grant.AllowLogin) {
    case PasswordAuthAccountType::Email:
    // A grant that allows both phone and email counts as `Email`.
    case PasswordAuthAccountType::PhoneAndEmail:
      return UniversalSdkType::Email;
    case PasswordAuthAccountType::Phone:
      return UniversalSdkType::Phone;
  }
  // Reached when `AllowLogin` holds a number outside the three named values.
  return UniversalSdkType::Unknown;
}

}  // namespace

UniversalSdkType GameConfig::GetSdkTypeFromGrantType(const IGrantType* grantType) {
  if (grantType == nullptr) return UniversalSdkType::Unknown;
  if (grantType->Type == kPasswordGrantType) {
    // The type text alone doesn't prove the class, so a record that says password but is another
    // class gives `Unknown`.
    const auto* password = dynamic_cast<const PasswordAuthGrantType*>(grantType);
    return password != nullptr ? PasswordKind(*password) : UniversalSdkType::Unknown;
  }
  // Matched with case; never an error.
  const auto type = qm::ParseEnum<LoginType>(grantType->Type, false);
  return type ? ToUniversalSdkType(*type) : UniversalSdkType::Unknown;
}

UniversalSdkType GameConfig::GetSdkTypeFromPayType(const IPayType* payType) {
  if (payType == nullptr) return UniversalSdkType::Unknown;
  const auto type = qm::ParseEnum<PayType>(payType->Type, false);
  return type ? ToUniversalSdkType(*type) : UniversalSdkType::Unknown;
}

UniversalSdkType GameConfig::GetDefaultGrantTypeKey() const {
  const auto& grants = Distro->GrantTypes;
  if (!grants || grants->empty()) return UniversalSdkType::Unknown;
  return GetSdkTypeFromGrantType(grants->front().get());
}

std::optional<std::vector<UniversalSdkType>> GameConfig::GetAllGrantTypeKey() const {
  const auto& grants = Distro->GrantTypes;
  // No list gives no value, while an empty list gives an empty vector.
  if (!grants) return std::nullopt;
  std::vector<UniversalSdkType> kinds;
  kinds.reserve(grants->size());
  for (const auto& grant : *grants)
    kinds.push_back(GetSdkTypeFromGrantType(grant.get()));
  // Unmatched and null grants stay in as `Unknown`, so index i here is still grant i of the list.
  return kinds;
}

UniversalSdkType GameConfig::GetDefaultPayTypeKey() const {
  const auto& pays = Distro->PayTypes;
  if (!pays || pays->empty()) return UniversalSdkType::Unknown;
  return GetSdkTypeFromPayType(pays->front().get());
}

void GameConfig::Trim() {
  // The loop takes addresses so that the members themselves are rewritten.
  for (std::string* text : {&Id, &Name, &Version})
    *text = std::string(qm::text::Trim(*text));
}

}  // namespace ZaraDuz::Config
