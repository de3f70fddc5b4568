/*
 * Ties a view's visibility to three things that change together: its opening, its place on the
 * stack and its object's active state. Showing or hiding also initialises a view that the engine
 * has not initialised yet.
 */
#include "account_ui/kit/base_ui_view.h"

#include "platform/engine/game_object.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

void BaseUIView::OnCreated() {
  if (!hasInitView) InitView();
}

void BaseUIView::InitView() {
  hasInitView = true;
}

std::shared_ptr<IView> BaseUIView::SelfView() {
  // The aliasing constructor shares the component's ownership while pointing at its `IView` part,
  // so no second owner count arises.
  return std::shared_ptr<IView>(shared_from_this(), static_cast<IView*>(this));
}

void BaseUIView::ShowView(const ViewArgs&) {
  if (!opening_.Active()) opening_.Begin();
  SetActive(true);
  if (!hasInitView) InitView();
  ViewManager::PushView(SelfView());
  Owner().SetActive(true);
}

void BaseUIView::HideView(const ViewArgs&) {
  opening_.End();
  SetActive(false);
  if (!hasInitView) InitView();
  ViewManager::RemoveView(*this);
  Owner().SetActive(false);
}

bool BaseUIView::OnEvent(NavigationEvent navigationEvent) {
  if (navigationEvent == NavigationEvent::Back) HideView({});
  return true;
}

void BaseUIView::OnDestroyed() {
  opening_.End();
  ViewManager::RemoveView(*this);
  ViewManager::RemovePersistView(*this);
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
