#pragma once

// Shows the player the outcome of a login: a toast, or a dialog for a banned account, an account
// in its deletion period (with the offer to reactivate it) and an unregistered account (whose
// name then goes to the registration view). Main thread (it shows UI).

#include <optional>
#include <string>
#include <utility>

#include "accounts/user_auth_extensions.h"

namespace Quillmarsh::Services::Accounts {

struct GenericLoginResultExtensions {
  // (whether the result is ok, the text shown or describing the failure).
  static std::pair<bool, std::string> ShowUINotification(const StateResult& result,
                                                         const std::optional<std::string>& account);
};

}  // namespace Quillmarsh::Services::Accounts
