/*
 * Turns a string and its style settings into a shaped layout, a four-corner mesh and a draw
 * command. Setters only mark the mesh dirty; `Rebuild` does the work when the mesh, run, layout, a
 * link or a draw is next asked for. It stores the run, layout, scale and rectangle together, so
 * that hit tests and drawing use the same build. Preferred sizes shape a fresh run instead and
 * leave that stored state alone.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {
namespace {

// Relies on `TextAnchor` listing three anchors per row, left to right and top to bottom.
// `MiddleRight` is 5: 5 % 3 = 2 gives Right here, and 5 / 3 = 1 gives Middle in `VerticalOf`.
// Reordering the enum breaks both.
HorizontalAlign HorizontalOf(TextAnchor anchor) {
  switch (static_cast<int>(anchor) % 3) {
    case 0:
      return HorizontalAlign::Left;
    case 1:
      return HorizontalAlign::Center;
    default:
      return HorizontalAlign::Right;
  }
}

VerticalAlign VerticalOf(TextAnchor anchor) {
  switch (static_cast<int>(anchor) / 3) {
    case 0:
      return VerticalAlign::Top;
    case 1:
      return VerticalAlign::Middle;
    default:
      return VerticalAlign::Bottom;
  }
}

}  // namespace

// Equal text returns early, so setting the same string every frame costs no new layout.
void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
}

void Text::SetFontSize(float size) {
  fontSize_ = size;
  SetVerticesDirty();
}

void Text::SetFontStyle(FontStyle style) {
  fontStyle_ = style;
  SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor alignment) {
  alignment_ = alignment;
  SetVerticesDirty();
}

void Text::SetLineSpacing(float spacing) {
  lineSpacing_ = spacing;
  SetVerticesDirty();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
  horizontalOverflow_ = mode;
  SetVerticesDirty();
}

void Text::SetVerticalOverflow(VerticalWrapMode mode) {
  verticalOverflow_ = mode;
  SetVerticesDirty();
}

void Text::SetSupportRichText(bool value) {
  richText_ = value;
  SetVerticesDirty();
}

void Text::SetPreprocessor(std::shared_ptr<TextPreprocessor> preprocessor) {
  preprocessor_ = std::move(preprocessor);
  SetVerticesDirty();
}

void Text::SetVerticesDirty() {
  meshDirty_ = true;
  MarkUiChanged();
}

// Callers divide by this, so a zero or negative scale falls back to 1. Only the x scale counts.
float Text::DrawScale() const {
  const float scale = GetTransform().LossyScale().x;
  return scale > 0 ? scale : 1;
}

// The preprocessor runs before parsing, so tags it adds are read too when rich text is on. Span
// and link offsets therefore refer to the processed text, not to `text_`.
TextRun Text::MakeRun(const std::string& source, float scale) const {
  TextRun run;
  const std::string processed = preprocessor_ ? preprocessor_->PreprocessText(source) : source;
  if (richText_) {
    ParseRichText(processed, run);
  } else {
    run.text = processed;
  }
  run.fontSize = fontSize_ * scale;
  run.color = color_;
  run.bold = fontStyle_ == FontStyle::Bold;
  run.horizontal = HorizontalOf(alignment_);
  run.vertical = VerticalOf(alignment_);
  run.wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
  run.lineSpacing = lineSpacing_;
  return run;
}

void Text::OnPopulateMesh(VertexHelper& helper) {
  helper.Clear();
  drawnScale_ = DrawScale();
  drawnRect_ = Rect().Rect();
  drawnRun_ = MakeRun(text_, drawnScale_);
  // Laid out at the drawn size, so the screen and these boxes break lines alike.
  auto& shaper = TextShaperPort::Current();
  const float boxWidth = drawnRect_.width * drawnScale_;
  const float boxHeight = drawnRect_.height * drawnScale_;
  TextLayout layout = shaper.Layout(drawnRun_, boxWidth, boxHeight);
  if (verticalOverflow_ == VerticalWrapMode::Truncate && layout.lines.size() > 1) {
    // Lines that do not fit the box whole are not drawn.
    std::size_t fitting = 0;
    float used = 0;
    for (const auto& line : layout.lines) {
      // Half a pixel of slack absorbs rounding. With a box height of 50 and lines of 20, the sums
      // 20 and 40 fit but 60 exceeds 50.5, so two lines stay.
      if (used + line.height > boxHeight + 0.5f) break;
      used += line.height;
      ++fitting;
    }
    if (fitting < layout.lines.size()) {
      // When not even the first of several lines fits, the cut is 0 and nothing is drawn.
      const std::size_t cut = fitting == 0 ? 0 : layout.lines[fitting - 1].byteEnd;
      drawnRun_.text.resize(cut);
      std::erase_if(drawnRun_.spans, [cut](const TextSpan& span) { return span.begin >= cut; });
      for (auto& span : drawnRun_.spans)
        span.end = std::min(span.end, cut);
      // Links past the cut stay in the list, but their end is now no greater than their begin, so
      // `FindLink` can't match them.
      for (auto& link : drawnRun_.links)
        link.end = std::min(link.end, cut);
      // Shaped again so that glyphs, lines and carets describe the shortened run.
      layout = shaper.Layout(drawnRun_, boxWidth, boxHeight);
    }
  }
  // Back to canvas units: at scale 2 a font size of 24 is shaped as 48, and a glyph at x 48 is
  // stored at 24. `drawnRun_` keeps the drawn scale.
  const float k = 1 / drawnScale_;
  for (auto& glyph : layout.glyphs)
    glyph.box = {glyph.box.x * k, glyph.box.y * k, glyph.box.width * k, glyph.box.height * k};
  for (auto& line : layout.lines) {
    line.top *= k;
    line.height *= k;
    line.left *= k;
    line.width *= k;
  }
  for (auto& caret : layout.carets)
    caret.x *= k;
  layout.width *= k;
  layout.height *= k;
  drawnLayout_ = std::move(layout);

  const float left = drawnRect_.x;
  // Layout y grows downwards and local y upwards. For a rectangle with y -50 and height 100, top
  // is 50, and a box at y 10 lands at 40.
  const float top = drawnRect_.y + drawnRect_.height;
  for (const auto& glyph : drawnLayout_.glyphs) {
    const auto& b = glyph.box;
    helper.AddVert({{left + b.x, top - b.y, 0}, color_});
    helper.AddVert({{left + b.Right(), top - b.y, 0}, color_});
    helper.AddVert({{left + b.Right(), top - b.Bottom(), 0}, color_});
    helper.AddVert({{left + b.x, top - b.Bottom(), 0}, color_});
  }
}

void Text::Rebuild() {
  // A changed size or scale also needs a new layout.
  if (!meshDirty_ && drawnScale_ == DrawScale() && drawnRect_ == Rect().Rect()) return;
  // Cleared before the build, so a change marked during `OnPopulateMesh` still causes another
  // rebuild.
  meshDirty_ = false;
  OnPopulateMesh(mesh_);
}

void Text::ForceMeshUpdate() {
  meshDirty_ = true;
  Rebuild();
}

const VertexHelper& Text::Mesh() {
  Rebuild();
  return mesh_;
}

const TextRun& Text::DrawnRun() {
  Rebuild();
  return drawnRun_;
}

const TextLayout& Text::DrawnLayout() {
  Rebuild();
  return drawnLayout_;
}

// Measured at the size the text is drawn, so that line breaks agree with the screen.
float Text::PreferredWidth() {
  const float scale = DrawScale();
  TextRun run = MakeRun(text_, scale);
  run.wrap = false;
  return TextShaperPort::Current().Layout(run, 0, 0).width / scale;
}

float Text::PreferredHeight() {
  const float scale = DrawScale();
  const TextRun run = MakeRun(text_, scale);
  return TextShaperPort::Current().Layout(run, Rect().Rect().width * scale, 0).height / scale;
}

std::optional<LinkHit> Text::FindLink(Point screen) {
  Rebuild();
  const Vector2 local = Rect().ScreenToLocal(screen);
  // Reverses the mapping used for the vertices, giving a point relative to the rectangle's top
  // left.
  const Point inBox{local.x - drawnRect_.x, drawnRect_.y + drawnRect_.height - local.y};
  const GlyphBox* glyph = drawnLayout_.GlyphAt(inBox);
  if (!glyph) return std::nullopt;
  for (const auto& link : drawnRun_.links) {
    // Byte ranges are half open: a link over 3 to 7 matches offsets 3 to 6.
    if (glyph->byteOffset >= link.begin && glyph->byteOffset < link.end)
      return LinkHit{link.id, link.text};
  }
  return std::nullopt;
}

void Text::Draw(DrawContext& context) {
  Rebuild();
  if (EffectiveColor().a * context.alpha <= 0) return;
  TextCommand command;
  command.rect = Rect().ScreenRect();
  command.run = drawnRun_;
  // Replaces the plain `color_` set by `MakeRun`, so a change in effective colour needs no new
  // layout.
  command.run.color = EffectiveColor();
  command.alpha = context.alpha;
  context.list.Add(std::move(command));
}

// `source` must be a `Text`, as the cast is unchecked. The preprocessor is shared with the source,
// while the drawn state isn't copied and is built on first use.
void Text::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Graphic::CopyFrom(source, map);
  const auto& other = static_cast<const Text&>(source);
  text_ = other.text_;
  fontSize_ = other.fontSize_;
  fontStyle_ = other.fontStyle_;
  alignment_ = other.alignment_;
  lineSpacing_ = other.lineSpacing_;
  horizontalOverflow_ = other.horizontalOverflow_;
  verticalOverflow_ = other.verticalOverflow_;
  richText_ = other.richText_;
  preprocessor_ = other.preprocessor_;
  meshDirty_ = true;
}

}  // namespace qm::ui
