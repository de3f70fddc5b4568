/*
 * Measures and paints styled text with Pango. `Layout` and `Paint` both go through `Build`, which
 * makes a Pango layout from a run and works out where its origin sits in the text box; sharing it
 * keeps the measured carets and boxes on the painted glyphs. `Layout` caches its measurements by
 * everything that affects geometry, while `Paint` builds a new layout on each call. Offsets into
 * the text are UTF-8 bytes throughout, as Pango counts them.
 */
#include "host/pango_text_shaper.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "platform/ui/fixed_text_shaper.h"

namespace qm::host {
namespace {

constexpr std::size_t kCacheLimit = 1024;

// Pango counts in 1/1024 of a unit: 1536 becomes 1.5.
float FromPango(int units) {
  return static_cast<float>(units) / PANGO_SCALE;
}

// Maps 0..1 to Pango's 16-bit channels, so 0.5 becomes 32768. Clamping comes before the cast,
// since a value such as 1.2 would otherwise wrap round to a dark one.
guint16 Channel(float value) {
  return static_cast<guint16>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 65535));
}

// Pango reads an alpha of 0 as "unset": the faintest it takes is 1.
guint16 AlphaChannel(float value) {
  return std::max<guint16>(1, Channel(value));
}

// The list takes ownership of the attribute, so callers must not free it. `end` is exclusive.
// Among attributes with the same start, the one inserted later wins.
void Insert(PangoAttrList* list, PangoAttribute* attribute, std::size_t begin, std::size_t end) {
  attribute->start_index = static_cast<guint>(begin);
  attribute->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, attribute);
}

// The share of the free space that goes before the text: a text 60 wide centred in a box of 100
// starts at 40 * 0.5 = 20.
float AlignFactor(ui::HorizontalAlign align) {
  return align == ui::HorizontalAlign::Left     ? 0.0f
         : align == ui::HorizontalAlign::Center ? 0.5f
                                                : 1.0f;
}

float AlignFactor(ui::VerticalAlign align) {
  return align == ui::VerticalAlign::Top ? 0.0f : align == ui::VerticalAlign::Middle ? 0.5f : 1.0f;
}

// Colours are left out because they do not move a glyph, so recoloured text finds the same entry.
// A new run property that changes geometry must be added here, or `Layout` returns stale
// measurements.
std::string CacheKey(const ui::TextRun& run, float boxWidth, float boxHeight) {
  std::string key = fmt::format("{}|{:g}|{:g}|{:g}|{}|{}|{}|{}|{:g}|", run.text, boxWidth,
                                boxHeight, run.fontSize, run.bold, static_cast<int>(run.horizontal),
                                static_cast<int>(run.vertical), run.wrap, run.lineSpacing);
  for (const auto& span : run.spans)
    key += fmt::format("{},{},{},{};", span.begin, span.end, span.bold, span.link);
  return key;
}

// `offset` must lie inside the text. The ideographic space (0x3000) and the no-break space (0xA0)
// count as blank too.
bool IsBlankAt(const std::string& text, std::size_t offset) {
  std::size_t length = 0;
  const char32_t c = ui::DecodeUtf8(text, offset, length);
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0xA0;
}

}  // namespace

// Owns one reference to the layout. Moving empties the source, so the reference is released once;
// the declared move constructor also rules out copying.
struct PangoTextShaper::Built {
  PangoLayout* layout = nullptr;
  float offsetX = 0;  // where the layout's origin sits in the text box
  float offsetY = 0;
  ~Built() {
    if (layout) g_object_unref(layout);
  }
  Built() = default;
  Built(Built&& other) noexcept
      : layout(std::exchange(other.layout, nullptr)),
        offsetX(other.offsetX),
        offsetY(other.offsetY) {}
};

PangoTextShaper::PangoTextShaper(std::string families) : families_(std::move(families)) {
  fontMap_ = pango_cairo_font_map_new();
  context_ = pango_font_map_create_context(fontMap_);
  // No hinting of metrics: measuring and painting on surfaces of other scales give one layout.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context_, options);
  cairo_font_options_destroy(options);
  // `Build` sets font sizes as absolute, so this resolution does not scale them.
  pango_cairo_context_set_resolution(context_, 96);
}

PangoTextShaper::~PangoTextShaper() {
  g_object_unref(context_);
  g_object_unref(fontMap_);
}

PangoTextShaper::Built PangoTextShaper::Build(const ui::TextRun& run, float boxWidth,
                                              float boxHeight, float alpha) {
  Built built;
  built.layout = pango_layout_new(context_);
  PangoLayout* layout = built.layout;
  PangoFontDescription* font = pango_font_description_from_string(families_.c_str());
  pango_font_description_set_absolute_size(font, run.fontSize * PANGO_SCALE);
  if (run.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, run.text.c_str(), static_cast<int>(run.text.size()));

  PangoAttrList* attributes = pango_attr_list_new();
  const auto base = run.color;
  // The base colour covers the whole text and goes in before the spans, so that a span starting at
  // byte 0 still overrides it.
  Insert(attributes, pango_attr_foreground_new(Channel(base.r), Channel(base.g), Channel(base.b)),
         0, run.text.size());
  Insert(attributes, pango_attr_foreground_alpha_new(AlphaChannel(base.a * alpha)), 0,
         run.text.size());
  for (const auto& span : run.spans) {
    if (span.bold)
      Insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD), span.begin, span.end);
    if (span.color) {
      const auto& c = *span.color;
      Insert(attributes, pango_attr_foreground_new(Channel(c.r), Channel(c.g), Channel(c.b)),
             span.begin, span.end);
      Insert(attributes, pango_attr_foreground_alpha_new(AlphaChannel(c.a * alpha)), span.begin,
             span.end);
    }
    if (span.link >= 0) {
      Insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), span.begin, span.end);
    }
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  if (run.lineSpacing != 1) pango_layout_set_line_spacing(layout, run.lineSpacing);

  const PangoAlignment alignment = run.horizontal == ui::HorizontalAlign::Left ? PANGO_ALIGN_LEFT
                                   : run.horizontal == ui::HorizontalAlign::Center
                                       ? PANGO_ALIGN_CENTER
                                       : PANGO_ALIGN_RIGHT;
  pango_layout_set_alignment(layout, alignment);
  // Here Pango aligns the lines within the box width itself, so `offsetX` stays 0. A word wider
  // than the box is broken between characters.
  if (run.wrap && boxWidth > 0) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, static_cast<int>(boxWidth * PANGO_SCALE));
  } else {
    // Unwrapped text keeps its lines whole and overflows the box, aligned within it.
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const float natural = FromPango(logical.width);
    // The spare unit keeps rounding from making the width too narrow, which would wrap the text. A
    // natural width of 80.3 gives 82: centred in a box of 100 the offset is 9, in a box of 60 it
    // is -11, and the text sticks out on both sides.
    pango_layout_set_width(layout, static_cast<int>(std::ceil(natural + 1) * PANGO_SCALE));
    built.offsetX = (boxWidth - std::ceil(natural + 1)) * AlignFactor(run.horizontal);
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Measured only after the width is set, because wrapping decides the height. Text taller than
  // the box gets a negative offset unless it is aligned to the top.
  built.offsetY = (boxHeight - FromPango(logical.height)) * AlignFactor(run.vertical);
  return built;
}

ui::TextLayout PangoTextShaper::Layout(const ui::TextRun& run, float boxWidth, float boxHeight) {
  const std::string key = CacheKey(run, boxWidth, boxHeight);
  if (auto found = cache_.find(key); found != cache_.end()) return found->second;

  Built built = Build(run, boxWidth, boxHeight, 1);
  PangoLayout* layout = built.layout;
  ui::TextLayout result;
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  result.height = FromPango(logical.height);

  // Lines, then clusters (one box for each drawn character), then caret stops.
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle lineRect;
    pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
    ui::TextLine textLine;
    textLine.byteBegin = static_cast<std::size_t>(line->start_index);
    textLine.byteEnd = static_cast<std::size_t>(line->start_index + line->length);
    textLine.top = FromPango(lineRect.y) + built.offsetY;
    textLine.height = FromPango(lineRect.height);
    textLine.left = FromPango(lineRect.x) + built.offsetX;
    textLine.width = FromPango(lineRect.width);
    // The width reported is that of the widest line, not of the box.
    result.width = std::max(result.width, textLine.width);
    result.lines.push_back(textLine);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);

  iter = pango_layout_get_iter(layout);
  do {
    const auto index = static_cast<std::size_t>(pango_layout_iter_get_index(iter));
    // The iterator can stand at the end of the text, as it does for an empty one, so the bound is
    // tested before decoding. `continue` still advances, because it jumps to the loop's condition.
    if (index >= run.text.size() || IsBlankAt(run.text, index)) continue;
    PangoRectangle cluster;
    pango_layout_iter_get_cluster_extents(iter, nullptr, &cluster);
    int lineNumber = 0;
    int x = 0;
    pango_layout_index_to_line_x(layout, static_cast<int>(index), FALSE, &lineNumber, &x);
    std::size_t length = 0;
    ui::DecodeUtf8(run.text, index, length);
    result.glyphs.push_back(
        {index, length,
         ui::Rect{FromPango(cluster.x) + built.offsetX, FromPango(cluster.y) + built.offsetY,
                  FromPango(cluster.width), FromPango(cluster.height)},
         lineNumber});
  } while (pango_layout_iter_next_cluster(iter));
  pango_layout_iter_free(iter);

  // One stop before each code point and one after the last: "éa" gives offsets 0, 2 and 3. The end
  // test follows the push, so empty text still gets a caret at 0. The loop ends only because each
  // decode moves on by at least one byte.
  for (std::size_t offset = 0;;) {
    int lineNumber = 0;
    int x = 0;
    pango_layout_index_to_line_x(layout, static_cast<int>(offset), FALSE, &lineNumber, &x);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, static_cast<int>(offset), &strong, nullptr);
    result.carets.push_back({offset, FromPango(strong.x) + built.offsetX, lineNumber});
    if (offset >= run.text.size()) break;
    std::size_t length = 0;
    ui::DecodeUtf8(run.text, offset, length);
    offset += length;
  }

  // A full cache is emptied whole, before the insert so that the new entry stays. Callers hold
  // copies, so nothing of theirs is lost.
  if (cache_.size() >= kCacheLimit) cache_.clear();
  cache_.emplace(key, result);
  return result;
}

void PangoTextShaper::Paint(cairo_t* cairo, const ui::TextCommand& command) {
  // `AlphaChannel` never goes below 1, so invisible text has to be skipped here. Runs with spans
  // go on, since a span's own colour may be visible when the base colour is not.
  if (command.run.color.a * command.alpha <= 0 && command.run.spans.empty()) return;
  Built built = Build(command.run, command.rect.width, command.rect.height, command.alpha);
  cairo_save(cairo);
  cairo_move_to(cairo, command.rect.x + built.offsetX, command.rect.y + built.offsetY);
  pango_cairo_show_layout(cairo, built.layout);
  cairo_restore(cairo);
}

// True when the fonts have a glyph for each character, and for empty text. The box of 0 by 0 does
// not matter, as only missing glyphs are counted.
bool PangoTextShaper::Covers(const std::string& text) {
  ui::TextRun run;
  run.text = text;
  Built built = Build(run, 0, 0, 1);
  return pango_layout_get_unknown_glyphs_count(built.layout) == 0;
}

}  // namespace qm::host
