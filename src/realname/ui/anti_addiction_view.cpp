/*
 * Shows a single anti-addiction dialog, either as a notice to acknowledge or as a block that
 * offers quitting and logging out. A shared slot remembers the open dialog, so Show reuses it and
 * creates a copy only when there is none. RefreshView derives captions and visible buttons from
 * the current language, the mode and the configuration, and runs again whenever one of the first
 * two may have changed. Hiding keeps the dialog for reuse, while DoDestroy removes it and empties
 * the slot.
 */
#include "realname/ui/anti_addiction_view.h"

#include "accounts/localization.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/game_object.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/ui/real_name_ui_parts.h"

namespace Quillmarsh::RealName::UI {

namespace {

using Quillmarsh::Services::Accounts::Localize::Localization;

struct DialogSlot {
  qm::engine::Handle<AntiAddictionView> dialog;
};

DialogSlot& Dialog() {
  return qm::Slot<DialogSlot>();
}

// The term's text in the current language; empty when it has none.
std::string Caption(const char* term) {
  return Localization::Instance().GetNetLocalization(term, "");
}

}  // namespace

AntiAddictionView* AntiAddictionView::Instance() {
  return OpenView(Dialog().dialog);
}

// The event is raised on every call, before the dialog exists or is updated. The mode must be set
// before RefreshView reads it. The final RefreshView is needed when an open dialog changes mode,
// since activating it again need not run OnEnabled.
AntiAddictionView& AntiAddictionView::Show(const std::string& desc, bool justShowNotice) {
  RaiseShouldShowAntiAddictionView();
  auto* dialog = Instance();
  if (!dialog) {
    auto& copy = InstantiateOnSdkCanvas("Prefabs/AntiAddictionView");
    dialog = &copy.AddComponent<AntiAddictionView>();
    Dialog().dialog = qm::engine::Handle<AntiAddictionView>(*dialog);
  }
  dialog->_justShowNotice = justShowNotice;
  dialog->RefreshDesc(desc);
  dialog->Owner().SetActive(true);
  dialog->RefreshView();
  return *dialog;
}

// The paths must match the prefab's object names. Each button is looked up before its caption,
// because the caption is searched for beneath that button.
void AntiAddictionView::OnCreated() {
  auto& root = Owner();
  _titleText = ChildComponent<qm::ui::Text>(root, "title/Text (TMP)");
  _quitButton = ChildComponent<qm::ui::Button>(root, "content/buttonGroup/quitButton");
  _quitButtonText = ChildComponent<qm::ui::Text>(_quitButton->Owner(), "Text (TMP)");
  _logoutButton = ChildComponent<qm::ui::Button>(root, "content/buttonGroup/changeAccountButton");
  _logoutButtonText = ChildComponent<qm::ui::Text>(_logoutButton->Owner(), "Text (TMP)");
  _confirmButton = ChildComponent<qm::ui::Button>(root, "content/buttonGroup/confirmButton");
  _confirmButtonText = ChildComponent<qm::ui::Text>(_confirmButton->Owner(), "Text (TMP)");
  _descText = ChildComponent<qm::ui::Text>(root, "content/description/Text (TMP)");
}

// The callback captures a handle, not `this`, so an event that arrives after destruction finds
// nothing. Language changes are missed while disabled, which the refresh here makes up for.
void AntiAddictionView::OnEnabled() {
  const qm::engine::Handle<AntiAddictionView> self(*this);
  languageChanged_ = Localization::Instance().OnLocalizeEvent.Subscribe([self] {
    if (auto* dialog = self.TryGet()) dialog->RefreshView();
  });
  RefreshView();
}

void AntiAddictionView::OnDisabled() {
  languageChanged_.Reset();
}

void AntiAddictionView::OnStart() {
  handlers_ += _quitButton->OnClick().AddListener([] { QuitApplication(); });
  // The dialog is closed before the logout starts, so it is not left over the screens that follow.
  handlers_ += _logoutButton->OnClick().AddListener([] {
    DoDestroy();
    LogoutAll();
  });
  handlers_ += _confirmButton->OnClick().AddListener([] { DoDestroy(); });
}

// Only Show supplies this text. A language change leaves it as it was, unlike the captions.
void AntiAddictionView::RefreshDesc(const std::string& desc) {
  if (auto* text = _descText.TryGet()) text->SetText(desc);
}

void AntiAddictionView::RefreshView() {
  const auto title = Caption("realname/tips");
  const auto quit = Caption("realname/exit_game");
  const auto logout = Caption("cloudsave/logout");
  const auto known = Caption("realname/known");
  if (auto* text = _titleText.TryGet()) text->SetText(title);
  if (auto* text = _quitButtonText.TryGet()) text->SetText(quit);
  if (auto* text = _logoutButtonText.TryGet()) text->SetText(logout);
  if (auto* text = _confirmButtonText.TryGet()) text->SetText(known);
  qm::Log::Info("[MT] AntiAddictionView captions: " + title + " | " + quit + " | " + logout +
                " | " + known);
  const auto& config = Config::RealNameConfigManager::Instance();
  // A notice shows only the confirm button, whatever the configuration says. Otherwise confirm is
  // hidden and the two flags decide about quit and logout separately.
  const bool notice = _justShowNotice;
  if (auto* button = _quitButton.TryGet()) {
    button->Owner().SetActive(!notice && config.IsShowExitGameButtonAntiAddiction());
  }
  if (auto* button = _logoutButton.TryGet()) {
    button->Owner().SetActive(!notice && config.IsShowLogoutButtonAntiAddiction());
  }
  if (auto* button = _confirmButton.TryGet()) button->Owner().SetActive(notice);
}

// The close event goes out even when no dialog is open. Resetting the slot at once makes the next
// Show build a new copy instead of reusing the destroyed one.
void AntiAddictionView::DoDestroy() {
  RaiseShouldCloseAntiAddictionView();
  if (auto* dialog = Instance()) {
    dialog->Owner().Destroy();
    Dialog().dialog.Reset();
  }
}

// Raises no close event and leaves the slot filled.
void AntiAddictionView::Hide() {
  if (auto* dialog = Instance()) dialog->Owner().SetActive(false);
}

}  // namespace Quillmarsh::RealName::UI
