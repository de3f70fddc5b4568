#include "consent/quillmarsh_hyperlink_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/runtime.h"
#include "platform/text/pattern.h"
#include "platform/text/strings.h"
#include "platform/text/utf.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text_run.h"

namespace {

struct HyperlinkPatterns {
  qm::text::Pattern href{QuillmarshHyperlinkText::pattern, {.dotAll = true}};
};

const HyperlinkPatterns& Patterns() {
  return qm::Runtime::Current().Get<HyperlinkPatterns>();
}

// The text that `markup` draws: with only the tags that the widget takes as tags taken out (other
// angle brackets are drawn).
std::string DrawnText(std::string_view markup, bool richText) {
  if (!richText) return std::string(markup);
  qm::ui::TextRun run;
  qm::ui::ParseRichText(markup, run);
  return std::move(run.text);
}

// The glyphs that the fixed-advance shaper gives `text`: one per character, none for white space.
std::int32_t GlyphCount(std::string_view text) {
  std::int32_t count = 0;
  for (const char32_t c : qm::text::Utf8ToUtf32(text)) {
    if (!qm::text::IsWhiteSpace(c)) ++count;
  }
  return count;
}

std::string HexByte(float channel) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // A channel that is not a number counts as none.
  const float clamped = std::isnan(channel) ? 0 : std::clamp(channel, 0.f, 1.f);
  const int value = static_cast<int>(clamped * 255 + 0.5f);
  return {kDigits[value >> 4], kDigits[value & 15]};
}

}  // namespace

void QuillmarshHyperlinkText::SetHyperLinkColorHtml(qm::ui::Color color) {
  colorStartStr = "<color=#" + HexByte(color.r) + HexByte(color.g) + HexByte(color.b) + ">";
}

qm::ui::Color QuillmarshHyperlinkText::HyperLinkColor() const {
  // "<color=#RRGGBB>"
  const auto hex = std::string_view(colorStartStr).substr(7, 7);
  return qm::ui::Color::Parse(hex).value_or(qm::ui::Color{});
}

void QuillmarshHyperlinkText::SetVerticesDirty() {
  Text::SetVerticesDirty();
  colorAddedStr = GetDealedText(text_);
}

std::string QuillmarshHyperlinkText::GetDealedText(const std::string& originText) {
  std::string textRebuild;
  hrefInfos.clear();
  std::size_t p = 0;
  for (const auto& match : Patterns().href.FindAll(originText)) {
    const std::string_view segment(originText.data() + p, match.Position() - p);
    textRebuild.append(segment);
    textRebuild.append(colorStartStr);
    // Where the link's characters lie in the drawn text (the rewrite so far, read as the widget
    // reads it: its own tags taken out), and a first count of their vertices, which the mesh
    // build replaces with the glyphs that really draw them.
    const std::string before = DrawnText(textRebuild, SupportRichText());
    const std::string_view linkText = match.Group(2);
    textRebuild.append(linkText);
    const std::string through = DrawnText(textRebuild, SupportRichText());
    HyperlinkInfo info;
    info.textBegin = before.size();
    info.textEnd = through.size();
    info.startIndex = perCharVerCount * GlyphCount(before);
    info.endIndex = perCharVerCount * GlyphCount(through);
    info.linkUrl = std::string(match.Group(1));
    info.linkText = std::string(linkText);
    hrefInfos.push_back(std::move(info));
    textRebuild.append(colorEndStr);
    p = match.Position() + match.Length();
  }
  textRebuild.append(originText, p);
  return textRebuild;
}

void QuillmarshHyperlinkText::OnPopulateMesh(qm::ui::VertexHelper& helper) {
  std::swap(text_, colorAddedStr);
  try {
    Text::OnPopulateMesh(helper);
  } catch (...) {
    std::swap(text_, colorAddedStr);
    throw;
  }
  std::swap(text_, colorAddedStr);

  const int count = helper.CurrentVertCount();
  const auto& glyphs = DrawnLayout().glyphs;
  const auto addArea = [&helper](HyperlinkInfo& info, int vertex) {
    qm::ui::UiVertex topLeft;
    qm::ui::UiVertex bottomRight;
    helper.PopulateUIVertex(topLeft, vertex);
    helper.PopulateUIVertex(bottomRight, vertex + 2);
    info.clickAreas.push_back(
        {topLeft.position.x, bottomRight.position.x, bottomRight.position.y, topLeft.position.y});
  };
  for (auto& info : hrefInfos) {
    info.clickAreas.clear();
    info.linefeedIndexList.clear();
    if (info.textEnd > info.textBegin) {
      // The glyphs that draw the link's characters, four vertices each in the order of the
      // layout's glyphs.
      int firstGlyph = -1;
      int endGlyph = -1;
      for (int g = 0; g < static_cast<int>(glyphs.size()) && (g + 1) * perCharVerCount <= count;
           ++g) {
        const auto offset = glyphs[static_cast<std::size_t>(g)].byteOffset;
        if (offset < info.textBegin || offset >= info.textEnd) continue;
        if (firstGlyph < 0) firstGlyph = g;
        endGlyph = g + 1;
        addArea(info, g * perCharVerCount);
      }
      if (firstGlyph >= 0) {
        info.startIndex = firstGlyph * perCharVerCount;
        info.endIndex = endGlyph * perCharVerCount;
      }
      continue;
    }
    if (info.startIndex >= count) continue;
    const int end = std::min(info.endIndex, count);
    for (int i = info.startIndex; i + perCharVerCount <= end; i += perCharVerCount)
      addArea(info, i);
  }
}

void QuillmarshHyperlinkText::OnPointerClick(qm::ui::PointerEventData& data) {
  // The areas of the last mesh build: after a text change and before the next build, none.
  const auto local = Rect().ScreenToLocal(data.position);
  // A copy: a listener may change the text and with it the links.
  const auto links = hrefInfos;
  for (const auto& info : links) {
    for (const auto& area : info.clickAreas) {
      if (area.xMin < local.x && local.x < area.xMax && area.yMin < local.y &&
          local.y < area.yMax) {
        onHrefClickCB.Invoke(&Owner(), info);
        break;
      }
    }
  }
}

void QuillmarshHyperlinkText::CopyFrom(const qm::engine::Component& source,
                                       const qm::engine::CloneMap& map) {
  Text::CopyFrom(source, map);
  const auto& other = static_cast<const QuillmarshHyperlinkText&>(source);
  colorStartStr = other.colorStartStr;
  onHrefClickCB.SetBoundCalls(other.onHrefClickCB.BoundCalls());
  colorAddedStr = GetDealedText(text_);
}
