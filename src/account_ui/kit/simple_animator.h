#pragma once

// A flip-book: while enabled, shows `sprites` on `image` one after another, `interval` seconds of
// game time apart, over and over when `isRepeat` is set. Disabling lets the running cycle end.
// Main thread only.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

class SimpleAnimator : public qm::engine::Component {
 public:
  std::vector<qm::ui::SpritePtr> sprites;
  qm::engine::Handle<qm::ui::Image> image;
  bool isRepeat = true;
  float interval = 0.1f;
  bool isActive = false;

  void OnEnabled() override;
  void OnDisabled() override { isActive = false; }

 private:
  qm::engine::Routine Animator();
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
