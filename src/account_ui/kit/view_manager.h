#pragma once

// The views of the login window and the process-wide stack of the ones on screen. A view is shown
// and hidden by its own operations; `ViewManager` keeps the shown ones, most recent on top, plus a
// list of persistent views, and offers a navigation event (the device's Back key, say) to them from
// the top down. The stack holds views weakly: a destroyed view drops out.
//
// Main thread only. The stack and the list are one runtime slot, empty at first use.

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

enum class NavigationEvent : std::int32_t {
  Back = 0,
  Home = 1,
  Click = 2,
  Left = 3,
  Right = 4,
  Up = 5,
  Down = 6
};
QM_ENUM_NAMES(NavigationEvent, Back, Home, Click, Left, Right, Up, Down)

// The free arguments of a view's show and hide; each view reads what it expects.
using ViewArgs = std::vector<std::any>;

class IView {
 public:
  virtual ~IView() = default;
  virtual bool Active() const = 0;
  virtual void SetActive(bool active) = 0;
  virtual void ShowView(const ViewArgs& objects) = 0;
  virtual void HideView(const ViewArgs& objects) = 0;
  // True when the view consumed the event.
  virtual bool OnEvent(NavigationEvent navigationEvent) = 0;
};

class ViewManager {
 public:
  using ViewPtr = std::shared_ptr<IView>;

  // A shown view; one already on the stack goes on again.
  static void PushView(const ViewPtr& view);
  // Throw `InvalidOperationError` when no view is on the stack.
  static ViewPtr PopView();
  static ViewPtr PeekView();
  // Takes every occurrence of the view off the stack.
  static void RemoveView(const IView& view);
  static bool ExistPersistView(const IView& view);
  static void AddPersistView(const ViewPtr& view);
  static void RemovePersistView(const IView& view);
  // Offers the event to the shown views from the top down, then to the persistent ones; a view
  // that throws is logged and the next one is asked. True when a view consumed it.
  static bool RunNavigationEvent(NavigationEvent navigationEvent);
  static bool IsViewStackEmpty();
  // The shown views, top first (for tests and the window's teardown).
  static std::vector<ViewPtr> ShowingViews();

  // The slot's state.
  struct State {
    std::vector<std::weak_ptr<IView>> showing;  // bottom first
    std::vector<std::weak_ptr<IView>> persist;
  };
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
