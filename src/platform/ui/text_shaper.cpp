/*
 * Answers caret and hit queries on a finished layout by scanning its stops and glyphs, and
 * supplies the fixed-advance shaper when a port is built from a runtime alone.
 */
#include "platform/ui/text_shaper.h"

#include "platform/base/runtime.h"
#include "platform/ui/fixed_text_shaper.h"

namespace qm::ui {

Rect TextLayout::CaretAt(std::size_t byteOffset) const {
  if (lines.empty() || carets.empty()) return {0, 0, 1, height};
  const CaretStop* stop = &carets.front();
  // Relies on the stops being in text order: with stops at 0, 3 and 6, offset 4 yields the stop at
  // 3, and an offset past the end yields the last one.
  for (const auto& candidate : carets) {
    if (candidate.byteOffset > byteOffset) break;
    stop = &candidate;
  }
  const auto& line = lines[static_cast<std::size_t>(stop->line)];
  return {stop->x, line.top, 1, line.height};
}

const GlyphBox* TextLayout::GlyphAt(Point point) const {
  for (const auto& glyph : glyphs) {
    if (glyph.box.Contains(point)) return &glyph;
  }
  return nullptr;
}

std::unique_ptr<TextShaper> TextShaper::MakeDefault(Runtime&) {
  return std::make_unique<FixedTextShaper>();
}

TextShaperPort::TextShaperPort(Runtime& runtime) : shaper(TextShaper::MakeDefault(runtime)) {}

TextShaper& TextShaperPort::Current() {
  return *Runtime::Current().Get<TextShaperPort>().shaper;
}

}  // namespace qm::ui
