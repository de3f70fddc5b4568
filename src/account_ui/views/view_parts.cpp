#include "account_ui/views/view_parts.h"

#include <memory>
#include <utility>
#include <vector>

#include "accounts/cloud_save_ui_util.h"
#include "platform/base/runtime.h"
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

namespace {

// Where a form rests while shakes run on it: a shake that starts while another still runs on the
// same form (the view shown again meanwhile) takes the form's own place, not a shifted one.
struct ShakeHome {
  qm::engine::Vector2 place;
};

struct ShakenForms {
  std::vector<std::pair<qm::engine::Handle<qm::ui::RectTransform>, std::weak_ptr<ShakeHome>>> forms;

  std::shared_ptr<ShakeHome> HomeOf(qm::ui::RectTransform& panel) {
    std::erase_if(forms, [](const auto& entry) { return !entry.first || entry.second.expired(); });
    const qm::engine::Handle<qm::ui::RectTransform> handle(panel);
    for (const auto& [form, home] : forms) {
      if (form == handle) return home.lock();
    }
    auto home = std::make_shared<ShakeHome>(ShakeHome{panel.AnchoredPosition()});
    forms.emplace_back(handle, home);
    return home;
  }
};

}  // namespace

qm::engine::Routine ShakeAndBlink(qm::ui::RectTransform* panel, qm::engine::GameObject* red,
                                  qm::engine::Handle<qm::ui::Toggle> consent) {
  // However the routine ends (done, or stopped by a hide or the view's end), the form is back
  // where it rests and the red frame shows as the consent says, so no shake starts off another.
  struct Settle {
    qm::engine::Handle<qm::ui::RectTransform> panel;
    std::shared_ptr<ShakeHome> home;
    qm::engine::Handle<qm::engine::GameObject> red;
    qm::engine::Handle<qm::ui::Toggle> consent;
    ~Settle() {
      if (auto* rect = panel.TryGet(); rect && home) rect->SetAnchoredPosition(home->place);
      auto* box = consent.TryGet();
      if (auto* frame = red.TryGet()) frame->SetActive(!(box && box->IsOn()));
    }
  };
  const Settle settle{qm::engine::Handle<qm::ui::RectTransform>(panel),
                      panel ? qm::Runtime::Current().Get<ShakenForms>().HomeOf(*panel) : nullptr,
                      qm::engine::Handle<qm::engine::GameObject>(red), consent};
  if (settle.home) {
    const auto home = settle.home->place;
    auto& random = qm::Random::Current();
    for (int i = 0; i < 6; ++i) {
      auto* rect = settle.panel.TryGet();
      if (!rect) break;
      rect->SetAnchoredPosition({home.x + static_cast<float>(random.NextDouble(-5, 5)),
                                 home.y + static_cast<float>(random.NextDouble(-5, 5))});
      co_await qm::engine::WaitSeconds{0.03};
    }
    if (auto* rect = settle.panel.TryGet()) rect->SetAnchoredPosition(home);
  }
  for (int i = 0; i < 3; ++i) {
    auto* frame = settle.red.TryGet();
    if (!frame) break;
    frame->SetActive(false);
    co_await qm::engine::WaitSeconds{0.2};
    if (auto* shown = settle.red.TryGet()) shown->SetActive(true);
    co_await qm::engine::WaitSeconds{0.2};
  }
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
