#include "account_ui/views/view_parts.h"

#include "accounts/cloud_save_ui_util.h"
#include "platform/text/random.h"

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

qm::engine::Routine ShakeAndBlink(qm::ui::RectTransform* panel, qm::engine::GameObject* red,
                                  qm::engine::Handle<qm::ui::Toggle> consent) {
  // However the routine ends (done, or stopped by a hide or the view's end), the form is back
  // where it was and the red frame shows as the consent says, so no shake starts off another.
  struct Settle {
    qm::engine::Handle<qm::ui::RectTransform> panel;
    qm::engine::Vector2 home;
    qm::engine::Handle<qm::engine::GameObject> red;
    qm::engine::Handle<qm::ui::Toggle> consent;
    ~Settle() {
      if (auto* rect = panel.TryGet()) rect->SetAnchoredPosition(home);
      auto* box = consent.TryGet();
      if (auto* frame = red.TryGet()) frame->SetActive(!(box && box->IsOn()));
    }
  };
  const Settle settle{qm::engine::Handle<qm::ui::RectTransform>(panel),
                      panel ? panel->AnchoredPosition() : qm::engine::Vector2{},
                      qm::engine::Handle<qm::engine::GameObject>(red), consent};
  if (panel) {
    const auto home = settle.home;
    auto& random = qm::Random::Current();
    for (int i = 0; i < 6; ++i) {
      panel->SetAnchoredPosition({home.x + static_cast<float>(random.NextDouble(-5, 5)),
                                  home.y + static_cast<float>(random.NextDouble(-5, 5))});
      co_await qm::engine::WaitSeconds{0.03};
    }
    panel->SetAnchoredPosition(home);
  }
  for (int i = 0; i < 3 && red; ++i) {
    red->SetActive(false);
    co_await qm::engine::WaitSeconds{0.2};
    red->SetActive(true);
    co_await qm::engine::WaitSeconds{0.2};
  }
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
