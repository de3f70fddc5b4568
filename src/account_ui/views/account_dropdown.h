#pragma once

// The saved-accounts drop-down beside an account field: lists the accounts used on this device
// (the game's used-account list in the SDK cache, newest first), optionally filtered, and fills
// the field when the player picks one. Without saved accounts it lists one blank entry, which
// fills nothing. Every successful login moves the signed-in account to the
// front of the list. The login and e-mail views own one per account field.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "accounts/multicast.h"
#include "accounts/sdk_events.h"
#include "platform/engine/handle.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class AccountDropdown : public Utils::UI::BaseUIView, public qm::ui::SelectHandler {
 public:
  static constexpr float kItemHeight = 50;
  static constexpr float kMaxListHeight = 150;

  std::function<void(const std::string&)> OnValueChange;
  std::function<void(const std::string&)> OnSelectOption;
  std::function<bool(const std::string&)> FilterRules;
  qm::engine::Handle<qm::ui::InputField> TargetInputField;

  void InitView() override;
  void AddAccounts(const std::string& account);
  void RemoveAccount(const std::string& account);
  void ViewLoadAccounts();
  void RefreshOptions() { ViewLoadAccounts(); }
  void InvokeFirstValue();
  void OnDropdownValueChanged(int index);
  void LoginResult(const AccountResult& result);

  void OnSelect() override;
  void OnDestroyed() override;

  qm::ui::Dropdown* Control() const { return accountsDropdown.TryGet(); }

 private:
  qm::engine::Handle<qm::ui::Dropdown> accountsDropdown;
  std::optional<Utils::SlotToken> loginToken_;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
