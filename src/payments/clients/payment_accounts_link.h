#pragma once

// What the payment feature needs of the accounts module and the account UI, as one runtime slot
// that the composition root fills from the accounts facade: the signed-in user and its session,
// the per-game cache, every login result, and the overlay, toast and error-text actions. Payments
// stands below accounts in no include: the accounts side only fills these functions.
//
// Main thread: the feature reads and calls the members there; fill them before the first
// `Payment` is made. An unset member means "not available": no user, no cache, no UI.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/owner_scope.h"
#include "platform/base/event.h"
#include "service_core/core/sdk_cache.h"

namespace Quillmarsh::Services::Accounts::Features {

struct PaymentAccountsLink {
  // The accounts' legacy error codes that the payment feature shows.
  enum class LegacyErrCode : std::uint16_t { Net_err_try_again = 146, Owned = 152 };

  // The signed-in user's id (`User.Id`), by which the store history is kept.
  std::function<std::optional<std::int64_t>()> SignedInUserId;
  // The session under way (the accounts' `CurrentSession`): a request that acts on the account
  // afterwards takes it when it is sent, and its reply acts only while the ticket is current
  // (`qm::OwnedBy`, `Ticket::Check`). None without an accounts manager; unset, or none, replies
  // are tied to no session.
  std::function<std::optional<qm::OwnerTicket>()> Session;
  // `Session()`, or none when it is unset.
  std::optional<qm::OwnerTicket> CurrentSession() const {
    return Session ? Session() : std::nullopt;
  }
  // The accounts core's per-game cache.
  std::function<std::shared_ptr<Core::Libs::SdkCache>()> Cache;
  // Raised with true for every login result that is Ok, false for every other one.
  qm::Event<bool> LoginResult;

  // Whether the account UI has set up the parent of the purchase overlay and toasts.
  std::function<bool()> HasCloudSaveParent;
  // Under that parent: an overlay that removes itself after `seconds`, its removal, a toast.
  std::function<void(float seconds, const std::string& extra)> ShowLoadingWindow;
  std::function<void()> HideLoadingWindow;
  std::function<void(const std::string& text, float seconds)> ShowMsg;
  // A toast under the accounts' loading-transform parent.
  std::function<void(const std::string& text, float seconds)> ShowMsgOnTransformParent;
  // The player's text of a legacy error code; `defaultText` when no localization is installed.
  std::function<std::string(LegacyErrCode code, const std::string& defaultText)> LegacyErrorText;

  // The slot of the current runtime.
  static PaymentAccountsLink& Current();
};

}  // namespace Quillmarsh::Services::Accounts::Features
