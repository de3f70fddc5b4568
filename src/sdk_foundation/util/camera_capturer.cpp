/*
 * Draws cameras one after another into a shared off-screen target, copies its pixels into a
 * texture, and can hand that texture on to `FileUtil` as PNG bytes.
 */
#include "sdk_foundation/util/camera_capturer.h"

#include "sdk_foundation/util/file_util.h"

namespace ZaraDuz::Util {

std::shared_ptr<qm::ui::Texture> CameraCapturer::CaptureCamera(
    const qm::ui::Rect& rect, const std::vector<qm::ui::Camera*>& cameras) {
  // The casts drop fractions: a width of 100.9 gives 100 pixels.
  const int width = static_cast<int>(rect.width);
  const int height = static_cast<int>(rect.height);
  auto target = std::make_shared<qm::ui::RenderTarget>(width, height);
  // The target is shared, so a later camera draws over what earlier ones left; the order of the
  // list is the layering.
  for (auto* camera : cameras) {
    camera->SetTargetTexture(target);
    camera->Render();
  }
  auto texture = std::make_shared<qm::ui::Texture>(width, height);
  texture->ReadPixels(*target, static_cast<int>(rect.x), static_cast<int>(rect.y), width, height, 0,
                      0);
  // An RGB capture has no alpha: every pixel reads back opaque.
  auto pixels = texture->GetPixels32();
  for (auto& pixel : pixels)
    pixel.a = 255;
  texture->SetPixels32(pixels);
  texture->Apply();
  // Cameras left attached would go on rendering into `target` after the capture.
  for (auto* camera : cameras)
    camera->SetTargetTexture(nullptr);
  return texture;
}

std::shared_ptr<qm::ui::Texture> CameraCapturer::CaptureCameraAndSave(
    std::string_view filePath, const qm::ui::Rect& rect,
    const std::vector<qm::ui::Camera*>& cameras) {
  auto texture = CaptureCamera(rect, cameras);
  if (texture) FileUtil::WriteByte(filePath, texture->EncodeToPng());
  return texture;
}

}  // namespace ZaraDuz::Util
