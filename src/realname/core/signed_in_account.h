#pragma once

// The signed-in account as the real-name rules need it: its user id as decimal text, its login
// type and the session that replies act for. Read on the main thread when a call starts, never in
// a reply's mapping on the pool. By default they come from the account state manager; `Link()` (a
// runtime slot) lets a host without the accounts facade, or a test, supply them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/async/owner_scope.h"
#include "sdk_foundation/config/sdk_types.h"

namespace Quillmarsh::RealName::Utils {

struct SignedInAccount {
  struct Sources {
    std::function<std::optional<std::int64_t>()> UserId;
    std::function<ZaraDuz::Config::UniversalSdkType()> LoginBy;
    std::function<std::optional<std::string>()> Email;
    std::function<qm::OwnerTicket()> Session;
  };
  static Sources& Link();

  // "" and `Unknown` while nobody is signed in.
  static std::string Uid();
  static ZaraDuz::Config::UniversalSdkType LoginBy();
  // The account's e-mail address; none without one.
  static std::optional<std::string> Email();
  // The session under way (`AccountStateManager::CurrentSession`): a check takes it when it starts
  // and acts on its replies only while it lasts. Without an accounts manager, a run that never
  // ends.
  static qm::OwnerTicket Session();
};

}  // namespace Quillmarsh::RealName::Utils
