#include "account_ui/views/drop_down_item_remove.h"

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

namespace {

// The drop-down that the remove controls of this runtime act on.
struct SharedRemoveTarget {
  qm::engine::Handle<qm::ui::Dropdown> dropdown;
};

SharedRemoveTarget& Shared() {
  return qm::Runtime::Current().Get<SharedRemoveTarget>();
}

}  // namespace

void DropDownItemRemove::InitView() {
  auto* button = Owner().GetComponent<qm::ui::Button>();
  if (button) {
    Button = qm::engine::Handle<qm::ui::Button>(button);
    Owner().SetActive(false);
    const qm::engine::Handle<DropDownItemRemove> self(this);
    bindings_ += button->OnClick().AddListener([self] {
      if (auto* control = self.TryGet()) control->RemoveDropDownItem();
    });
  }
  BaseUIView::InitView();
}

DropDownItemRemove& DropDownItemRemove::SetDropDown(qm::ui::Dropdown& dropdown) {
  Shared().dropdown = qm::engine::Handle<qm::ui::Dropdown>(dropdown);
  return *this;
}

qm::engine::Handle<qm::ui::Dropdown> DropDownItemRemove::SharedDropdown() {
  return Shared().dropdown;
}

void DropDownItemRemove::RemoveDropDownItem() {
  auto* dropdown = Shared().dropdown.TryGet();
  auto* item = Owner().Parent();
  if (!dropdown || !item) return;
  // Child 0 of the list's content is the item template itself.
  const auto index = static_cast<long>(item->SiblingIndex()) - 1;
  auto options = dropdown->Options();
  if (index < 0 || index >= static_cast<long>(options.size())) return;
  options.erase(options.begin() + index);
  dropdown->SetOptions(std::move(options));
  dropdown->Hide();
  // The clone that holds this control goes with the list, so the drop-down itself waits.
  const auto target = Shared().dropdown;
  dropdown->Invoke("ReopenList", kReopenSeconds, [target] {
    if (auto* control = target.TryGet()) control->Show();
  });
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
