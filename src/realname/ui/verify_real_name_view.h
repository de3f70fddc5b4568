#pragma once

// The China real-name form: name and identity number, a confirm button and, as the configuration
// allows, quit and change-account buttons. `LaunchSetRealNameViewObservable` opens it and emits
// an Ok entry for each confirm (presses within 1 s of an accepted one count once) and one error
// for change-account (1002) or quit (1003); the form's own handlers (log out, quit) run after
// those, whenever the observable was subscribed, from the form's first frame on. The texts typed
// never reach a log. Opening and closing are told to the game module with "0". `RealNameGuideView`
// is a panel whose content is all in its template.
//
// Components under the SDK canvas; main thread.

#include <string>

#include "platform/async/observable.h"
#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "realname/core/real_name_models.h"

namespace Quillmarsh::RealName::UI {

class VerifyRealNameView : public qm::engine::Component {
 public:
  static VerifyRealNameView& Show();
  static qm::Observable<Model::LaunchSetRealNameView::Base> LaunchSetRealNameViewObservable();
  static void DoDestroy();
  static void Hide();
  // The open form, or null.
  static VerifyRealNameView* Instance();

  void Refresh();

  void OnCreated() override;
  void OnStart() override;

  qm::ui::InputField* NameInput() const { return _nameInput.TryGet(); }
  qm::ui::InputField* IdInput() const { return _idInput.TryGet(); }
  qm::ui::Button* ConfirmButton() const { return _confirmButton.TryGet(); }
  qm::ui::Button* QuitButton() const { return _quitButton.TryGet(); }
  qm::ui::Button* LogoutButton() const { return _logoutButton.TryGet(); }

 private:
  qm::engine::Handle<qm::engine::GameObject> _nameInputNode;
  qm::engine::Handle<qm::engine::GameObject> _idInputNode;
  qm::engine::Handle<qm::ui::InputField> _nameInput;
  qm::engine::Handle<qm::ui::InputField> _idInput;
  qm::engine::Handle<qm::ui::Button> _confirmButton;
  qm::engine::Handle<qm::ui::Button> _quitButton;
  qm::engine::Handle<qm::ui::Button> _logoutButton;
  // A press of quit or change-account, told to the open observables before the form acts on it.
  qm::Event<> quitChosen_;
  qm::Event<> changeChosen_;
  bool started_ = false;
  qm::SubscriptionBag handlers_;
};

class RealNameGuideView : public qm::engine::Component {
 public:
  static RealNameGuideView& Show();
  static void Hide();
  void Destroy() override;
};

}  // namespace Quillmarsh::RealName::UI
