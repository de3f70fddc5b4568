/*
 * Composites a draw list over the pixels a target already holds, using a temporary Cairo surface
 * that lives for one call. Colours go in premultiplied, the shared painter draws into a group
 * above them, and the result is converted back to straight alpha in the same target.
 */
#include "host/cairo_frame_painter.h"

#include <algorithm>

namespace qm::host {

void CairoFramePainter::Paint(const ui::DrawList& list, ui::PixelBuffer& target) {
  if (target.width <= 0 || target.height <= 0) return;
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target.width, target.height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Start from what the target holds (the camera's background), premultiplied.
  for (int y = 0; y < target.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < target.width; ++x) {
      const auto* p = &target.rgba[target.Offset(x, y)];
      const std::uint32_t a = p[3];
      // Integer division rounds down: red 200 at alpha 128 is stored as 100.
      row[x] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
    }
  }
  // Cairo must be told of pixels written behind its back before it draws on them.
  cairo_surface_mark_dirty(surface);
  cairo_t* cairo = cairo_create(surface);
  // The painter clears what it paints on: paint into a group, then over the background.
  cairo_push_group(cairo);
  painter_.Paint(cairo, list, {0, 0, 0, 0});
  cairo_pop_group_to_source(cairo);
  cairo_paint(cairo);
  cairo_destroy(cairo);
  // Pending drawing has to reach the memory before the loop below reads it.
  cairo_surface_flush(surface);
  for (int y = 0; y < target.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < target.width; ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t a = pixel >> 24;
      auto* out = &target.rgba[target.Offset(x, y)];
      const auto unpremultiply = [a](std::uint32_t c) {
        // Alpha 0 would divide by zero, so such a pixel becomes black.
        return a == 0 ? 0u : std::min(255u, c * 255 / a);
      };
      out[0] = static_cast<std::uint8_t>(unpremultiply((pixel >> 16) & 0xFF));
      out[1] = static_cast<std::uint8_t>(unpremultiply((pixel >> 8) & 0xFF));
      out[2] = static_cast<std::uint8_t>(unpremultiply(pixel & 0xFF));
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  cairo_surface_destroy(surface);
}

}  // namespace qm::host
