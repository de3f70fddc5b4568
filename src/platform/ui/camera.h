#pragma once

// A camera: what renders the UI into pixels. Without a target it shows on the screen (the
// embedder paints); with a render target, `Render` paints every canvas into the target's pixels
// through the frame-painter port, at the target's size. `orthographicSize` is half the view's
// height in world units, kept for callers that size things by it. Main thread only.

#include <memory>

#include "platform/engine/component.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/texture.h"

namespace qm {
class Runtime;
}

namespace qm::ui {

// Paints a draw list into pixels (rows from the top). The host supplies one over its painter;
// the default fills rectangles and pixel images only, and draws no text.
class FramePainter {
 public:
  virtual ~FramePainter() = default;
  virtual void Paint(const DrawList& list, PixelBuffer& target) = 0;
  static FramePainter& Current();
};

struct FramePainterPort {
  std::unique_ptr<FramePainter> painter;
  FramePainterPort();
  explicit FramePainterPort(std::unique_ptr<FramePainter> supplied)
      : painter(std::move(supplied)) {}
};

class Camera : public engine::Component {
 public:
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(Color color) { background_ = color; }
  const std::shared_ptr<RenderTarget>& TargetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTarget> target) { target_ = std::move(target); }

  // Paints the UI into the target (nothing without one).
  void Render();

  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  bool orthographic_ = true;
  float orthographicSize_ = 5;
  Color background_{0, 0, 0, 0};
  std::shared_ptr<RenderTarget> target_;
};

}  // namespace qm::ui
