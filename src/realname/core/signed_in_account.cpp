/*
 * Answers who is signed in, from one of two places. Each getter first tries its own function in
 * the `Link()` slot and otherwise reads the account state manager, so a host may supply just some
 * of them.
 */
#include "realname/core/signed_in_account.h"

#include "accounts/account_state_manager.h"
#include "platform/base/runtime.h"

namespace Quillmarsh::RealName::Utils {

namespace {

using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;

// A user record alone is not enough: without `HasLoggedIn()` there is no id, and `Uid()` gives
// empty text.
std::optional<std::int64_t> StateUserId() {
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->State || !manager->State->User || !manager->HasLoggedIn()) {
    return std::nullopt;
  }
  return manager->State->User->Id;
}

ZaraDuz::Config::UniversalSdkType StateLoginBy() {
  const auto manager = AccountStateManager::Instance();
  // Unlike the user id, the login type is read without asking `HasLoggedIn()`.
  if (!manager || !manager->State) return ZaraDuz::Config::UniversalSdkType::Unknown;
  return manager->State->Session.LoginBy;
}

// The run of a host without the accounts facade: it never ends.
struct NoAccountsSlot {
  // Kept in a slot because a local scope would be gone when `Session()` returns.
  qm::OwnerScope scope{"session"};
};

}  // namespace

SignedInAccount::Sources& SignedInAccount::Link() {
  return qm::Slot<Sources>();
}

std::string SignedInAccount::Uid() {
  const auto& link = Link();
  // An installed function decides alone; its empty answer does not fall back to the manager.
  const auto id = link.UserId ? link.UserId() : StateUserId();
  return id ? std::to_string(*id) : std::string();
}

ZaraDuz::Config::UniversalSdkType SignedInAccount::LoginBy() {
  const auto& link = Link();
  return link.LoginBy ? link.LoginBy() : StateLoginBy();
}

std::optional<std::string> SignedInAccount::Email() {
  const auto& link = Link();
  if (link.Email) return link.Email();
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->State || !manager->State->User) return std::nullopt;
  return manager->State->User->Email;
}

qm::OwnerTicket SignedInAccount::Session() {
  const auto& link = Link();
  if (link.Session) return link.Session();
  if (const auto manager = AccountStateManager::Instance()) return manager->CurrentSession();
  return qm::Slot<NoAccountsSlot>().scope.Current();
}

}  // namespace Quillmarsh::RealName::Utils
