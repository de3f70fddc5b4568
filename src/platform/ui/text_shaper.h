#pragma once

// The text-shaper port: measures and lays out a `TextRun` inside a box, wrapping (also Chinese,
// which has no blanks) and aligning it, and gives the box of every drawn character for hit
// tests and for the text widget's vertices. The desktop host supplies one over its font
// library; the default is `FixedTextShaper`, whose fixed advances make layouts predictable.
// Called on the main thread.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/text_run.h"

namespace qm {
class Runtime;
}

namespace qm::ui {

// One drawn character (a grapheme cluster of the run's text). White space gets none.
struct GlyphBox {
  std::size_t byteOffset = 0;  // in the run's text
  std::size_t byteLength = 0;
  Rect box;  // relative to the text box's top left, y down
  int line = 0;
};

struct TextLine {
  std::size_t byteBegin = 0;
  std::size_t byteEnd = 0;
  float top = 0;  // relative to the text box's top left
  float height = 0;
  float left = 0;
  float width = 0;
};

// A place where the caret can stand: before the character at `byteOffset`, or at the end.
struct CaretStop {
  std::size_t byteOffset = 0;
  float x = 0;
  int line = 0;
};

struct TextLayout {
  // Size of the laid-out text itself: what fit-to-content and preferred sizes read.
  float width = 0;
  float height = 0;
  std::vector<GlyphBox> glyphs;
  std::vector<TextLine> lines;
  std::vector<CaretStop> carets;  // in text order, the text's end included

  // The caret's place at the stop nearest before `byteOffset`: x, line top, width 1 and line
  // height. Used by the input field.
  Rect CaretAt(std::size_t byteOffset) const;
  // The glyph under `point` (text-box coordinates), or nullptr.
  const GlyphBox* GlyphAt(Point point) const;
};

class TextShaper {
 public:
  virtual ~TextShaper() = default;

  // Lays `run` out in a box of `boxWidth` x `boxHeight`. With `run.wrap`, lines break to fit the
  // width; otherwise they overflow it, aligned as the run says. The vertical alignment places
  // the lines in the box's height.
  virtual TextLayout Layout(const TextRun& run, float boxWidth, float boxHeight) = 0;

  static std::unique_ptr<TextShaper> MakeDefault(Runtime& runtime);
};

// The runtime's shaper slot holds the port; the host supplies its own before the first window.
struct TextShaperPort {
  std::unique_ptr<TextShaper> shaper;
  explicit TextShaperPort(Runtime& runtime);
  explicit TextShaperPort(std::unique_ptr<TextShaper> supplied) : shaper(std::move(supplied)) {}
  static TextShaper& Current();
};

}  // namespace qm::ui
