#pragma once

// Textures: 32-bit RGBA pixels with the origin at the BOTTOM left, as the engine's textures
// have. `Texture` is what code reads and writes pixel by pixel and encodes as PNG; a
// `RenderTarget` is what a camera renders into, and `ReadPixels` copies from it. Main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/pixel_buffer.h"

namespace qm::ui {

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  bool operator==(const Color32&) const = default;
};

class RenderTarget;

class Texture {
 public:
  Texture(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // (x, y) from the bottom left; outside the texture reads transparent black and writes nothing.
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 color);
  // All pixels, rows from the bottom.
  std::vector<Color32> GetPixels32() const;
  void SetPixels32(const std::vector<Color32>& pixels);
  // Copies `width` x `height` pixels from `source` at (sourceX, sourceY), both bottom-left based,
  // to (x, y) of this texture.
  void ReadPixels(const RenderTarget& source, int sourceX, int sourceY, int width, int height,
                  int x, int y);
  // Makes pending pixel changes visible to painters.
  void Apply();
  std::vector<std::uint8_t> EncodeToPng() const;

  // The pixels as painters want them: rows from the top. Rebuilt by `Apply`.
  std::shared_ptr<const PixelBuffer> TopDownPixels() const { return painted_; }
  std::uint64_t Version() const { return painted_->version; }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_;
  int height_;
  std::vector<Color32> pixels_;  // rows from the bottom
  std::shared_ptr<PixelBuffer> painted_;
};

class RenderTarget {
 public:
  RenderTarget(int width, int height);
  int Width() const { return pixels_.width; }
  int Height() const { return pixels_.height; }
  // Rows from the top, as painters write them.
  PixelBuffer& Pixels() { return pixels_; }
  const PixelBuffer& Pixels() const { return pixels_; }

 private:
  PixelBuffer pixels_;
};

// A PNG file of 8-bit RGBA rows given from the top.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* rgbaTopDown);

}  // namespace qm::ui
