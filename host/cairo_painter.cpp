/*
 * Turns a draw list into Cairo drawing: fills, borders, images, text and nested clips, in list
 * order. Paint is the main path; it sends images to PaintImage, which picks a plain panel, a pixel
 * buffer or a sprite file and mostly ends in PaintSurface, where scaling and nine-slice happen.
 * Sprites are cached by path and pixel buffers by address, so repeated frames reuse their
 * surfaces. Those caches own the surfaces, and the drawing code only borrows them.
 */
#include "host/cairo_painter.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <stdexcept>

#include "platform/base/console.h"

namespace qm::host {

// Gives nullopt when the file cannot be read or decoded. Cairo returns an error surface then, not
// null, and that is released too.
std::optional<qr::Image> ReadPngPixels(const std::filesystem::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  qr::Image image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Rows are stepped by the stride, which Cairo chooses and which may be wider than the pixels
      // in a row.
      const auto* p = data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
      image.pixels.push_back({p[2], p[1], p[0], p[3]});  // B, G, R, A on little-endian machines
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

// A loaded sprite has either `svg` or `bitmap` set, never both, and owns whatever it holds. Width
// and height are the picture's natural size, used for aspect ratio and slicing.
struct CairoPainter::Sprite {
  RsvgHandle* svg = nullptr;
  cairo_surface_t* bitmap = nullptr;
  double width = 0;
  double height = 0;
  // Nine-slice needs a bitmap of an SVG: rendered once per scale.
  std::map<int, cairo_surface_t*> rendered;
  ~Sprite() {
    if (svg) g_object_unref(svg);
    if (bitmap) cairo_surface_destroy(bitmap);
    for (auto& [scale, surface] : rendered)
      cairo_surface_destroy(surface);
  }
};

// Only adds the path; the caller fills, strokes or clips it. The radius is limited to half the
// shorter side, so a 100 by 40 rectangle asked for radius 30 gets 20 and its ends become half
// circles.
void RoundedRectangle(cairo_t* cairo, const ui::Rect& rect, double radius) {
  radius = std::min({radius, rect.width / 2.0, rect.height / 2.0});
  if (radius <= 0) {
    cairo_rectangle(cairo, rect.x, rect.y, rect.width, rect.height);
    return;
  }
  const double x = rect.x;
  const double y = rect.y;
  const double w = rect.width;
  const double h = rect.height;
  // Without a new sub-path, the first arc would be joined by a line to any current point left in
  // the context.
  cairo_new_sub_path(cairo);
  cairo_arc(cairo, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cairo, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cairo, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cairo, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cairo);
}

CairoPainter::CairoPainter(std::filesystem::path resourceFolder, PangoTextShaper& shaper)
    : resourceFolder_(std::move(resourceFolder)), shaper_(shaper) {}

// Texture entries hold bare surface pointers, so they are released by hand; sprites free their own
// in their destructor.
CairoPainter::~CairoPainter() {
  for (auto& [buffer, entry] : textures_)
    cairo_surface_destroy(entry.surface);
}

// Returns a pointer owned by the cache, or null. Failures are remembered as well: a bad path is
// logged once and not tried again by this painter, even if the file appears later.
CairoPainter::Sprite* CairoPainter::LoadSprite(const std::string& path) {
  if (auto found = sprites_.find(path); found != sprites_.end()) return found->second.get();
  if (missing_.contains(path)) return nullptr;
  const auto file = resourceFolder_ / path;
  auto sprite = std::make_unique<Sprite>();
  if (file.extension() == ".svg") {
    GError* error = nullptr;
    sprite->svg = rsvg_handle_new_from_file(file.c_str(), &error);
    if (!sprite->svg) {
      missing_[path] = error ? error->message : "unreadable";
      if (error) g_error_free(error);
    } else {
      gdouble width = 0;
      gdouble height = 0;
      if (!rsvg_handle_get_intrinsic_size_in_pixels(sprite->svg, &width, &height)) {
        // An SVG that gives no size in pixels counts as 24 by 24, so aspect and slice arithmetic
        // still have a size to work with.
        width = 24;
        height = 24;
      }
      sprite->width = width;
      sprite->height = height;
    }
  } else {
    sprite->bitmap = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(sprite->bitmap) != CAIRO_STATUS_SUCCESS) {
      missing_[path] = cairo_status_to_string(cairo_surface_status(sprite->bitmap));
      cairo_surface_destroy(sprite->bitmap);
      sprite->bitmap = nullptr;
    } else {
      sprite->width = cairo_image_surface_get_width(sprite->bitmap);
      sprite->height = cairo_image_surface_get_height(sprite->bitmap);
    }
  }
  if (missing_.contains(path)) {
    Log::Warning("Sprite \"" + path + "\" could not be loaded from " + file.string() + ": " +
                 missing_[path]);
    // The half-made sprite is dropped here and never enters the cache.
    return nullptr;
  }
  return sprites_.emplace(path, std::move(sprite)).first->second.get();
}

// Uploads a pixel buffer, or returns the earlier upload while buffer, version and size are all
// unchanged. Changed pixels therefore show only once `version` differs. The cache owns the
// surface; the caller must not destroy it. `command.pixels` must not be null, which PaintImage
// checks first.
cairo_surface_t* CairoPainter::PixelsSurface(const ui::ImageCommand& command) {
  const ui::PixelBuffer& pixels = *command.pixels;
  auto& entry = textures_[&pixels];
  // A buffer at a reused address is another texture: the weak handle tells them apart.
  if (entry.surface && entry.buffer.lock() == command.pixels && entry.version == pixels.version &&
      cairo_image_surface_get_width(entry.surface) == pixels.width &&
      cairo_image_surface_get_height(entry.surface) == pixels.height) {
    return entry.surface;
  }
  if (entry.surface) cairo_surface_destroy(entry.surface);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < pixels.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < pixels.width; ++x) {
      const auto* p = &pixels.rgba[pixels.Offset(x, y)];
      const std::uint32_t a = p[3];
      // Cairo wants premultiplied alpha in native-endian ARGB.
      row[x] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
    }
  }
  cairo_surface_mark_dirty(surface);
  // The entry is replaced as a whole, so the next call compares against this upload's version and
  // not the one just destroyed.
  entry = {command.pixels, pixels.version, surface};
  return surface;
}

// Draws a surface into the command's rectangle, clipped to its rounded corners. Source sizes and
// slice insets are in the surface's own pixels, and `sliceScale` converts insets to target units.
// Of the tint only the alpha is used here.
void CairoPainter::PaintSurface(cairo_t* cairo, cairo_surface_t* surface, double sourceWidth,
                                double sourceHeight, const ui::ImageCommand& command) {
  const auto& rect = command.rect;
  cairo_save(cairo);
  RoundedRectangle(cairo, rect, command.radius);
  cairo_clip(cairo);
  auto paintPart = [&](double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                       double dh) {
    // Parts without area are skipped, which also keeps the scale below from dividing by zero. A
    // slice with no left border, for example, has an empty first column.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    cairo_save(cairo);
    cairo_rectangle(cairo, dx, dy, dw, dh);
    cairo_clip(cairo);
    cairo_translate(cairo, dx, dy);
    cairo_scale(cairo, dw / sw, dh / sh);
    // The origin is already at the part's corner in source scale, so shifting by the negative
    // offset puts source pixel (sx, sy) exactly at (dx, dy).
    cairo_set_source_surface(cairo, surface, -sx, -sy);
    // Small textures (codes, pixel art) grow with hard edges; everything else is smoothed.
    const bool enlarged = dw > sw * 2 && dh > sh * 2 && command.pixels && command.sprite.empty();
    cairo_pattern_set_filter(cairo_get_source(cairo),
                             enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // Smoothing at the outer edge would otherwise blend in transparent pixels from beyond the
    // surface and leave a faint rim.
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cairo, command.tint.a);
    cairo_restore(cairo);
  };
  if (command.slice.Empty()) {
    paintPart(0, 0, sourceWidth, sourceHeight, rect.x, rect.y, rect.width, rect.height);
  } else {
    const auto& s = command.slice;
    const double k = command.sliceScale;
    // These are the cut lines for three columns and three rows. With a source 30 wide, borders of
    // 10, scale 2 and a target 100 wide at x 0, the source cuts are 0, 10, 20, 30 and the target
    // cuts 0, 20, 80, 100: corners keep their proportions and the middle 10 pixels stretch over
    // 60.
    const double sx[4] = {0, s.left, sourceWidth - s.right, sourceWidth};
    const double sy[4] = {0, s.top, sourceHeight - s.bottom, sourceHeight};
    const double dx[4] = {rect.x, rect.x + s.left * k, rect.Right() - s.right * k, rect.Right()};
    const double dy[4] = {rect.y, rect.y + s.top * k, rect.Bottom() - s.bottom * k, rect.Bottom()};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        paintPart(sx[column], sy[row], sx[column + 1] - sx[column], sy[row + 1] - sy[row],
                  dx[column], dy[row], dx[column + 1] - dx[column], dy[row + 1] - dy[row]);
      }
    }
  }
  cairo_restore(cairo);
}

// A sprite name wins over a pixel buffer when both are given. A sprite that cannot be loaded draws
// nothing, unlike an image with no picture at all.
void CairoPainter::PaintImage(cairo_t* cairo, const ui::ImageCommand& command) {
  if (command.rect.Empty() || command.tint.a <= 0) return;
  if (command.sprite.empty()) {
    if (!command.pixels || command.pixels->width <= 0 || command.pixels->height <= 0) {
      // An image without a picture is a plain tinted panel.
      cairo_set_source_rgba(cairo, command.tint.r, command.tint.g, command.tint.b, command.tint.a);
      RoundedRectangle(cairo, command.rect, command.radius);
      cairo_fill(cairo);
      return;
    }
    PaintSurface(cairo, PixelsSurface(command), command.pixels->width, command.pixels->height,
                 command);
    return;
  }
  Sprite* sprite = LoadSprite(command.sprite);
  if (!sprite) return;
  // White means no tint, so such a sprite keeps its own colours.
  const bool tinted = command.tint.r < 1 || command.tint.g < 1 || command.tint.b < 1;
  // A tint colours the sprite's shape: paint it into a group, then use it as a mask.
  if (tinted) cairo_push_group(cairo);
  ui::ImageCommand placed = command;
  // The final mask applies the tint's alpha. Applying it here too would turn 0.5 into 0.25.
  if (tinted) placed.tint.a = 1;
  // Fits the sprite inside the rectangle and centres it: 24 by 24 in 100 by 50 becomes 50 by 50,
  // moved right by 25.
  if (command.preserveAspect && sprite->width > 0 && sprite->height > 0) {
    const double scale =
        std::min(command.rect.width / sprite->width, command.rect.height / sprite->height);
    placed.rect.width = static_cast<float>(sprite->width * scale);
    placed.rect.height = static_cast<float>(sprite->height * scale);
    placed.rect.x += (command.rect.width - placed.rect.width) / 2;
    placed.rect.y += (command.rect.height - placed.rect.height) / 2;
  }
  if (sprite->bitmap) {
    PaintSurface(cairo, sprite->bitmap, sprite->width, sprite->height, placed);
  } else if (placed.slice.Empty()) {
    cairo_save(cairo);
    RoundedRectangle(cairo, placed.rect, placed.radius);
    cairo_clip(cairo);
    const RsvgRectangle viewport{placed.rect.x, placed.rect.y, placed.rect.width,
                                 placed.rect.height};
    // The group fades the drawing as one picture; fading shapes singly would let overlapping ones
    // show through each other.
    if (placed.tint.a < 1) cairo_push_group(cairo);
    rsvg_handle_render_document(sprite->svg, cairo, &viewport, nullptr);
    if (placed.tint.a < 1) {
      cairo_pop_group_to_source(cairo);
      cairo_paint_with_alpha(cairo, placed.tint.a);
    }
    cairo_restore(cairo);
  } else {
    // Render the SVG at the border scale so the corners stay sharp.
    const int key = static_cast<int>(std::lround(placed.sliceScale * 100));
    // Keys are hundredths of the scale, so 1.5 is stored under 150. A new key starts as null and
    // is rendered once below.
    auto& surface = sprite->rendered[key];
    // The lower limit keeps the bitmap at least one pixel in size when the scale is zero.
    const double k = std::max(0.01f, placed.sliceScale);
    if (!surface) {
      surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                           static_cast<int>(std::ceil(sprite->width * k)),
                                           static_cast<int>(std::ceil(sprite->height * k)));
      cairo_t* offscreen = cairo_create(surface);
      const RsvgRectangle viewport{0, 0, sprite->width * k, sprite->height * k};
      rsvg_handle_render_document(sprite->svg, offscreen, &viewport, nullptr);
      cairo_destroy(offscreen);
    }
    ui::ImageCommand scaled = placed;
    // The insets must now be measured in the enlarged bitmap: a border of 10 at scale 1.5 is 15
    // pixels there. It is also 15 on the target, hence a slice scale of 1.
    scaled.slice = {
        placed.slice.left * static_cast<float>(k), placed.slice.top * static_cast<float>(k),
        placed.slice.right * static_cast<float>(k), placed.slice.bottom * static_cast<float>(k)};
    scaled.sliceScale = 1;
    PaintSurface(cairo, surface, sprite->width * k, sprite->height * k, scaled);
  }
  if (tinted) {
    // Only the group's alpha counts in the mask, so a sprite of several colours comes out in the
    // single tint colour. The popped pattern belongs to this code and must be destroyed.
    cairo_pattern_t* mask = cairo_pop_group(cairo);
    cairo_set_source_rgba(cairo, command.tint.r, command.tint.g, command.tint.b, command.tint.a);
    cairo_mask(cairo, mask);
    cairo_pattern_destroy(mask);
  }
}

// Replaces the whole clip area with the background, then draws the commands in order, later ones
// on top. The context's clip and saved state are balanced again on return.
void CairoPainter::Paint(cairo_t* cairo, const ui::DrawList& list, ui::Color background) {
  cairo_save(cairo);
  // SOURCE overwrites instead of blending, so a transparent background really clears what was
  // there.
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cairo, background.r, background.g, background.b, background.a);
  cairo_paint(cairo);
  cairo_restore(cairo);
  // Surfaces whose pixel buffer no longer exists are released on every paint, which keeps the
  // cache from growing with discarded buffers.
  std::erase_if(textures_, [](auto& item) {
    if (!item.second.buffer.expired()) return false;
    cairo_surface_destroy(item.second.surface);
    return true;
  });
  int depth = 0;
  for (const auto& command : list.Commands()) {
    if (const auto* fill = std::get_if<ui::FillCommand>(&command)) {
      if (fill->color.a > 0) {
        cairo_set_source_rgba(cairo, fill->color.r, fill->color.g, fill->color.b, fill->color.a);
        RoundedRectangle(cairo, fill->rect, fill->radius);
        cairo_fill(cairo);
      }
      if (fill->borderWidth > 0 && fill->borderColor.a > 0) {
        // Cairo centres a stroke on its path, so the path moves inwards by half the width. A
        // border of 2 on a 100 by 40 rectangle follows a 98 by 38 path and stays within the
        // rectangle.
        const float half = fill->borderWidth / 2;
        const ui::Rect inner{fill->rect.x + half, fill->rect.y + half, fill->rect.width - 2 * half,
                             fill->rect.height - 2 * half};
        cairo_set_source_rgba(cairo, fill->borderColor.r, fill->borderColor.g, fill->borderColor.b,
                              fill->borderColor.a);
        cairo_set_line_width(cairo, fill->borderWidth);
        RoundedRectangle(cairo, inner, std::max(0.0f, fill->radius - half));
        cairo_stroke(cairo);
      }
    } else if (const auto* image = std::get_if<ui::ImageCommand>(&command)) {
      PaintImage(cairo, *image);
    } else if (const auto* text = std::get_if<ui::TextCommand>(&command)) {
      shaper_.Paint(cairo, *text);
    } else if (const auto* clip = std::get_if<ui::PushClipCommand>(&command)) {
      // Each clip narrows the one before it, and the saved state lets its matching pop bring the
      // outer clip back.
      cairo_save(cairo);
      RoundedRectangle(cairo, clip->rect, clip->radius);
      cairo_clip(cairo);
      ++depth;
    } else if (depth > 0) {
      // Any command not matched above ends the latest clip. With none open it is ignored, since a
      // restore here would undo the caller's own save.
      cairo_restore(cairo);
      --depth;
    }
  }
  // Clips left open by the list are closed here so that they do not leak into the caller's
  // drawing.
  while (depth-- > 0)
    cairo_restore(cairo);
}

// Paints the list into a new image of the given size, with no window needed, and throws if the
// file cannot be written.
void CairoPainter::WritePng(const ui::DrawList& list, int width, int height,
                            const std::filesystem::path& file, ui::Color background) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cairo = cairo_create(surface);
  Paint(cairo, list, background);
  cairo_destroy(cairo);
  const auto status = cairo_surface_write_to_png(surface, file.c_str());
  // Released before the status is checked, so the throw below does not leak it.
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("Cannot write " + file.string() + ": " +
                             cairo_status_to_string(status));
  }
}

}  // namespace qm::host
