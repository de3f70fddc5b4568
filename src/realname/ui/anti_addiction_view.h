#pragma once

// The play-limit dialog. Notice mode: the text and one acknowledge button that closes it.
// Blocking mode: the text and only the quit and change-account buttons that the configuration
// allows. One dialog, reused and switched between modes; its captions follow the language while
// it is active. Opening and closing are told to the game module. Under the SDK canvas; main
// thread.

#include <string>

#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Quillmarsh::RealName::UI {

class AntiAddictionView : public qm::engine::Component {
 public:
  static AntiAddictionView& Show(const std::string& desc, bool justShowNotice);
  static void DoDestroy();
  static void Hide();
  static AntiAddictionView* Instance();

  void RefreshDesc(const std::string& desc);
  void RefreshView();

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;

  bool JustShowNotice() const { return _justShowNotice; }
  qm::ui::Button* QuitButton() const { return _quitButton.TryGet(); }
  qm::ui::Button* LogoutButton() const { return _logoutButton.TryGet(); }
  qm::ui::Button* ConfirmButton() const { return _confirmButton.TryGet(); }
  qm::ui::Text* DescText() const { return _descText.TryGet(); }

 private:
  qm::engine::Handle<qm::ui::Text> _titleText;
  qm::engine::Handle<qm::ui::Button> _quitButton;
  qm::engine::Handle<qm::ui::Text> _quitButtonText;
  qm::engine::Handle<qm::ui::Button> _logoutButton;
  qm::engine::Handle<qm::ui::Text> _logoutButtonText;
  qm::engine::Handle<qm::ui::Button> _confirmButton;
  qm::engine::Handle<qm::ui::Text> _confirmButtonText;
  qm::engine::Handle<qm::ui::Text> _descText;
  bool _justShowNotice = false;
  qm::Subscription languageChanged_;
  qm::SubscriptionBag handlers_;
};

}  // namespace Quillmarsh::RealName::UI
