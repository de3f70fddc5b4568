#pragma once

// QR codes drawn into textures and read back from pixels. `GenerateByBarcodeWriter` fills a
// texture with the encoder's pixels, upright; the multi-format forms draw the matrix
// transposed (the pixel in column c, row r shows the module at x = r, y = c), with `color`
// modules on white, optionally with an icon over the middle. The decoder reads either.
//
// Main thread (textures are the engine's).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qr/qr_code.h"
#include "platform/ui/color.h"
#include "platform/ui/texture.h"

namespace ZaraDuz::Util {

class QRCodeUtils {
 public:
  using TexturePtr = std::shared_ptr<qm::ui::Texture>;

  static TexturePtr GenerateByBarcodeWriter(std::string_view content, int width, int height);
  static TexturePtr GenerateByMultiFormatWriter(std::string_view content, int width, int height,
                                                qm::ui::Color color);
  static TexturePtr GenerateByMultiFormatWriter(std::string_view content, int width, int height,
                                                qm::ui::Color color, qm::qr::QrMatrix& matrix);
  // 256 x 256.
  static TexturePtr GenerateWithIcon(std::string_view content, qm::ui::Color color,
                                     const qm::ui::Texture& centerIcon);
  static TexturePtr GenerateWithIcon(std::string_view content, int width, int height,
                                     qm::ui::Color color, const qm::ui::Texture& centerIcon);

  // The text of the code in the texture's pixels, or none.
  static std::optional<std::string> ScanQrCode(const qm::ui::Texture& texture, int width,
                                               int height);
  // Pixels as a texture holds them, rows from the bottom.
  static std::optional<std::string> ScanQrCode(const std::vector<qm::ui::Color32>& pixels,
                                               int width, int height);
};

}  // namespace ZaraDuz::Util
