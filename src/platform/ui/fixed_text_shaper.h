#pragma once

// A text shaper without fonts: every character has a fixed advance (wide scripts twice that of
// the rest), lines are `1.25 x fontSize` high, and lines break at blanks or before any wide
// character, a long word being cut where it overflows. Layouts are therefore exact and the same
// on every machine, which is what tests of layout and hit testing need. Main thread.

#include "platform/ui/text_shaper.h"

namespace qm::ui {

class FixedTextShaper final : public TextShaper {
 public:
  static constexpr float kAdvance = 0.5f;      // x fontSize, narrow characters
  static constexpr float kWideAdvance = 1.0f;  // x fontSize, CJK and other wide characters
  static constexpr float kLineHeight = 1.25f;  // x fontSize x lineSpacing

  TextLayout Layout(const TextRun& run, float boxWidth, float boxHeight) override;
};

// True for code points that take a full em: CJK ideographs, kana, Hangul, full-width forms.
bool IsWideCodePoint(char32_t c);
// Decodes the code point at `offset`; bad bytes read as U+FFFD of length 1.
char32_t DecodeUtf8(std::string_view text, std::size_t offset, std::size_t& length);

}  // namespace qm::ui
