#pragma once

// QR codes: text to a matrix of modules scaled to a requested size, the matrix to 32-bit pixels,
// and pixels back to text. The pay panel draws an address with it and a scanner reads one.
// Stateless; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::qr {

enum class ErrorCorrection { Low, Medium, Quartile, High };

struct EncodeOptions {
  int margin = 1;  // quiet zone, in modules
  ErrorCorrection errorCorrection = ErrorCorrection::Medium;
};

// Dark and light cells of a code, `width` x `height`, row by row from the top left.
class QrMatrix {
 public:
  QrMatrix() = default;
  QrMatrix(int width, int height, std::vector<std::uint8_t> cells);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Throws `ArgumentError` outside the matrix.
  bool IsDark(int x, int y) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> cells_;
};

// 32-bit pixels in R, G, B, A byte order.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row by row
  // Which row comes first: engine textures keep the bottom row first.
  bool bottomUp = false;

  Rgba& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const Rgba& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The code of `text` (UTF-8), scaled to at least `width` x `height` cells: the matrix is exactly
// that size when the code fits, and larger when it needs more modules than cells. Throws
// `ArgumentError` for a size below 1 or text too long for any QR code.
QrMatrix Encode(std::string_view text, int width, int height, const EncodeOptions& options = {});

// `dark` where the matrix is dark, `light` elsewhere, top row first.
Image Render(const QrMatrix& matrix, Rgba dark = {0, 0, 0, 255}, Rgba light = {255, 255, 255, 255});

// The text of the QR code found in `image`, or none.
std::optional<std::string> Decode(const Image& image);

}  // namespace qm::qr
