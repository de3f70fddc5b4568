#pragma once

// What the caller of the password change view knows of the account: the account text, whether it
// is a phone account, and the country code to preselect for a phone number.

#include <optional>
#include <string>

#include "sdk_foundation/config/sdk_types.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

struct AccountChangePasswordOptions {
  std::string Account;
  ZaraDuz::Config::UniversalSdkType AccountType = ZaraDuz::Config::UniversalSdkType::Email;
  std::optional<std::string> PhoneCode;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
