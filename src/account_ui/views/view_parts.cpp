#include "account_ui/views/view_parts.h"

#include "accounts/cloud_save_ui_util.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

namespace {

void Bind(qm::engine::GameObject* node, const std::string& term) {
  if (node && node->GetComponent<qm::ui::Text>()) {
    Utils::CloudSaveUiUtil::AddLocalize(qm::engine::Handle<qm::engine::GameObject>(node), term);
  }
}

}  // namespace

void LocalizeLabel(qm::ui::Button* button, const std::string& term) {
  if (button) Bind(button->Owner().Find("Text"), term);
}

void LocalizePlaceholder(qm::ui::InputField* field, const std::string& term) {
  if (!field) return;
  if (auto* placeholder = field->Placeholder().TryGet()) Bind(&placeholder->Owner(), term);
}

void LocalizeText(qm::engine::GameObject& root, std::string_view path, const std::string& term) {
  Bind(root.Find(path), term);
}

void RedrawField(qm::ui::InputField* field) {
  if (!field) return;
  const auto text = field->GetText();
  field->SetTextWithoutNotify("");
  field->SetTextWithoutNotify(text);
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
