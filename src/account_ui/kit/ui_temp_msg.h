#pragma once

// The toast of the account UI, from the "AccountSdkPrefabs/temp_message" template: a message that
// slides in from its template place, stays for the given real-time seconds (none when they are
// not a number), slides back and removes itself. On a portrait phone it rests below the notch;
// while other toasts show, it takes the highest free place below that and draws beneath the
// older ones. It sorts above every window and dim, whatever canvas it is put on. The template is
// loaded once per runtime; one without the toast's component or rect fails the show and leaves
// nothing on screen. Main thread only.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/routine.h"
#include "platform/ui/text.h"

namespace qm::engine {
class Transform;
}

namespace Quillmarsh::Services::Accounts::Utils::UI {

class UITempMsg : public qm::engine::Component {
 public:
  static constexpr const char* kTemplate = "AccountSdkPrefabs/temp_message";
  static constexpr float kMovingTime = 0.25f;
  // The share of the remaining distance covered each frame of a slide.
  static constexpr float kSlideStep = 0.07f;

  // A toast under `canvas` (the scene's top level when null).
  static UITempMsg& ShowTmpMsg(qm::engine::Transform* canvas, const std::string& msg,
                               float seconds);

  void ShowMsg(const std::string& msg, float seconds);
  qm::engine::Routine ShowUI(float stayTime, float movingTime);

  qm::engine::Handle<qm::ui::Text> text;

 private:
  qm::engine::Routine Slide(float targetY, float movingTime);
  // Where to rest instead of `targetY`, clear of the toasts already shown; records this one.
  float BelowShownToasts(float targetY);
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
