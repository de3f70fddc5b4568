/*
 * Keeps an editable pixel array with rows from the bottom and converts it to top-first RGBA bytes,
 * either as a buffer for painters or as a PNG file. Pixel writes touch only the editable array, so
 * painters see them after Apply, which swaps in a new buffer with a higher version. ReadPixels
 * brings a render target's top-first rows into that array, flipping them on the way. PNG output
 * reads the editable array directly, so it includes changes not yet applied.
 */
#include "platform/ui/texture.h"

#include <zlib.h>

#include <algorithm>

#include "platform/base/errors.h"

namespace qm::ui {
namespace {

// Most significant byte first: 258 is written as 0, 0, 1, 2.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and the data but not
  // the length, which itself counts the data alone.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* rgbaTopDown) {
  if (width <= 0 || height <= 0) throw ArgumentError("EncodePng: the image is empty");
  std::vector<std::uint8_t> raw;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Each row takes one filter byte plus four bytes per pixel: a 2 x 3 image has a stride of 8 and
  // (8 + 1) * 3 = 27 raw bytes.
  raw.reserve((stride + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    const auto* row = rgbaTopDown + stride * static_cast<std::size_t>(y);
    raw.insert(raw.end(), row, row + stride);
  }
  // The buffer gets the worst-case size; compress2 then overwrites packedSize with the real
  // length, to which the buffer is cut below.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
      Z_OK) {
    throw InvalidOperationError("EncodePng: compression failed");
  }
  packed.resize(packedSize);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

Texture::Texture(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
      painted_(std::make_shared<PixelBuffer>()) {
  // The initialisers clamp negative sizes so that the pixel array is never sized from one; the
  // throw then rejects them, and zero as well.
  if (width <= 0 || height <= 0) throw ArgumentError("Texture: width and height must be positive");
  Apply();
}

Color32 Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return pixels_[Index(x, y)];
}

void Texture::SetPixel(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[Index(x, y)] = color;
}

std::vector<Color32> Texture::GetPixels32() const {
  return pixels_;
}

void Texture::SetPixels32(const std::vector<Color32>& pixels) {
  if (pixels.size() != pixels_.size()) {
    throw ArgumentError("Texture::SetPixels32: expected " + std::to_string(pixels_.size()) +
                        " pixels, got " + std::to_string(pixels.size()));
  }
  pixels_ = pixels;
}

void Texture::ReadPixels(const RenderTarget& source, int sourceX, int sourceY, int width,
                         int height, int x, int y) {
  const auto& pixels = source.Pixels();
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const int sx = sourceX + column;
      const int sy = sourceY + row;  // from the bottom
      // Source pixels outside the target are skipped and leave the destination as it was; SetPixel
      // drops those that miss this texture.
      if (sx < 0 || sy < 0 || sx >= pixels.width || sy >= pixels.height) continue;
      // The target's rows run from the top: in one 10 pixels high, sy 0 reads row 9.
      const auto* p = &pixels.rgba[pixels.Offset(sx, pixels.height - 1 - sy)];
      SetPixel(x + column, y + row, {p[0], p[1], p[2], p[3]});
    }
  }
}

void Texture::Apply() {
  // Painters may still hold the old buffer: write a fresh one.
  auto next = std::make_shared<PixelBuffer>();
  next->width = width_;
  next->height = height_;
  // The version rises with each call, whether or not a pixel changed.
  next->version = painted_->version + 1;
  next->rgba.resize(pixels_.size() * 4);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const auto& p = pixels_[Index(x, height_ - 1 - y)];
      auto* out = &next->rgba[next->Offset(x, y)];
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
      out[3] = p.a;
    }
  }
  painted_ = std::move(next);
}

std::vector<std::uint8_t> Texture::EncodeToPng() const {
  std::vector<std::uint8_t> topDown(pixels_.size() * 4);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const auto& p = pixels_[Index(x, height_ - 1 - y)];
      auto* out = &topDown[Index(x, y) * 4];
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
      out[3] = p.a;
    }
  }
  return EncodePng(width_, height_, topDown.data());
}

RenderTarget::RenderTarget(int width, int height) {
  if (width <= 0 || height <= 0)
    throw ArgumentError("RenderTarget: width and height must be positive");
  pixels_.width = width;
  pixels_.height = height;
  pixels_.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

}  // namespace qm::ui
