#pragma once

// The text widget: a string drawn in the object's rectangle, wrapped (Chinese too) or
// overflowing, aligned to one of nine anchors, with optional rich-text tags (`<b>`, `<color>`,
// `<link>`). Layout goes through the text-shaper port at the size it is drawn, so hit tests,
// preferred sizes and the screen agree.
//
// Its mesh has four vertices for every drawn character (none for white space or tags), from the
// top left clockwise, so the third is the bottom right; positions are in local space. Subtypes
// may override `SetVerticesDirty` and `OnPopulateMesh`, and may swap `text_` while calling the
// base's mesh build: what that build saw is what gets drawn. A preprocessor, when set, rewrites
// the text before it is parsed. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/localization.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_shaper.h"

namespace qm::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class FontStyle { Normal, Bold };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct UiVertex {
  Vector3 position;
  Color color;
};

// The vertices of one mesh build.
class VertexHelper {
 public:
  void Clear() { vertices_.clear(); }
  void AddVert(const UiVertex& vertex) { vertices_.push_back(vertex); }
  int CurrentVertCount() const { return static_cast<int>(vertices_.size()); }
  void PopulateUIVertex(UiVertex& vertex, int index) const {
    vertex = vertices_.at(static_cast<std::size_t>(index));
  }
  const std::vector<UiVertex>& Vertices() const { return vertices_; }

 private:
  std::vector<UiVertex> vertices_;
};

// Rewrites a text widget's text before its tags are read.
class TextPreprocessor {
 public:
  virtual ~TextPreprocessor() = default;
  virtual std::string PreprocessText(const std::string& text) = 0;
};

struct LinkHit {
  std::string id;
  std::string text;
};

class Text : public Graphic, public engine::LocalizedTextTarget {
 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  FontStyle GetFontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style);
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor alignment);
  float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);
  HorizontalWrapMode HorizontalOverflow() const { return horizontalOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode mode);
  VerticalWrapMode VerticalOverflow() const { return verticalOverflow_; }
  void SetVerticalOverflow(VerticalWrapMode mode);
  bool SupportRichText() const { return richText_; }
  void SetSupportRichText(bool value);
  const std::shared_ptr<TextPreprocessor>& Preprocessor() const { return preprocessor_; }
  void SetPreprocessor(std::shared_ptr<TextPreprocessor> preprocessor);

  // The size the text wants: unwrapped width, and height at the current width.
  float PreferredWidth();
  float PreferredHeight();

  // The mesh of the last build (rebuilt first when dirty).
  const VertexHelper& Mesh();
  // The run and layout that are drawn, in canvas units.
  const TextRun& DrawnRun();
  const TextLayout& DrawnLayout();
  // The link under a screen point, if any.
  std::optional<LinkHit> FindLink(Point screen);
  // Forces the mesh to be rebuilt now.
  void ForceMeshUpdate();

  // A term component on the object sets the text through this.
  void ApplyLocalizedText(const std::string& text) override { SetText(text); }

  void SetVerticesDirty() override;
  void Draw(DrawContext& context) override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 protected:
  // Builds four vertices for each drawn character of `text_`.
  virtual void OnPopulateMesh(VertexHelper& helper);

  std::string text_;

 private:
  TextRun MakeRun(const std::string& source, float scale) const;
  float DrawScale() const;
  void Rebuild();

  float fontSize_ = 24;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Overflow;
  bool richText_ = true;
  std::shared_ptr<TextPreprocessor> preprocessor_;

  bool meshDirty_ = true;
  VertexHelper mesh_;
  TextRun drawnRun_;        // at draw scale
  TextLayout drawnLayout_;  // in canvas units, relative to the rectangle's top left
  float drawnScale_ = 1;
  LocalRect drawnRect_;
};

}  // namespace qm::ui
