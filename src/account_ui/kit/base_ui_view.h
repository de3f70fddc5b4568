#pragma once

// The base of every view of the login window: a component that initialises once (when the engine
// creates it active, or else at its first show or hide), and whose show and hide switch its
// object on and off and keep `ViewManager`'s stack. Derived views look up their widgets in
// `InitView` and call the base first in their overrides.
//
// Main thread only.

#include <memory>

#include "account_ui/kit/view_manager.h"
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
  // This view as the stack holds it.
  std::shared_ptr<IView> SelfView();

  void OnCreated() override;
  void OnDestroyed() override;

 protected:
  bool hasInitView = false;

 private:
  bool active_ = false;
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
