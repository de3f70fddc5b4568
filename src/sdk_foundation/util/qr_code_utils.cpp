#include "sdk_foundation/util/qr_code_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/errors.h"

namespace ZaraDuz::Util {
namespace {

using qm::ui::Color32;

Color32 ToColor32(const qm::ui::Color& color) {
  const auto channel = [](float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
  };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

constexpr Color32 kWhite{255, 255, 255, 255};

}  // namespace

QRCodeUtils::TexturePtr QRCodeUtils::GenerateByBarcodeWriter(std::string_view content, int width,
                                                             int height) {
  const auto matrix = qm::qr::Encode(
      content, width, height, {.margin = 1, .errorCorrection = qm::qr::ErrorCorrection::Low});
  const auto image = qm::qr::Render(matrix);
  auto texture = std::make_shared<qm::ui::Texture>(width, height);
  // The encoder's pixels, its top row at the texture's top; a code larger than the texture is
  // cut to it.
  for (int y = 0; y < std::min(height, image.height); ++y) {
    for (int x = 0; x < std::min(width, image.width); ++x) {
      const auto& p = image.At(x, y);
      texture->SetPixel(x, height - 1 - y, {p.r, p.g, p.b, p.a});
    }
  }
  texture->Apply();
  return texture;
}

QRCodeUtils::TexturePtr QRCodeUtils::GenerateByMultiFormatWriter(std::string_view content,
                                                                 int width, int height,
                                                                 qm::ui::Color color) {
  qm::qr::QrMatrix matrix;
  return GenerateByMultiFormatWriter(content, width, height, color, matrix);
}

QRCodeUtils::TexturePtr QRCodeUtils::GenerateByMultiFormatWriter(std::string_view content,
                                                                 int width, int height,
                                                                 qm::ui::Color color,
                                                                 qm::qr::QrMatrix& matrix) {
  // Encoded with the sides swapped, so that the transposed copy reads inside the matrix and the
  // texture has the size asked for.
  matrix = qm::qr::Encode(content, height, width,
                          {.margin = 1, .errorCorrection = qm::qr::ErrorCorrection::Medium});
  const int textureWidth = matrix.Height();
  const int textureHeight = matrix.Width();
  auto texture = std::make_shared<qm::ui::Texture>(textureWidth, textureHeight);
  const auto dark = ToColor32(color);
  for (int r = 0; r < textureHeight; ++r) {
    for (int c = 0; c < textureWidth; ++c) {
      texture->SetPixel(c, r, matrix.IsDark(r, c) ? dark : kWhite);
    }
  }
  texture->Apply();
  return texture;
}

QRCodeUtils::TexturePtr QRCodeUtils::GenerateWithIcon(std::string_view content, qm::ui::Color color,
                                                      const qm::ui::Texture& centerIcon) {
  return GenerateWithIcon(content, 256, 256, color, centerIcon);
}

QRCodeUtils::TexturePtr QRCodeUtils::GenerateWithIcon(std::string_view content, int width,
                                                      int height, qm::ui::Color color,
                                                      const qm::ui::Texture& centerIcon) {
  qm::qr::QrMatrix matrix;
  auto texture = GenerateByMultiFormatWriter(content, width, height, color, matrix);
  const int halfWidth = texture->Width() / 2;
  const int halfHeight = texture->Height() / 2;
  const int iconHalfWidth = centerIcon.Width() / 2;
  const int iconHalfHeight = centerIcon.Height() / 2;
  for (int x = 0; x < texture->Width(); ++x) {
    for (int y = 0; y < texture->Height(); ++y) {
      if (std::abs(x - halfWidth) > iconHalfWidth || std::abs(y - halfHeight) > iconHalfHeight) {
        continue;
      }
      // The area is one pixel wider than an even-sized icon: its last column and row repeat.
      const int iconX = std::clamp(x - halfWidth + iconHalfWidth, 0, centerIcon.Width() - 1);
      const int iconY = std::clamp(y - halfHeight + iconHalfHeight, 0, centerIcon.Height() - 1);
      texture->SetPixel(x, y, centerIcon.GetPixel(iconX, iconY));
    }
  }
  texture->Apply();
  return texture;
}

std::optional<std::string> QRCodeUtils::ScanQrCode(const qm::ui::Texture& texture, int width,
                                                   int height) {
  return ScanQrCode(texture.GetPixels32(), width, height);
}

std::optional<std::string> QRCodeUtils::ScanQrCode(const std::vector<Color32>& pixels, int width,
                                                   int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw qm::ArgumentError("ScanQrCode: " + std::to_string(pixels.size()) +
                            " pixels do not fill " + std::to_string(width) + " x " +
                            std::to_string(height));
  }
  qm::qr::Image image;
  image.width = width;
  image.height = height;
  image.bottomUp = true;
  image.pixels.reserve(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    image.pixels.push_back({pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a});
  }
  return qm::qr::Decode(image);
}

}  // namespace ZaraDuz::Util
