/*
 * Finds the page's widgets once at set-up, wires the two buttons and writes the detail text, which
 * one method picks again on each language event. Whether the distribution signs in only by OAuth
 * decides the button row, the room for the scroll area and the term of the text. The web address
 * is kept outside the view instances, so it can be set before a page exists and is read at the
 * click. Callbacks capture a handle and do nothing once the view is gone.
 */
#include "account_ui/views/cloud_save_info_view.h"

#include "account_ui/views/view_parts.h"
#include "accounts/account_state_manager.h"
#include "accounts/localization.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/ui/rect_transform.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

using qm::engine::Handle;

namespace {

// The slot is looked up by type, so this wrapper keeps the address apart from other strings stored
// the same way.
struct WebUrl {
  std::string url;
};

// A missing manager counts as false: the page then shows the general account text and no web
// button.
bool OnlyOAuth() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->OnlyLoginByOAuth();
}

}  // namespace

std::string& CloudSaveInfoView::CloudSaveWebUrl() {
  return qm::Slot<WebUrl>().url;
}

void CloudSaveInfoView::InitView() {
  auto& root = Owner();
  ExitBtn = ViewPart<qm::ui::Button>(root, "Title/ExitBtn");
  CloudSaveInfoBtn = ViewPart<qm::ui::Button>(root, "Content/Btns/CloudSaveInfoBtn");
  scrollRect = ViewPart<qm::ui::ScrollRect>(root, "Content/Scroll View");
  DetailText = ViewPart<qm::ui::Text>(root, "Content/Scroll View/Viewport/Content/Text");
  const Handle<CloudSaveInfoView> self(this);
  clicks_ += ExitBtn->OnClick().AddListener([self] {
    if (auto* view = self.TryGet()) view->ClickExitBtn();
  });
  clicks_ += CloudSaveInfoBtn->OnClick().AddListener([self] {
    if (auto* view = self.TryGet()) view->ClickCloudSaveInfoBtn();
  });
  const bool onlyOAuth = OnlyOAuth();
  if (auto* row = CloudSaveInfoBtn->Owner().Parent()) row->SetActive(onlyOAuth);
  if (auto* rect = qm::ui::RectOf(scrollRect->Owner())) {
    // With the button row shown, the lower edge sits at 138.85 to leave room for it; without the
    // row it drops to 30 and the text takes the freed space.
    rect->SetOffsetMin(onlyOAuth ? qm::engine::Vector2{30, 138.85f} : qm::engine::Vector2{30, 30});
  }
  LocalizeText(root, "Title/Text", "cloudsave/account&cloudsave");
  // The text's term follows the distribution, so that a language change keeps the right text.
  LocalizeText(root, "Content/Scroll View/Viewport/Content/Text",
               onlyOAuth ? "cloudsave/quillmarsh_channel_account_info"
                         : "cloudsave/quillmarsh_account_info");
  // Runs after the term is attached, so that the text chosen here, fallback included, is written
  // last.
  SolveCnText();
  localized_ = Localize::Localization::Instance().OnLocalizeEvent.Subscribe([self] {
    if (auto* view = self.TryGet()) view->SolveCnText();
  });
  LocalizeLabel(CloudSaveInfoBtn.TryGet(), "cloudsave/more_cloudsave_info");
  BaseUIView::InitView();
}

void CloudSaveInfoView::SolveCnText() {
  auto& localization = Localize::Localization::Instance();
  if (!OnlyOAuth()) {
    DetailText->SetText(localization.GetNetLocalization("cloudsave/quillmarsh_account_info", ""));
    return;
  }
  const auto language = localization.CurrentLanguage();
  // Channel-only distributions explain the channel account; a language without that text
  // falls back to the Chinese one.
  if (language == "Chinese" || language == "ChineseTraditional") {
    DetailText->SetText(
        localization.GetNetLocalization("cloudsave/quillmarsh_channel_account_info", ""));
  } else {
    auto text = localization.GetNetLocalization("cloudsave/quillmarsh_channel_account_info", "");
    // With "English" current and no text for it, the first lookup gives an empty string and the
    // second asks for "Chinese" by name.
    if (text.empty()) {
      text = localization.GetNetLocalization("cloudsave/quillmarsh_channel_account_info",
                                             std::string("Chinese"), "");
    }
    DetailText->SetText(text);
  }
}

void CloudSaveInfoView::ShowView(const Utils::UI::ViewArgs& objects) {
  if (!hasInitView) InitView();
  // Puts the text back to its top, so an opening does not start where the last reader stopped
  // scrolling.
  if (auto* scroll = scrollRect.TryGet()) scroll->SetVerticalNormalizedPosition(1);
  BaseUIView::ShowView(objects);
}

void CloudSaveInfoView::ClickExitBtn() {
  HideView({});
}

void CloudSaveInfoView::ClickCloudSaveInfoBtn() {
  const auto& url = CloudSaveWebUrl();
  if (!url.empty()) qm::Runtime::Current().Get<qm::engine::DevicePort>().OpenUrl(url);
}

void CloudSaveInfoView::OnDestroyed() {
  // The localization instance is shared and can outlive the view, so the subscription ends here,
  // before the base class tears down.
  localized_.Reset();
  BaseUIView::OnDestroyed();
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
