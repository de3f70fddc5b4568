#pragma once

// The frame-painter port over the host's Cairo painter: cameras that render into a target get
// the same pictures and text as the window. Main thread.

#include "host/cairo_painter.h"
#include "platform/ui/camera.h"

namespace qm::host {

class CairoFramePainter final : public ui::FramePainter {
 public:
  explicit CairoFramePainter(CairoPainter& painter) : painter_(painter) {}
  void Paint(const ui::DrawList& list, ui::PixelBuffer& target) override;

 private:
  CairoPainter& painter_;
};

}  // namespace qm::host
