#pragma once

// The sample game's menu screen: a component on the screen's root that adds one button per item.
// Later features add their own items (sign-in, shop, mail) with `AddItem`. Main thread only.

#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace orvane {

class SampleMenu : public qm::engine::Component {
 public:
  // Builds the screen in the active scene and returns its menu.
  static SampleMenu& Show();

  // A button labelled `label` under the object name `name`; a click runs `action`.
  void AddItem(const std::string& name, const std::string& label, std::function<void()> action);
  // The line under the menu.
  void SetStatus(const std::string& text);
  // The line under the title: which build of the module runs.
  void SetBuild(const std::string& text);
  // The title ("Orvane"); a feature's own screen made with `Show` names itself.
  void SetTitle(const std::string& text);
};

}  // namespace orvane
