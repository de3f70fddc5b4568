#include "account_ui/kit/ui_temp_msg.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/engine/transform.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

namespace {

// The loaded template, kept for the runtime's life.
struct ToastTemplate {
  qm::engine::Handle<qm::engine::GameObject> root;
};

// The toasts on screen and the lower edge of each one's pill at rest, in screen pixels, so that a
// newer one rests below the others instead of over them.
struct ShownToasts {
  std::vector<std::pair<qm::engine::Handle<UITempMsg>, float>> bottoms;
};

constexpr float kToastGap = 8;

bool IsPortrait(qm::engine::ScreenOrientation orientation) {
  return orientation == qm::engine::ScreenOrientation::Portrait ||
         orientation == qm::engine::ScreenOrientation::PortraitUpsideDown;
}

}  // namespace

UITempMsg& UITempMsg::ShowTmpMsg(qm::engine::Transform* canvas, const std::string& msg,
                                 float seconds) {
  auto& kept = qm::Slot<ToastTemplate>();
  if (!kept.root) kept.root = qm::engine::Templates::Current().Get(kTemplate);
  auto& object = qm::engine::Instantiate(*kept.root, canvas ? &canvas->Owner() : nullptr);
  if (canvas) object.SetAsLastSibling();
  auto* toast = object.GetComponent<UITempMsg>();
  if (!toast) throw qm::MissingObjectError(std::string(kTemplate) + " has no UITempMsg");
  toast->ShowMsg(msg, seconds);
  return *toast;
}

void UITempMsg::ShowMsg(const std::string& msg, float seconds) {
  if (auto* widget = text.TryGet()) widget->SetText(msg);
  StartRoutine(ShowUI(seconds, kMovingTime), "ShowUI");
}

qm::engine::Routine UITempMsg::Slide(float targetY, float movingTime) {
  auto* rect = qm::ui::RectOf(Owner());
  if (!rect) co_return;
  float elapsed = 0;
  while (elapsed <= movingTime) {
    elapsed += static_cast<float>(qm::engine::Engine::Current().UnscaledDeltaTime());
    const float y = rect->AnchoredPosition().y;
    rect->SetAnchoredPosition({0, y + (targetY - y) * kSlideStep});
    co_await qm::engine::EndOfFrame{};
  }
  rect->SetAnchoredPosition({0, targetY});
}

float UITempMsg::BelowShownToasts(float targetY) {
  auto& shown = qm::Slot<ShownToasts>().bottoms;
  std::erase_if(shown, [this](const auto& entry) {
    auto* toast = entry.first.TryGet();
    return !toast || toast == this || toast->Owner().IsDoomed();
  });
  // The pill's height follows the text, so this frame's layout is resolved first. Toasts may sit
  // on canvases of different scales, so their places are compared in screen pixels.
  qm::ui::UiSystem::Current().UpdateLayout();
  auto* root = qm::ui::RectOf(Owner());
  auto* panel = Owner().FindChild("Bg");
  auto* pill = panel ? qm::ui::RectOf(*panel) : nullptr;
  if (!root || !pill || pill->SizeDelta().y <= 0) return targetY;
  const auto screen = pill->ScreenRect();
  const float pixels = screen.height / pill->SizeDelta().y;  // screen pixels per unit
  const float startY = root->AnchoredPosition().y;
  // The pill's top on the screen (y down) when the toast rests at `y`.
  const auto topAt = [&](float y) { return screen.y - (y - startY) * pixels; };
  for (const auto& [toast, bottom] : shown) {
    if (topAt(targetY) < bottom + kToastGap * pixels) {
      targetY = startY + (screen.y - bottom) / pixels - kToastGap;
    }
  }
  shown.emplace_back(qm::engine::Handle<UITempMsg>(this), topAt(targetY) + screen.height);
  return targetY;
}

qm::engine::Routine UITempMsg::ShowUI(float stayTime, float movingTime) {
  auto* rect = qm::ui::RectOf(Owner());
  if (!rect) throw qm::MissingObjectError("the toast has no rect transform");
  float targetY = 0;
  auto& device = qm::Runtime::Current().Get<qm::engine::DevicePort>();
  if (IsPortrait(device.Orientation())) {
    const auto safe = device.SafeArea();
    const float inset =
        std::fabs(static_cast<float>(device.Screen().height) - (safe.y + safe.height)) * 0.5f;
    if (inset >= 0.00001f) targetY = -inset;
  }
  targetY = BelowShownToasts(targetY);
  const float startY = rect->AnchoredPosition().y;
  co_await Slide(targetY, movingTime);
  co_await qm::engine::WaitRealSeconds{stayTime};
  co_await Slide(startY, movingTime);
  Owner().Destroy();
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI
