/*
 * Drives a consent dialog built from a template: creation finds the child widgets by path and
 * subscribes the buttons, enabling subscribes the link clicks, and the first frame fills in the
 * texts. The grant state and the agreement document come from the consent manager, and the button
 * handlers report the player's answer back to it. Widgets are held as handles and tested before
 * use, so one that is gone is skipped. The modal configuration read while filling is kept, because
 * the reset button needs it later for its warning.
 */
#include "consent/privacy_pop_window.h"

#include "consent/agreement_page.h"
#include "consent/privacy_view_manager.h"
#include "consent/window_template.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/templates.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "sdk_foundation/ui/common_ui_utils.h"

namespace Quillmarsh::Privacy {

namespace {

// Holds a handle and not a pointer, because the window destroys its own object after a choice
// while this slot lives on with the runtime.
struct PopWindowState {
  qm::engine::Handle<PrivacyPopWindow> instance;
};

PopWindowState& State() {
  return qm::Runtime::Current().Get<PopWindowState>();
}

void SetLabel(const qm::engine::Handle<qm::ui::Text>& label, const std::string& text) {
  if (auto* widget = label.TryGet()) widget->SetText(text);
}

void SetShown(const qm::engine::Handle<qm::ui::Button>& button, bool shown) {
  if (auto* widget = button.TryGet()) widget->Owner().SetActive(shown);
}

// Every occurrence of each agreement's name becomes a link to its page.
std::string LinkedBody(std::string text, const qm::json::Object& document) {
  const auto* agreements = document.Find("agreements");
  if (!agreements || !agreements->IsArray()) return text;
  for (const auto& agreement : agreements->AsArray()) {
    if (!agreement.IsObject()) continue;
    const auto name = MemberText(agreement.AsObject(), "name");
    // An empty name would match at the current position without moving `from` forward, so the
    // search loop below would never end.
    if (name.empty()) continue;
    const auto link =
        "<a href=\"" + MemberText(agreement.AsObject(), "url") + "\">" + name + "</a>";
    std::string result;
    std::size_t from = 0;
    // With the name "Terms" in "See Terms, Terms" the first match is at 4, the next search starts
    // at 9 and finds 11. The links go into `result` and the search stays in `text`, so a name
    // inside a link just written is not matched again in this pass.
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, from)) {
      result.append(text, from, at - from);
      result += link;
      from = at + name.size();
    }
    // Copies what follows the last match. Without a match `from` is still 0, so this is the whole
    // text.
    result.append(text, from);
    text = std::move(result);
  }
  return text;
}

// A missing configuration or a standard exception reads as false, so a link click still goes on to
// open its page.
bool UsePDns() {
  try {
    const auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
    return config && config->Distro->BuildConfig->usePDns;
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("usePDns: ") + e.what());
    return false;
  }
}

}  // namespace

PrivacyPopWindow* PrivacyPopWindow::TryInstance() {
  return detail::LiveWindow(State().instance);
}

PrivacyPopWindow* PrivacyPopWindow::Instance() {
  if (auto* current = TryInstance()) return current;
  return detail::WindowFromTemplate<PrivacyPopWindow>(kTemplatePath);
}

// Must run before Show and Fill do their work, since they reach the widgets through the handles
// found here. The paths are relative to the window's own object and have to follow the template's
// hierarchy; renaming a child there means changing its path here.
void PrivacyPopWindow::OnCreated() {
  State().instance = qm::engine::Handle<PrivacyPopWindow>(*this);
  auto& root = Owner();
  m_titleText = detail::Lookup<qm::ui::Text>(root, "title");
  m_buttonAgree = detail::Lookup<qm::ui::Button>(root, "content/agreeButton");
  m_buttonRefuse = detail::Lookup<qm::ui::Button>(root, "content/refuseButton");
  m_buttonCancel = detail::Lookup<qm::ui::Button>(root, "content/cancelButton");
  m_buttonReset = detail::Lookup<qm::ui::Button>(root, "content/resetButton");
  m_buttonAgreeText = detail::Lookup<qm::ui::Text>(root, "content/agreeButton/Text");
  m_buttonRefuseText = detail::Lookup<qm::ui::Text>(root, "content/refuseButton/Text");
  m_buttonCancelText = detail::Lookup<qm::ui::Text>(root, "content/cancelButton/Text");
  m_buttonResetText = detail::Lookup<qm::ui::Text>(root, "content/resetButton/Text");
  m_contenText =
      detail::Lookup<QuillmarshHyperlinkText>(root, "content/Scroll View/Viewport/Content");

  // The listeners capture a handle and not `this`, so a click that arrives after the window has
  // gone does nothing. The subscriptions are kept in clicks_ along with the window.
  const qm::engine::Handle<PrivacyPopWindow> self(*this);
  const auto bind = [&](const qm::engine::Handle<qm::ui::Button>& button,
                        void (PrivacyPopWindow::*action)()) {
    if (auto* widget = button.TryGet()) {
      clicks_.push_back(widget->OnClick().AddListener([self, action] {
        if (auto* window = self.TryGet()) (window->*action)();
      }));
    }
  };
  bind(m_buttonAgree, &PrivacyPopWindow::OnAgreeClick);
  bind(m_buttonRefuse, &PrivacyPopWindow::OnRefuseClick);
  bind(m_buttonCancel, &PrivacyPopWindow::OnCancelClick);
  bind(m_buttonReset, &PrivacyPopWindow::OnResetClick);
}

// Because the old subscription is dropped first, a second enable without a disable in between
// replaces it, and one click on a link still opens one page.
void PrivacyPopWindow::OnEnabled() {
  // Bound while enabled, and only once.
  linkClick_.Reset();
  if (auto* content = m_contenText.TryGet()) {
    const qm::engine::Handle<PrivacyPopWindow> self(*this);
    linkClick_ = content->onHrefClick().AddListener([self](const HyperlinkInfo& info) {
      if (auto* window = self.TryGet()) window->OnHyperlinkTextInfo(info);
    });
  }
}

void PrivacyPopWindow::OnDisabled() {
  linkClick_.Reset();
}

// Parent, sorting order and callback are set before the object becomes active, so whatever
// activation starts finds them in place. A null parent leaves the window where it is, and an empty
// callback is allowed, since the handlers test it before the call.
void PrivacyPopWindow::Show(qm::engine::Transform* parent, int sortingOrder,
                            std::function<void()> cb) {
  if (parent) Owner().SetParent(&parent->Owner(), false);
  m_Canvas = qm::engine::Handle<qm::ui::Canvas>(Owner().GetComponent<qm::ui::Canvas>());
  if (auto* canvas = m_Canvas.TryGet()) canvas->SetSortingOrder(sortingOrder);
  closeCb = std::move(cb);
  Owner().SetActive(true);
}

void PrivacyPopWindow::SetHyperLinkColor(qm::ui::Color color) {
  if (auto* content = m_contenText.TryGet()) content->SetHyperLinkColorHtml(color);
}

void PrivacyPopWindow::OnStart() {
  Fill();
}

void PrivacyPopWindow::Fill() {
  auto& manager = PrivacyViewManager::Instance();
  // The buttons follow the grant state whatever the document holds: a player who has not agreed
  // is offered agree and refuse, never a close that would leave the question unanswered.
  const bool granted = manager.GetLocalGrantState();
  SetShown(m_buttonAgree, !granted);
  SetShown(m_buttonRefuse, !granted);
  SetShown(m_buttonCancel, granted);
  SetShown(m_buttonReset, granted);
  // None here means either that the consent step is not ready, which the manager logs, or that it
  // has no document.
  assetJObject = manager.GetAssetJObject();
  if (!assetJObject) return;
  try {
    // Stored in the member and not in a local, since OnResetClick reads the warning's texts from
    // it long after this method has returned.
    modalConfigJObject = ModalConfigOf(*assetJObject);
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("modalConfig: ") + e.what());
    return;
  }
  if (!modalConfigJObject) return;
  const auto& config = *modalConfigJObject;
  SetLabel(m_titleText, MemberText(config, "title"));
  if (auto* content = m_contenText.TryGet())
    content->SetText(LinkedBody(MemberText(config, "text"), *assetJObject));
  SetLabel(m_buttonAgreeText, MemberText(config, "agreeButton"));
  // The configuration's keys differ from the field names: the refuse button takes "exitButton" and
  // the reset button takes "disagreeButton".
  SetLabel(m_buttonRefuseText, MemberText(config, "exitButton"));
  SetLabel(m_buttonCancelText, MemberText(config, "cancelButton"));
  SetLabel(m_buttonResetText, MemberText(config, "disagreeButton"));
}

// The manager saves the choice and settles the grant task before the window's object is destroyed;
// refusing follows the same order and also requests the quit.
void PrivacyPopWindow::OnAgreeClick() {
  PrivacyViewManager::Instance().OnAgreeBtnClick();
  Owner().Destroy();
}

void PrivacyPopWindow::OnRefuseClick() {
  PrivacyViewManager::Instance().OnRefuseBtnClick();
  Owner().Destroy();
}

// The callback is copied before the call, so it stays alive even if it replaces closeCb, for
// example by calling Show again. This is the one choice that hides the window; agree, refuse and
// reset destroy it.
void PrivacyPopWindow::OnCancelClick() {
  if (auto callback = closeCb) callback();
  Owner().SetActive(false);
}

void PrivacyPopWindow::OnResetClick() {
  // An empty object stands in when no modal configuration was read, so the warning is still asked
  // for.
  const auto config = modalConfigJObject.value_or(qm::json::Object());
  Common::UI::CommonUIUtils::ShowWindowTwoButton(
      MemberText(config, "warningTitle"), MemberText(config, "warningDesc"),
      MemberText(config, "cancelButton"), MemberText(config, "resetAndExitButton"), nullptr, [] {
        // Captures nothing, since the window is destroyed at the end of this method while the
        // warning may still be waiting for an answer. The agent is told first, because
        // OnRefuseBtnClick ends by requesting the quit.
        ZaraDuz::Agent::AgentHub::Instance().recvDisAgreePrivacy("");
        PrivacyViewManager::Instance().OnRefuseBtnClick();
      });
  if (auto callback = closeCb) callback();
  Owner().Destroy();
}

void PrivacyPopWindow::OnHyperlinkTextInfo(const HyperlinkInfo& info) {
  OpenAgreementPage(info.linkUrl, UsePDns());
}

}  // namespace Quillmarsh::Privacy
