#include "account_ui/kit/form_keys.h"

#include <cstddef>
#include <string>

namespace Quillmarsh::Services::Accounts::Utils::UI {

namespace {

bool TakesInput(const qm::ui::InputField* field) {
  return field && field->IsActiveAndEnabled() && field->IsInteractable() && !field->ReadOnly();
}

}  // namespace

void BindFormKeys(qm::SubscriptionBag& bindings,
                  const std::vector<qm::engine::Handle<qm::ui::InputField>>& fields,
                  qm::engine::Handle<qm::ui::Button> submit) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    auto* field = fields[index].TryGet();
    if (!field) continue;
    bindings += field->OnSubmit().AddListener([fields, index, submit](const std::string&) {
      for (std::size_t next = index + 1; next < fields.size(); ++next) {
        if (auto* target = fields[next].TryGet(); TakesInput(target)) {
          target->ActivateInputField();
          return;
        }
      }
      if (auto* button = submit.TryGet()) button->Press();
    });
  }
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
