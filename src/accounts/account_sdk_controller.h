#pragma once

// The account controller that the account views, the facade and the minors' views call to sign
// out. Main thread.

#include <string>
#include <utility>

namespace Quillmarsh::Services::Accounts {

struct AccountSdkController {
  // Logs out: through the current kind's account agent when there is one (the facade's logout
  // watch completes it), else at once. (true, the logout text), at once; nothing happens when
  // nobody is signed in.
  static std::pair<bool, std::string> LogoutAll();
  // Ends the local account state without raising the logout event.
  static std::pair<bool, std::string> ExternalLogout();
  // The password account's own logout: the state manager's, with the event.
  static std::pair<bool, std::string> Logout();

  static std::string LogoutText();
  static std::string PairText(const std::pair<bool, std::string>& pair);
};

}  // namespace Quillmarsh::Services::Accounts
