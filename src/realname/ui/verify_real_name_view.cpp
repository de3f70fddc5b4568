/*
 * Runs the China form from opening to closing and turns its button presses into outcomes for
 * subscribers. Opening goes through the observable, which calls Show and then attaches its own
 * listeners to the form. Quit and change-account presses first pass through the form's own events,
 * so subscribers hear them before the form quits or logs out. The open form and the guide panel
 * are kept as handles in one runtime slot, which Show, Hide and DoDestroy share.
 */
#include "realname/ui/verify_real_name_view.h"

#include <memory>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_failure.h"
#include "realname/ui/real_name_ui_parts.h"

namespace Quillmarsh::RealName::UI {

namespace {

using Outcome = Model::LaunchSetRealNameView::Base;

// Named apart from the other form's: runtime slots are told apart by type name, which an
// unnamed namespace does not make unique.
struct ChinaFormSlot {
  qm::engine::Handle<VerifyRealNameView> form;
  qm::engine::Handle<RealNameGuideView> guide;
};

ChinaFormSlot& Views() {
  return qm::Slot<ChinaFormSlot>();
}

// Wraps a player's choice as an error outcome: the code and raw text identify it, and the message
// is localized from the term with the given text passed along.
Outcome Choice(std::int32_t code, const char* raw, const char* term, const char* text) {
  return Outcome::Err(
      Model::RealNameFailure::Make(code, raw, Model::RealNameFailure::Localize(term, text))
          .As<Model::LaunchSetRealNameViewError>());
}

}  // namespace

VerifyRealNameView* VerifyRealNameView::Instance() {
  return OpenView(Views().form);
}

VerifyRealNameView& VerifyRealNameView::Show() {
  // Raised on every call, also when the form is already open and is merely activated again.
  RaiseShouldShowRealNameView("0");
  if (auto* open = Instance()) {
    open->Owner().SetActive(true);
    return *open;
  }
  auto& copy = InstantiateOnSdkCanvas("Prefabs/VerifyRealNameView");
  // The component is added to the copy here, not found on it as the guide panel's is; OnCreated
  // then looks up the child nodes.
  auto& view = copy.AddComponent<VerifyRealNameView>();
  Views().form = qm::engine::Handle<VerifyRealNameView>(view);
  return view;
}

void VerifyRealNameView::OnCreated() {
  auto& root = Owner();
  _nameInputNode = qm::engine::Handle<qm::engine::GameObject>(Child(root, "content/nameInput"));
  _idInputNode = qm::engine::Handle<qm::engine::GameObject>(Child(root, "content/idInput"));
  // Both inputs have the same child name, so each is looked up under its own row node.
  _nameInput = ChildComponent<qm::ui::InputField>(*_nameInputNode.TryGet(), "InputField (TMP)");
  _idInput = ChildComponent<qm::ui::InputField>(*_idInputNode.TryGet(), "InputField (TMP)");
  _confirmButton = ChildComponent<qm::ui::Button>(root, "content/buttonGroup/confirmButton");
  _quitButton = ChildComponent<qm::ui::Button>(root, "content/buttonGroup/quitButton");
  _logoutButton = ChildComponent<qm::ui::Button>(root, "content/buttonGroup/changeAccountButton");
  // The choice goes to the open observables first and is acted on after, whenever they
  // subscribed; the form acts on it from its first frame.
  const qm::engine::Handle<VerifyRealNameView> self(*this);
  handlers_ += _quitButton->OnClick().AddListener([self] {
    auto* form = self.TryGet();
    if (!form) return;
    // Read before the raise, so that nothing an observer does during it can change whether this
    // press is acted on.
    const bool act = form->started_;
    form->quitChosen_.Raise();
    if (act) QuitApplication();
  });
  handlers_ += _logoutButton->OnClick().AddListener([self] {
    auto* form = self.TryGet();
    if (!form) return;
    const bool act = form->started_;
    form->changeChosen_.Raise();
    if (!act) return;
    // The form is closed before the logout starts, and nothing after this line touches it.
    DoDestroy();
    LogoutAll();
  });
}

void VerifyRealNameView::OnStart() {
  Refresh();
  // Set last: a press before this point still reaches observers, but neither quits nor logs out.
  started_ = true;
}

void VerifyRealNameView::Refresh() {
  const auto& config = Config::RealNameConfigManager::Instance();
  if (auto* logout = _logoutButton.TryGet()) {
    logout->Owner().SetActive(config.IsShowLogoutButtonVerifyRealName());
  }
  if (auto* quit = _quitButton.TryGet()) {
    quit->Owner().SetActive(config.IsShowExitGameButtonVerifyRealName());
  }
}

void VerifyRealNameView::DoDestroy() {
  // The close is announced even when no form is open, so listeners must accept one without a
  // matching form.
  RaiseShouldCloseRealNameView("0");
  if (auto* open = Instance()) open->Owner().Destroy();
  Views().form.Reset();
}

void VerifyRealNameView::Hide() {
  if (auto* open = Instance()) open->Owner().SetActive(false);
}

qm::Observable<Outcome> VerifyRealNameView::LaunchSetRealNameViewObservable() {
  return qm::Observable<Outcome>([](const qm::ObserverPtr<Outcome>& down) {
    auto& view = Show();
    const qm::engine::Handle<VerifyRealNameView> handle(view);
    // State of one subscription, shared by its three listeners. Change-account and quit each emit
    // at most once, and either one ends the confirms; neither blocks the other.
    struct Streams {
      bool confirmEnded = false;
      bool changed = false;
      bool quit = false;
      bool accepted = false;
      double lastAccepted = 0;
    };
    auto streams = std::make_shared<Streams>();
    down->Add(view.ConfirmButton()->OnClick().AddListener([down, streams, handle] {
      if (streams->confirmEnded) return;
      const double now = qm::engine::Engine::Current().RealTime();
      // The window is measured from the last accepted press, and dropped presses do not extend it.
      // With one accepted at 10.0 s, a press at 10.6 is dropped and one at 11.0 passes, because
      // 1.0 is not below 1.0.
      if (streams->accepted && now - streams->lastAccepted < 1.0) return;
      auto* form = handle.TryGet();
      if (!form) return;
      streams->accepted = true;
      streams->lastAccepted = now;
      Model::LaunchSetRealNameViewResult entered;
      // The texts are read at the moment of the press and passed on unchecked, so empty fields
      // arrive as empty strings.
      entered.Name = form->NameInput()->GetText();
      entered.IdCardNumber = form->IdInput()->GetText();
      entered.Type = "0";
      down->OnNext(Outcome::Ok(std::move(entered)));
    }));
    down->Add(view.changeChosen_.Subscribe([down, streams] {
      if (streams->changed) return;
      streams->changed = true;
      // Set before the outcome is sent, so a confirm raised while the observer handles it is
      // already refused.
      streams->confirmEnded = true;
      qm::Log::Info("[MT] Click Change Account Button");
      down->OnNext(Choice(Model::Code(Model::RealNameErrorCode::ChangeAccount),
                          "use chanege account", "realname/change_account", "用户切换账号"));
    }));
    down->Add(view.quitChosen_.Subscribe([down, streams] {
      if (streams->quit) return;
      streams->quit = true;
      streams->confirmEnded = true;
      down->OnNext(Choice(Model::Code(Model::RealNameErrorCode::QuitGame), "user quit game",
                          "realname/quit_game", "用户退出游戏"));
    }));
  });
}

RealNameGuideView& RealNameGuideView::Show() {
  if (auto* open = OpenView(Views().guide)) {
    open->Owner().SetActive(true);
    return *open;
  }
  auto& copy = InstantiateOnSdkCanvas("Prefabs/RealNameGuideView");
  // The template must already carry this component; a copy without it raises an error and is not
  // stored in the slot.
  auto* view = copy.GetComponent<RealNameGuideView>();
  if (!view) throw qm::MissingObjectError("Prefabs/RealNameGuideView has no RealNameGuideView");
  Views().guide = qm::engine::Handle<RealNameGuideView>(*view);
  return *view;
}

void RealNameGuideView::Hide() {
  if (auto* open = OpenView(Views().guide)) open->Owner().SetActive(false);
}

void RealNameGuideView::Destroy() {
  Owner().Destroy();
}

}  // namespace Quillmarsh::RealName::UI
