/*
 * Carries progress messages to the loading screen's widgets. A message writes the text straight
 * away but only stores the bar's target; the frame update then moves the slider towards it. The
 * event group holds the subscription from creation until the component is destroyed.
 */
#include "launcher/loading/progress_listener.h"

#include <algorithm>

#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/type_registry.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace Builtin::Runtime {

bool ProgressListener::isPrepared() {
  return qm::Slot<State>().isPrepared;
}

void ProgressListener::OnCreated() {
  const auto self = std::static_pointer_cast<ProgressListener>(shared_from_this());
  // Subscribes through a weak pointer, so the subscription does not itself keep a destroyed
  // listener alive.
  _eventGroup->AddListener(Common::Framework::Listener<Events::UpdateProgress>(
      std::weak_ptr<ProgressListener>(self), &ProgressListener::OnUpdateProgressMessage));
  // Set after subscribing: a state that waits for this flag may send at once, and its message
  // needs a listener.
  qm::Slot<State>().isPrepared = true;
}

void ProgressListener::OnUpdateProgressMessage(std::shared_ptr<Events::UpdateProgress> message) {
  if (auto* widget = text.TryGet()) widget->SetText(message->tips);
  if (auto* widget = textPro.TryGet()) widget->SetText(message->tips);
  toValue = message->progress;
}

void ProgressListener::OnUpdate() {
  auto* bar = slider.TryGet();
  if (!bar) return;
  const float step = static_cast<float>(qm::engine::Engine::Current().DeltaTime()) * 2;
  const float value = bar->Value();
  // Covers a share of the remaining distance: with a 0.1 s frame the step is 0.2, so a bar at 0.5
  // with target 1 moves to 0.6. The clamp keeps a long frame from overshooting the target.
  bar->SetValue(value + (toValue - value) * std::clamp(step, 0.0f, 1.0f));
}

void ProgressListener::OnDestroyed() {
  _eventGroup->RemoveAllListener();
}

void RegisterProgressListener(qm::engine::TypeRegistry& registry) {
  registry.Register<ProgressListener>(ProgressListener::kTypeName)
      .Field("slider", &ProgressListener::slider)
      .Field("text", &ProgressListener::text)
      .Field("textPro", &ProgressListener::textPro)
      .Field("toValue", &ProgressListener::toValue);
}

}  // namespace Builtin::Runtime
