#pragma once

// The UI layer's process-wide state, a Runtime slot: the screen, the enabled canvases, change
// tracking and the pass that resolves layout. The embedder reads `Revision()` to repaint only when
// something changed, asks `BuildDrawList` for what to paint, and hands input to `Dispatch`.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/geometry.h"
#include "platform/ui/input_event.h"

namespace qm {
class Runtime;
}

namespace qm::ui {

class Canvas;
class EventSystem;
class Graphic;

class UiSystem {
 public:
  explicit UiSystem(Runtime& runtime);
  ~UiSystem();
  static UiSystem& Current();
  // The current runtime's UI, or null when the UI has not been used.
  static UiSystem* TryCurrent();

  // --- Screen, in pixels, as the device port reports it
  // Sets the desktop device's screen (tests and the host); other ports are left alone.
  void SetScreenSize(float width, float height);
  // Reads the device's screen; a new size marks the layout dirty.
  void SyncScreen();
  float ScreenWidth() const { return screenWidth_; }
  float ScreenHeight() const { return screenHeight_; }

  // --- Change tracking: anything that changes what is drawn or where calls `MarkChanged`.
  void MarkChanged();
  std::uint64_t Revision() const { return revision_; }
  // Resolves layout (canvases, layout groups, fitters) when something changed since the last pass.
  void UpdateLayout();
  bool LayoutDirty() const { return layoutDirty_; }
  bool InLayout() const { return inLayout_; }

  // --- Canvases (they register while enabled); root canvases in drawing order.
  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);
  std::vector<Canvas*> DrawOrder();

  // Lays out, then fills `list` with every canvas, back to front.
  void BuildDrawList(DrawList& list);

  // The top-most graphic that takes hits at `screen`: enabled, raycast target, inside every clip,
  // not under a canvas group that blocks no raycasts. Lays out first.
  Graphic* Raycast(Point screen);

  // --- Input: pointer, keys and text go to the event system.
  EventSystem& Events();
  void Dispatch(const InputEvent& event);

 private:
  float screenWidth_ = 1280;
  float screenHeight_ = 720;
  std::uint64_t revision_ = 1;
  bool layoutDirty_ = true;
  bool inLayout_ = false;
  std::uint64_t nextCanvasOrder_ = 0;
  struct Entry {
    engine::Handle<Canvas> canvas;
    std::uint64_t order;
  };
  std::vector<Entry> canvases_;
  std::unique_ptr<EventSystem> events_;
};

// Marks the UI changed when there is one; safe during teardown.
void MarkUiChanged();

}  // namespace qm::ui
