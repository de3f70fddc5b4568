#pragma once

// The loading screen's bar and line of text. When created it listens for `Events::UpdateProgress`
// and reports itself ready (`isPrepared`), which the first start-up state waits for. A message
// sets the text at once and the bar's target; each frame the bar eases towards the target by
// twice the frame's time step, so it never jumps unless a frame takes half a second or more.
//
// Main thread only.

#include <memory>

#include "launcher/framework/event_group.h"
#include "launcher/loading/events.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"

namespace qm::engine {
class TypeRegistry;
}
namespace qm::ui {
class Slider;
class Text;
}  // namespace qm::ui

namespace Builtin::Runtime {

class ProgressListener : public qm::engine::Component {
 public:
  static constexpr const char* kTypeName = "Builtin.Runtime.ProgressListener";

  // Set when the first listener is created; never cleared.
  static bool isPrepared();

  qm::engine::Handle<qm::ui::Slider> slider;
  qm::engine::Handle<qm::ui::Text> text;     // optional
  qm::engine::Handle<qm::ui::Text> textPro;  // optional, a rich-text widget
  float toValue = 0;

  void OnUpdateProgressMessage(std::shared_ptr<Events::UpdateProgress> message);

  void OnCreated() override;
  void OnUpdate() override;
  void OnDestroyed() override;

  struct State {
    bool isPrepared = false;
  };

 private:
  std::unique_ptr<Common::Framework::EventGroup> _eventGroup =
      std::make_unique<Common::Framework::EventGroup>();
};

void RegisterProgressListener(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Runtime
