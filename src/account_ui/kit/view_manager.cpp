/*
 * Keeps the process-wide stack of shown views and the list of persistent ones, and passes
 * navigation events through them. Both lists hold weak pointers; the stack's readers go through
 * `Live`, which prunes dead entries and returns strong copies to work on. `RunNavigationEvent`
 * reverses its copy of the stack so that the top view is asked first, and turns to the persistent
 * list when no shown view took the event.
 */
#include "account_ui/kit/view_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

namespace {

ViewManager::State& Views() {
  return qm::Slot<ViewManager::State>();
}

// A dead entry locks to null and so matches no view.
bool Is(const std::weak_ptr<IView>& entry, const IView& view) {
  auto locked = entry.lock();
  return locked.get() == &view;
}

// The live entries of `list`, in its order; gone views are dropped from it too.
std::vector<ViewManager::ViewPtr> Live(std::vector<std::weak_ptr<IView>>& list) {
  std::vector<ViewManager::ViewPtr> live;
  std::erase_if(list, [](const auto& entry) { return entry.expired(); });
  for (const auto& entry : list) {
    if (auto view = entry.lock()) live.push_back(std::move(view));
  }
  return live;
}

// Works on strong copies, so a handler may push or remove views without upsetting the loop; a view
// taken off meanwhile is still asked in its turn.
bool Offer(const std::vector<ViewManager::ViewPtr>& views, NavigationEvent navigationEvent) {
  for (const auto& view : views) {
    try {
      if (view->OnEvent(navigationEvent)) return true;
    } catch (const std::exception& error) {
      qm::Log::Error(std::string("RunNavigationEvent: ") + error.what());
    } catch (...) {
      qm::Log::Error("RunNavigationEvent: unknown error");
    }
  }
  return false;
}

}  // namespace

void ViewManager::PushView(const ViewPtr& view) {
  if (view) Views().showing.push_back(view);
}

ViewManager::ViewPtr ViewManager::PopView() {
  auto live = Live(Views().showing);
  if (live.empty()) throw qm::InvalidOperationError("ViewManager.PopView: the view stack is empty");
  // `Live` has just erased the dead entries, so the last weak entry is the view `live.back()`
  // holds. With A, B and a destroyed C on the stack, C is dropped first and B is popped.
  Views().showing.pop_back();
  return live.back();
}

ViewManager::ViewPtr ViewManager::PeekView() {
  auto live = Live(Views().showing);
  if (live.empty()) {
    throw qm::InvalidOperationError("ViewManager.PeekView: the view stack is empty");
  }
  return live.back();
}

void ViewManager::RemoveView(const IView& view) {
  std::erase_if(Views().showing,
                [&](const auto& entry) { return entry.expired() || Is(entry, view); });
}

bool ViewManager::ExistPersistView(const IView& view) {
  const auto& list = Views().persist;
  return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return Is(entry, view); });
}

void ViewManager::AddPersistView(const ViewPtr& view) {
  if (view && !ExistPersistView(*view)) Views().persist.push_back(view);
}

void ViewManager::RemovePersistView(const IView& view) {
  std::erase_if(Views().persist,
                [&](const auto& entry) { return entry.expired() || Is(entry, view); });
}

bool ViewManager::RunNavigationEvent(NavigationEvent navigationEvent) {
  auto showing = Live(Views().showing);
  std::reverse(showing.begin(), showing.end());
  if (Offer(showing, navigationEvent)) return true;
  // Read after the shown views were asked, so it includes changes their handlers made.
  return Offer(Live(Views().persist), navigationEvent);
}

bool ViewManager::IsViewStackEmpty() {
  return Live(Views().showing).empty();
}

std::vector<ViewManager::ViewPtr> ViewManager::ShowingViews() {
  auto showing = Live(Views().showing);
  std::reverse(showing.begin(), showing.end());
  return showing;
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
