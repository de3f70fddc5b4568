#include "sdk_foundation/ui/loading_manager.h"

#include <cmath>

#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/ui/graphic.h"
#include "sdk_foundation/ui/common_ui_utils.h"

namespace ZaraDuz {

namespace {

struct LoadingState {
  qm::engine::Handle<LoadingManager> instance;
};

}  // namespace

LoadingManager* LoadingManager::TryInstance() {
  auto* current = qm::Runtime::Current().Get<LoadingState>().instance.TryGet();
  // A spinner being destroyed at the frame's end is gone already for callers.
  if (!current || current->IsDoomed() || current->Owner().IsDoomed()) return nullptr;
  return current;
}

LoadingManager& LoadingManager::Instance() {
  if (auto* current = TryInstance()) return *current;
  auto& canvas = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas();
  auto& spinner = qm::engine::Templates::Current().Instantiate(TEMPLATE_PATH, &canvas.Owner());
  return spinner.AddComponent<LoadingManager>();
}

void LoadingManager::OnCreated() {
  qm::Runtime::Current().Get<LoadingState>().instance = *this;
}

LoadingManager& LoadingManager::Show(qm::engine::GameObject* parent) {
  if (parent) Owner().SetParent(parent, true);
  Owner().SetActive(true);
  return *this;
}

LoadingManager& LoadingManager::Hide() {
  Owner().SetActive(false);
  return *this;
}

void LoadingManager::Close() {
  // The component alone would leave a spinner on screen that nothing can hide.
  Owner().Destroy();
}

void LoadingManager::OnUpdate() {
  // The dots chase each other round the ring: the lead dot is solid, the ones behind it fade.
  auto* dots = Owner().Find("Panel/Dots");
  if (!dots || dots->ChildCount() == 0) return;
  const auto count = static_cast<int>(dots->ChildCount());
  const double time = qm::engine::Engine::Current().UnscaledTime();
  // Taken modulo before the conversion: a process up for years must not overflow an int.
  const int lead = static_cast<int>(std::fmod(time * kStepsPerSecond, count));
  for (int i = 0; i < count; ++i) {
    auto* dot = dots->Child(static_cast<std::size_t>(i)).GetComponent<qm::ui::Graphic>();
    if (!dot) continue;
    const int behind = (lead - i + count) % count;
    auto color = dot->GetColor();
    color.a = static_cast<decltype(color.a)>(1.0 - 0.8 * behind / count);
    dot->SetColor(color);
  }
}

}  // namespace ZaraDuz
