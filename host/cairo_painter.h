#pragma once

// Paints a UI draw list with Cairo: rounded rectangles, sprites (SVG through librsvg, PNG),
// texture pixels, nine-slice panels, text through the Pango shaper, and nested clips. The same
// painter serves the window and off-screen PNG output. Main thread.

#include <cairo.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "host/pango_text_shaper.h"
#include "platform/qr/qr_code.h"
#include "platform/ui/draw_list.h"

namespace qm::host {

// What the screen shows behind the app, in the window and in the tour's pictures.
inline const ui::Color kBackdrop = ui::Color::Rgba(0xEE, 0xF1, 0xF6);

// The pixels of the PNG picture in `file`, as a QR code scanner takes them; none when the file
// cannot be read as PNG.
std::optional<qr::Image> ReadPngPixels(const std::filesystem::path& file);

class CairoPainter {
 public:
  CairoPainter(std::filesystem::path resourceFolder, PangoTextShaper& shaper);
  ~CairoPainter();
  CairoPainter(const CairoPainter&) = delete;
  CairoPainter& operator=(const CairoPainter&) = delete;

  // Clears to `background`, then paints every command in order.
  void Paint(cairo_t* cairo, const ui::DrawList& list, ui::Color background);

  // Paints `list` onto a new image of `width` x `height` and writes it as PNG. Throws
  // `std::runtime_error` naming the file when it cannot be written.
  void WritePng(const ui::DrawList& list, int width, int height, const std::filesystem::path& file,
                ui::Color background);

  // Sprites that could not be loaded so far, by path (each is logged once).
  const std::map<std::string, std::string>& MissingSprites() const { return missing_; }

 private:
  struct Sprite;
  Sprite* LoadSprite(const std::string& path);
  cairo_surface_t* PixelsSurface(const ui::ImageCommand& command);
  void PaintImage(cairo_t* cairo, const ui::ImageCommand& command);
  void PaintSurface(cairo_t* cairo, cairo_surface_t* surface, double sourceWidth,
                    double sourceHeight, const ui::ImageCommand& command);

  std::filesystem::path resourceFolder_;
  PangoTextShaper& shaper_;
  std::map<std::string, std::unique_ptr<Sprite>> sprites_;
  std::map<std::string, std::string> missing_;
  struct TextureEntry {
    std::weak_ptr<const ui::PixelBuffer> buffer;
    std::uint64_t version = 0;
    cairo_surface_t* surface = nullptr;
  };
  std::map<const ui::PixelBuffer*, TextureEntry> textures_;
};

// Adds the outline of a rectangle with rounded corners to the current path.
void RoundedRectangle(cairo_t* cairo, const ui::Rect& rect, double radius);

}  // namespace qm::host
