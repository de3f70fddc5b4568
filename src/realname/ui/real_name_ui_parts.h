#pragma once

// What the real-name views share: the SDK canvas as their parent, a template copy under it, the
// account events that tell the game module about the views, and child lookups that name the
// missing node.

#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace Quillmarsh::RealName::UI {

// A copy of the template at `path` under the SDK canvas.
qm::engine::GameObject& InstantiateOnSdkCanvas(const std::string& path);

// The child at `path`, or `MissingObjectError` naming the template and the path.
qm::engine::GameObject& Child(qm::engine::GameObject& root, const std::string& path);

template <class T>
T& ChildComponent(qm::engine::GameObject& root, const std::string& path) {
  auto& child = Child(root, path);
  auto* component = child.GetComponent<T>();
  if (!component) throw qm::MissingObjectError(root.Name() + ": no component at " + path);
  return *component;
}

// The view that `handle` holds while it is open: none once its destruction is asked, of the view,
// its object or an object above it, although the engine keeps it until the frame's end.
template <class T>
T* OpenView(const qm::engine::Handle<T>& handle) {
  auto* view = handle.TryGet();
  if (!view || view->IsDoomed() || view->Owner().IsDoomed()) return nullptr;
  return view;
}

void RaiseShouldShowRealNameView(const std::string& extra);
void RaiseShouldCloseRealNameView(const std::string& extra);
void RaiseShouldShowAntiAddictionView();
void RaiseShouldCloseAntiAddictionView();

// The player asked to quit, or to change account (logs out).
void QuitApplication();
void LogoutAll();

}  // namespace Quillmarsh::RealName::UI
