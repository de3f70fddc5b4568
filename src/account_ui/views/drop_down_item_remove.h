#pragma once

// The remove control on an entry of a saved-accounts list. The shown list is made of clones of
// the drop-down's item template, which know nothing of their drop-down, so the control acts on
// the drop-down that was handed to `SetDropDown` last (one per runtime). Removing takes the entry
// off the shown list only; the saved list stays as it is.
//
// Main thread only.

#include "account_ui/kit/base_ui_view.h"
#include "accounts/multicast.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class DropDownItemRemove : public Utils::UI::BaseUIView {
 public:
  static constexpr float kReopenSeconds = 0.2f;

  void InitView() override;
  DropDownItemRemove& SetDropDown(qm::ui::Dropdown& dropdown);
  void RemoveDropDownItem();

  // The drop-down that every remove control of this runtime acts on.
  static qm::engine::Handle<qm::ui::Dropdown> SharedDropdown();

  qm::ui::Button* RemoveButton() const { return Button.TryGet(); }

 private:
  qm::engine::Handle<qm::ui::Button> Button;
  qm::SubscriptionBag bindings_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
