#pragma once

// The base of every view of the login window: a component that initialises once (when the engine
// creates it active, or else at its first show or hide), and whose show and hide switch its
// object on and off and keep `ViewManager`'s stack. Derived views look up their widgets in
// `InitView` and call the base first in their overrides.
//
// Each show of a hidden view begins an opening and each hide (or the view's end) ends it: a request
// that a view's control sends goes through the control's `ViewRequest` with `Opening()`, which
// keeps the control to one request at a time and has the reply check the opening (a stream goes
// through `OwnedBy(Opening(), ...)`), so a reply that comes after the player left acts on no
// later opening.
//
// Main thread only.

#include <memory>

#include "account_ui/kit/view_manager.h"
#include "platform/async/owner_scope.h"
#include "platform/engine/component.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

class BaseUIView : public qm::engine::Component, public IView {
 public:
  bool Active() const override { return active_; }
  void SetActive(bool active) override { active_ = active; }

  virtual void InitView();
  void ShowView(const ViewArgs& objects) override;
  void HideView(const ViewArgs& objects) override;
  // `Back` hides the view; every event counts as consumed.
  bool OnEvent(NavigationEvent navigationEvent) override;

  bool HasInitView() const { return hasInitView; }
  // The opening under way; after a hide, one that is never current again.
  qm::OwnerTicket Opening() const { return opening_.Current(); }
  // This view as the stack holds it.
  std::shared_ptr<IView> SelfView();

  void OnCreated() override;
  void OnDestroyed() override;

 protected:
  bool hasInitView = false;

 private:
  bool active_ = false;
  qm::OwnerScope opening_{"view's opening"};
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
