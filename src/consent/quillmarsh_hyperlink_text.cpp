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

// The glyphs that `markup` draws: the characters of its text as the widget reads it, with only the
// tags that the widget takes as tags taken out (other angle brackets are drawn), less white space.
std::int32_t DrawnCount(std::string_view markup, bool richText) {
  std::string plain;
  if (richText) {
    qm::ui::TextRun run;
    qm::ui::ParseRichText(markup, run);
    plain = std::move(run.text);
  } else {
    plain = std::string(markup);
  }
  std::int32_t count = 0;
  for (const char32_t c : qm::text::Utf8ToUtf32(plain)) {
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
    // Counted as the mesh draws the rewritten text so far: white space and the widget's own tags
    // get no vertices, inside links too, and every other character one glyph.
    const std::int32_t s = DrawnCount(textRebuild, SupportRichText());
    const std::string_view linkText = match.Group(2);
    textRebuild.append(linkText);
    const std::int32_t end = DrawnCount(textRebuild, SupportRichText());
    HyperlinkInfo info;
    info.startIndex = perCharVerCount * s;
    info.endIndex = perCharVerCount * end;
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
  for (auto& info : hrefInfos) {
    info.clickAreas.clear();
    info.linefeedIndexList.clear();
    if (info.startIndex >= count) continue;
    const int end = std::min(info.endIndex, count);
    for (int i = info.startIndex; i + perCharVerCount <= end; i += perCharVerCount) {
      qm::ui::UiVertex topLeft;
      qm::ui::UiVertex bottomRight;
      helper.PopulateUIVertex(topLeft, i);
      helper.PopulateUIVertex(bottomRight, i + 2);
      info.clickAreas.push_back(
          {topLeft.position.x, bottomRight.position.x, bottomRight.position.y, topLeft.position.y});
    }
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
