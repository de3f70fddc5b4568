#pragma once

// The host's text shaper: Pango over Cairo with the system's Noto fonts (Latin and Vietnamese
// from Noto Sans, Chinese from Noto Sans CJK). It measures for the UI layer and paints the same
// layouts for the painter, so what a hit test sees is what the screen shows. Main thread.

#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <string>

#include "platform/ui/draw_list.h"
#include "platform/ui/text_shaper.h"

namespace qm::host {

class PangoTextShaper final : public ui::TextShaper {
 public:
  explicit PangoTextShaper(std::string families = "Noto Sans, Noto Sans CJK SC, sans-serif");
  ~PangoTextShaper() override;
  PangoTextShaper(const PangoTextShaper&) = delete;
  PangoTextShaper& operator=(const PangoTextShaper&) = delete;

  ui::TextLayout Layout(const ui::TextRun& run, float boxWidth, float boxHeight) override;

  // Paints `command` onto `cairo` as `Layout` placed it.
  void Paint(cairo_t* cairo, const ui::TextCommand& command);

  // True when every character of `text` has a glyph in the fonts (none falls back to a box).
  bool Covers(const std::string& text);

 private:
  struct Built;
  Built Build(const ui::TextRun& run, float boxWidth, float boxHeight, float alpha);

  std::string families_;
  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
  std::map<std::string, ui::TextLayout> cache_;
};

}  // namespace qm::host
