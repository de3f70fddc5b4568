#pragma once

// Renders cameras into a texture, and saves the capture as PNG below the persistent data folder.
// Main thread.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/camera.h"
#include "platform/ui/geometry.h"
#include "platform/ui/texture.h"

namespace ZaraDuz::Util {

class CameraCapturer {
 public:
  // A texture of the rectangle's size (opaque, as an RGB capture is) holding the pixels of
  // `rect` that the cameras rendered, in order; blank without cameras.
  static std::shared_ptr<qm::ui::Texture> CaptureCamera(
      const qm::ui::Rect& rect, const std::vector<qm::ui::Camera*>& cameras);
  // Captures and writes the PNG to `filePath` (a device path below the persistent data folder;
  // any other path is refused with a log line and nothing is written).
  static std::shared_ptr<qm::ui::Texture> CaptureCameraAndSave(
      std::string_view filePath, const qm::ui::Rect& rect,
      const std::vector<qm::ui::Camera*>& cameras);
};

}  // namespace ZaraDuz::Util
