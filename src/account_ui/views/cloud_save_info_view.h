#pragma once

// The page about the account and cloud saves: a scrolling text, and for distributions that sign
// in only through channels a button to the maker's web page about cloud saves. Main thread only.

#include <string>

#include "account_ui/kit/base_ui_view.h"
#include "platform/base/event.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class CloudSaveInfoView : public Utils::UI::BaseUIView {
 public:
  // The maker's cloud-save page; set by the composition root from the settings (empty: the
  // button opens nothing).
  static std::string& CloudSaveWebUrl();

  void InitView() override;
  void ShowView(const Utils::UI::ViewArgs& objects) override;
  void SolveCnText();
  void ClickExitBtn();
  void ClickCloudSaveInfoBtn();

  void OnDestroyed() override;

  qm::ui::Text* Detail() const { return DetailText.TryGet(); }
  qm::ui::ScrollRect* Scroll() const { return scrollRect.TryGet(); }
  qm::ui::Button* InfoButton() const { return CloudSaveInfoBtn.TryGet(); }

 private:
  qm::engine::Handle<qm::ui::Button> ExitBtn;
  qm::engine::Handle<qm::ui::Button> CloudSaveInfoBtn;
  qm::engine::Handle<qm::ui::Text> DetailText;
  qm::engine::Handle<qm::ui::ScrollRect> scrollRect;
  qm::Subscription localized_;
  qm::SubscriptionBag clicks_;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI
