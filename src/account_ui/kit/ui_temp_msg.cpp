#include "account_ui/kit/ui_temp_msg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "accounts/resources_helper.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/engine/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

namespace {

// The loaded template, kept for the runtime's life.
struct ToastTemplate {
  qm::engine::Handle<qm::engine::GameObject> root;
};

// The toasts on screen and where each one's pill rests, in screen pixels (y down), so that a
// newer toast takes the highest free place instead of covering an older one.
struct ShownPill {
  qm::engine::Handle<UITempMsg> toast;
  float top = 0;
  float bottom = 0;
};
struct ShownToasts {
  std::vector<ShownPill> pills;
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
  if (!kept.root) {
    auto* stored = ResourcesHelper::Instance().Load<qm::engine::GameObject>(kTemplate);
    if (!stored) throw qm::MissingObjectError(std::string("no template at '") + kTemplate + "'");
    kept.root = qm::engine::Handle<qm::engine::GameObject>(*stored);
  }
  auto& object = qm::engine::Instantiate(*kept.root, canvas ? &canvas->Owner() : nullptr);
  if (canvas) object.SetAsLastSibling();
  auto* toast = object.GetComponent<UITempMsg>();
  if (!toast || !qm::ui::RectOf(object)) {
    object.Destroy();  // nothing that could never leave stays on screen
    throw qm::MissingObjectError(std::string(kTemplate) +
                                 (toast ? " has no rect transform" : " has no UITempMsg"));
  }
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
  auto& shown = qm::Slot<ShownToasts>().pills;
  std::erase_if(shown, [this](const auto& entry) {
    auto* toast = entry.toast.TryGet();
    return !toast || toast == this || toast->Owner().IsDoomed();
  });
  // The pill's height follows the text, so this frame's layout is resolved first. Toasts may sit
  // on canvases of different scales, so their places are compared in screen pixels (y down).
  qm::ui::UiSystem::Current().UpdateLayout();
  auto* root = qm::ui::RectOf(Owner());
  auto* panel = Owner().FindChild("Bg");
  auto* pill = panel ? qm::ui::RectOf(*panel) : nullptr;
  if (!root || !pill || pill->SizeDelta().y <= 0) return targetY;
  const auto screen = pill->ScreenRect();
  const float pixels = screen.height / pill->SizeDelta().y;  // screen pixels per unit
  const float gap = kToastGap * pixels;
  const float startY = root->AnchoredPosition().y;
  // The highest free place at or below the usual one: that place itself, or just below a pill.
  const float usual = screen.y - (targetY - startY) * pixels;
  std::vector<float> tops{usual};
  for (const auto& other : shown) {
    if (other.bottom + gap > usual) tops.push_back(other.bottom + gap);
  }
  std::sort(tops.begin(), tops.end());
  float top = tops.back();
  for (const float candidate : tops) {
    const bool free = std::none_of(shown.begin(), shown.end(), [&](const ShownPill& other) {
      // Pills may not overlap; the gap is this toast's own, so it is asked only of the places
      // below the others, which other canvases' toasts chose with theirs.
      return candidate + 0.5f < other.bottom && candidate + screen.height > other.top + 0.5f;
    });
    if (free) {
      top = candidate;
      break;
    }
  }
  // Older toasts draw above newer ones, so that a toast sliding to or from its place passes
  // beneath the ones above it: each older one's canvas sorts again, the oldest last.
  for (auto older = shown.rbegin(); older != shown.rend(); ++older) {
    auto* toast = older->toast.TryGet();
    auto* canvas = toast ? toast->Owner().GetComponent<qm::ui::Canvas>() : nullptr;
    if (!canvas || !canvas->Enabled()) continue;
    canvas->SetEnabled(false);
    canvas->SetEnabled(true);
  }
  shown.push_back({qm::engine::Handle<UITempMsg>(this), top, top + screen.height});
  return startY + (screen.y - top) / pixels;
}

qm::engine::Routine UITempMsg::ShowUI(float stayTime, float movingTime) {
  // A stay that is not a number would never end: the toast then only slides in and out.
  if (std::isnan(stayTime)) stayTime = 0;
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
