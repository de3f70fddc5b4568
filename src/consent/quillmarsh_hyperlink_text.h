#pragma once

// A text widget whose <a href=address>text</a> spans are drawn as coloured links and can be
// clicked. Each time the geometry is marked for rebuild the text is rewritten (the link tags
// become colour tags) and each link's characters in the drawn text are noted; each mesh build
// gives the link one click area per glyph that draws them, however the shaper groups characters
// or which of them it leaves blank. A click inside an area raises `onHrefClick` with its link.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

struct ClickAreas {
  float xMin = 0;
  float xMax = 0;
  float yMin = 0;
  float yMax = 0;
};

struct HyperlinkInfo {
  // The link's first vertex in the drawn mesh, and the one after its last: counted at the rewrite,
  // and taken from the glyphs that draw the link at each mesh build.
  std::int32_t startIndex = 0;
  std::int32_t endIndex = 0;
  // The link's characters in the drawn text, as bytes; none when equal.
  std::size_t textBegin = 0;
  std::size_t textEnd = 0;
  std::string linkText;
  // As written after "href=", quotes included.
  std::string linkUrl;
  std::vector<ClickAreas> clickAreas;
  std::vector<std::int32_t> linefeedIndexList;
};

using HrefClickEvent = qm::ui::UiEvent<const HyperlinkInfo&>;

class QuillmarshHyperlinkText : public qm::ui::Text, public qm::ui::PointerClickHandler {
 public:
  static constexpr int perCharVerCount = 4;
  static constexpr const char* pattern = "<a href=([^>\\n\\s]+)>(.*?)(</a>)";
  static constexpr const char* colorEndStr = "</color>";
  static constexpr const char* otherPattern = "<.+?>";

  HrefClickEvent& onHrefClick() { return onHrefClickCB; }
  // The opening colour tag of links becomes "<color=#RRGGBB>"; the alpha is dropped, channels are
  // clamped to 0 to 1 and one that is not a number counts as 0. It shows at the next rewrite.
  void SetHyperLinkColorHtml(qm::ui::Color color);
  const std::string& ColorStartStr() const { return colorStartStr; }
  // The colour of `ColorStartStr`, opaque.
  qm::ui::Color HyperLinkColor() const;
  // The drawn text and the links of the last rewrite.
  const std::string& ColorAddedStr() const { return colorAddedStr; }
  const std::vector<HyperlinkInfo>& HrefInfos() const { return hrefInfos; }

  void SetVerticesDirty() override;
  void OnPointerClick(qm::ui::PointerEventData& data) override;
  void CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) override;

 protected:
  void OnPopulateMesh(qm::ui::VertexHelper& helper) override;
  // Rewrites the links of `originText` into colour spans and notes their vertex ranges.
  virtual std::string GetDealedText(const std::string& originText);

 private:
  std::string colorAddedStr;
  std::vector<HyperlinkInfo> hrefInfos;
  HrefClickEvent onHrefClickCB;
  std::string colorStartStr = "<color=#4376e2>";
};
