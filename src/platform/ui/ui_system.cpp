/*
 * Keeps the registered canvases, lays them out when something has changed, and walks their trees
 * to draw them or to find the graphic under a point. BuildDrawList and Raycast both bring the
 * layout up to date and then run the same walk with different visitors, so they share one order
 * and skip the same subtrees. MarkChanged raises the dirty flag that UpdateLayout clears. Canvases
 * are held by handles and sorted anew for each use.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

namespace qm::ui {
namespace {

// Walks a canvas's tree in drawing order: canvas groups fade, masks clip, nested canvases that
// sort on their own are left to their own walk.
template <class Visitor>
void Walk(engine::GameObject& object, bool isCanvasRoot, float alpha, bool blocks,
          Visitor& visitor) {
  if (!object.ActiveInHierarchy() || object.IsDoomed()) return;
  // The root is exempt from this test, or a canvas that overrides sorting would be skipped in its
  // own walk too.
  if (!isCanvasRoot) {
    if (const auto* canvas = object.GetComponent<Canvas>();
        canvas && canvas->IsActiveAndEnabled() && canvas->OverrideSorting()) {
      return;
    }
  }
  const auto* rect = RectOf(object);
  // A zero scale hides the subtree and takes no hits.
  if (rect) {
    const auto scale = rect->LocalScale();
    if (scale.x == 0 || scale.y == 0) return;
  }
  if (const auto* group = object.GetComponent<CanvasGroup>();
      group && group->IsActiveAndEnabled()) {
    // Alpha multiplies down the tree, so 0.5 inside 0.5 gives 0.25, unless the group ignores its
    // parents. Raycast blocking can only be lost on the way down: even a group that ignores its
    // parents cannot bring it back.
    alpha = group->IgnoreParentGroups() ? group->Alpha() : alpha * group->Alpha();
    blocks = blocks && group->BlocksRaycasts();
  }
  // The object's own graphics are visited before its clip is pushed, so its mask cuts only the
  // children, which are drawn over them.
  for (auto* component : object.Components()) {
    if (!component->IsActiveAndEnabled()) continue;
    if (auto* graphic = dynamic_cast<Graphic*>(component)) visitor.Visit(*graphic, alpha, blocks);
  }
  const RectMask* mask = object.GetComponent<RectMask>();
  const bool clips = mask && mask->IsActiveAndEnabled() && rect;
  if (clips) visitor.PushClip(rect->ScreenRect(), mask->Radius() * rect->LossyScale().x);
  for (auto* child : object.Children())
    Walk(*child, false, alpha, blocks, visitor);
  // Each push needs its pop here, or the clip would also cut the siblings that follow.
  if (clips) visitor.PopClip();
}

struct DrawVisitor {
  DrawList& list;
  float scale = 1;
  void Visit(Graphic& graphic, float alpha, bool) {
    if (alpha <= 0) return;
    DrawContext context{list, alpha, scale};
    graphic.Draw(context);
  }
  void PushClip(const Rect& rect, float radius) { list.PushClip(rect, radius); }
  void PopClip() { list.PopClip(); }
};

struct HitVisitor {
  Point point;
  Graphic* top = nullptr;
  std::vector<Rect> clips;
  // Alpha plays no part, so a fully faded graphic can still be hit unless a group stops raycasts.
  // The point must lie inside all open clips, whose corner radii are not considered.
  void Visit(Graphic& graphic, float, bool blocks) {
    if (!blocks || !graphic.RaycastTarget()) return;
    for (const auto& clip : clips) {
      if (!clip.Contains(point)) return;
    }
    if (graphic.HitTest(point)) top = &graphic;  // later in drawing order is on top
  }
  void PushClip(const Rect& rect, float) { clips.push_back(rect); }
  void PopClip() { clips.pop_back(); }
};

}  // namespace

UiSystem::UiSystem(Runtime&) : events_(std::make_unique<EventSystem>()) {
  SyncScreen();
}
UiSystem::~UiSystem() = default;

UiSystem& UiSystem::Current() {
  return Runtime::Current().Get<UiSystem>();
}

UiSystem* UiSystem::TryCurrent() {
  auto* runtime = Runtime::TryCurrent();
  return runtime ? runtime->TryGet<UiSystem>() : nullptr;
}

void MarkUiChanged() {
  if (auto* ui = UiSystem::TryCurrent()) ui->MarkChanged();
}

void UiSystem::SetScreenSize(float width, float height) {
  // Only a desktop port takes a new size; with another port the call just rereads what the device
  // reports. Fractions are cut, so 800.6 becomes 800.
  if (auto* desktop = dynamic_cast<engine::DesktopDevicePort*>(&engine::DevicePort::Current())) {
    desktop->SetScreen({static_cast<int>(width), static_cast<int>(height)});
  }
  SyncScreen();
}

void UiSystem::SyncScreen() {
  const auto screen = engine::DevicePort::Current().Screen();
  const auto width = static_cast<float>(screen.width);
  const auto height = static_cast<float>(screen.height);
  if (width == screenWidth_ && height == screenHeight_) return;
  screenWidth_ = width;
  screenHeight_ = height;
  MarkChanged();
}

void UiSystem::MarkChanged() {
  ++revision_;
  // Changes made by the layout itself raise the revision but do not request another layout.
  if (!inLayout_) layoutDirty_ = true;
}

void UiSystem::UpdateLayout() {
  // A call from within the layout returns at once instead of recursing.
  if (inLayout_) return;
  // Comes before the dirty test because a new screen size sets that flag.
  SyncScreen();
  if (!layoutDirty_) return;
  inLayout_ = true;
  try {
    // Twice: text heights depend on widths that the first pass settles.
    for (int pass = 0; pass < 2; ++pass) {
      for (auto* canvas : DrawOrder()) {
        canvas->Fit(screenWidth_, screenHeight_);
        ResolveLayout(canvas->Owner());
      }
    }
  } catch (...) {
    inLayout_ = false;
    // Cleared on failure too, so a failing layout is tried again only after the next change, not
    // at each call.
    layoutDirty_ = false;
    throw;
  }
  inLayout_ = false;
  layoutDirty_ = false;
}

void UiSystem::Register(Canvas& canvas) {
  for (const auto& entry : canvases_) {
    if (entry.canvas.TryGet() == &canvas) return;
  }
  // The counter only rises, so a canvas that is removed and registered again goes behind its
  // equals in the list and is drawn above them.
  canvases_.push_back({engine::Handle<Canvas>(canvas), nextCanvasOrder_++});
  MarkChanged();
}

void UiSystem::Unregister(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Entry& entry) {
    auto* found = entry.canvas.TryGet();
    return !found || found == &canvas;
  });
  MarkChanged();
}

std::vector<Canvas*> UiSystem::DrawOrder() {
  // Dead entries go before the loop takes pointers to entries, since erasing would shift what
  // those pointers refer to.
  std::erase_if(canvases_, [](const Entry& entry) { return !entry.canvas.IsAlive(); });
  std::vector<std::pair<const Entry*, Canvas*>> roots;
  for (const auto& entry : canvases_) {
    auto* canvas = entry.canvas.TryGet();
    if (canvas && canvas->IsActiveAndEnabled() && !canvas->IsDoomed() && canvas->IsRootCanvas()) {
      roots.emplace_back(&entry, canvas);
    }
  }
  // Enabling order breaks ties, so the sort is stable without std::stable_sort.
  std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
    if (a.second->SortingOrder() != b.second->SortingOrder()) {
      return a.second->SortingOrder() < b.second->SortingOrder();
    }
    return a.first->order < b.first->order;
  });
  std::vector<Canvas*> order;
  order.reserve(roots.size());
  for (const auto& [entry, canvas] : roots)
    order.push_back(canvas);
  return order;
}

void UiSystem::BuildDrawList(DrawList& list) {
  UpdateLayout();
  // Cleared after the layout, so if that throws, the list keeps its previous content.
  list.Clear();
  for (auto* canvas : DrawOrder()) {
    const auto* rect = RectOf(canvas->Owner());
    DrawVisitor visitor{list, rect ? rect->LossyScale().x : 1};
    Walk(canvas->Owner(), true, 1, true, visitor);
  }
}

Graphic* UiSystem::Raycast(Point screen) {
  UpdateLayout();
  Graphic* top = nullptr;
  for (auto* canvas : DrawOrder()) {
    HitVisitor visitor;
    visitor.point = screen;
    Walk(canvas->Owner(), true, 1, true, visitor);
    // Later canvases lie on top, so their hit replaces an earlier one; a canvas without a hit
    // leaves the result alone.
    if (visitor.top) top = visitor.top;
  }
  return top;
}

EventSystem& UiSystem::Events() {
  return *events_;
}

void UiSystem::Dispatch(const InputEvent& event) {
  events_->Dispatch(event);
}

}  // namespace qm::ui
