/*
 * Edits a shared GameConfig through a chain of calls: each setter returns the builder, and Build
 * wraps a config, runs the caller's callback on it and hands back the builder's pointer. The
 * setters work on Config->Distro and do nothing when either level is null. The registration and
 * additional-rules records are made on demand, while a missing password grant or profile field is
 * left missing.
 */
#include "accounts/account_sdk_config_builder.h"

#include "sdk_foundation/config/grant_types.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using ZaraDuz::Config::EditableKind;
using ZaraDuz::Config::PasswordAuthAccountType;

// Sets a profile field's editability; a document without the record keeps it absent.
void SetEditable(ZaraDuz::Config::DistroInfo& distro, bool phone, EditableKind kind) {
  if (!distro.Profiles) return;
  auto& field = phone ? distro.Profiles->Phone : distro.Profiles->Email;
  if (field) field->Editable = kind;
}

}  // namespace

AccountSdkConfigBuilder& AccountSdkConfigBuilder::UsePasswordAuthAccountType(
    PasswordAuthAccountType accountType) {
  if (!Config || !Config->Distro) return *this;
  auto grant = ZaraDuz::Config::GrantTypesExtension::GetPasswordAuth(Config->Distro->GrantTypes);
  if (!grant) return *this;
  grant->AllowLogin = accountType;
  // The grant may allow login without having a registration record, so one is made before its
  // AccountType is written. An existing record keeps its other settings.
  if (!grant->AllowRegister) {
    grant->AllowRegister = ZaraDuz::Util::Ref<ZaraDuz::Config::AllowRegister>::Make();
  }
  grant->AllowRegister->AccountType = accountType;
  // Phone touches only the phone field and Email only the e-mail field; any other kind changes the
  // grant and leaves both fields as they were.
  if (accountType == PasswordAuthAccountType::Phone) {
    SetEditable(*Config->Distro, true, EditableKind::Always);
  } else if (accountType == PasswordAuthAccountType::Email) {
    SetEditable(*Config->Distro, false, EditableKind::Always);
  }
  return *this;
}

// Leaves the password grant alone and only sets the matching field to Never. Called after
// UsePasswordAuthAccountType with the same kind, it wins, because the last write to Editable
// stays.
AccountSdkConfigBuilder& AccountSdkConfigBuilder::DisableProfileFieldByPasswordAccountType(
    PasswordAuthAccountType accountType) {
  if (!Config || !Config->Distro) return *this;
  if (accountType == PasswordAuthAccountType::Phone) {
    SetEditable(*Config->Distro, true, EditableKind::Never);
  } else if (accountType == PasswordAuthAccountType::Email) {
    SetEditable(*Config->Distro, false, EditableKind::Never);
  }
  return *this;
}

AccountSdkConfigBuilder& AccountSdkConfigBuilder::UseComplexPasswordCheck(bool flag) {
  if (!Config || !Config->Distro) return *this;
  auto& rules = Config->Distro->AdditionalRules;
  // Made only when absent, so rules that were set earlier survive.
  if (!rules) rules = ZaraDuz::Util::Ref<ZaraDuz::Config::AdditionalRules>::Make();
  rules->UseComplexPasswordCheck = flag;
  return *this;
}

AccountSdkConfigBuilder& AccountSdkConfigBuilder::Run(
    const std::function<void(AccountSdkConfigBuilder&)>& action) {
  if (action) action(*this);
  return *this;
}

// Only the pointer is moved, so the edits land in the caller's own object. An empty action returns
// the config unchanged, and a null config comes back null unless the action replaces it.
AccountSdkConfigBuilder::GameConfigPtr AccountSdkConfigBuilder::Build(
    GameConfigPtr config, const std::function<void(AccountSdkConfigBuilder&)>& action) {
  AccountSdkConfigBuilder builder(std::move(config));
  builder.Run(action);
  return builder.Config;
}

}  // namespace Quillmarsh::Services::Accounts
