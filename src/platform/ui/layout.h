#pragma once

// Automatic layout, resolved by the UI's layout pass before drawing, hit tests and end-of-frame
// waits. A `HorizontalLayoutGroup` or `VerticalLayoutGroup` stacks the active children of its
// object in a row or column; a `GridLayoutGroup` puts them in cells; a `ContentSizeFitter` sizes
// its object to what the content wants; a `LayoutElement` states a child's own sizes or takes it
// out of the layout. Inactive children take no room. Main thread only.

#include "platform/engine/component.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace qm::ui {

struct Padding {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
  bool operator==(const Padding&) const = default;
};

class LayoutElement : public engine::Component {
 public:
  bool IgnoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool value);
  // Negative means unset.
  float PreferredWidth() const { return preferredWidth_; }
  void SetPreferredWidth(float value);
  float PreferredHeight() const { return preferredHeight_; }
  void SetPreferredHeight(float value);
  float MinWidth() const { return minWidth_; }
  void SetMinWidth(float value);
  float MinHeight() const { return minHeight_; }
  void SetMinHeight(float value);
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  bool ignoreLayout_ = false;
  float preferredWidth_ = -1;
  float preferredHeight_ = -1;
  float minWidth_ = -1;
  float minHeight_ = -1;
};

class LayoutGroup : public engine::Component {
 public:
  const Padding& GetPadding() const { return padding_; }
  void SetPadding(Padding padding);
  TextAnchor ChildAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment);

  // What the group's content wants along `axis`, padding included.
  virtual float Preferred(Axis axis) = 0;
  // Places the active children inside the object's rectangle.
  virtual void Arrange() = 0;

  void OnEnabled() override;
  void OnDisabled() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 protected:
  // The children that take part: active, and not ignoring layout.
  std::vector<RectTransform*> LayoutChildren() const;
  // Puts `child` at (x, y) from the top left of this rectangle's padding box, sized w x h.
  void Place(RectTransform& child, float x, float y, float width, float height) const;

  Padding padding_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float Spacing() const { return spacing_; }
  void SetSpacing(float spacing);
  bool ChildControlWidth() const { return controlWidth_; }
  void SetChildControlWidth(bool value);
  bool ChildControlHeight() const { return controlHeight_; }
  void SetChildControlHeight(bool value);
  bool ChildForceExpandWidth() const { return expandWidth_; }
  void SetChildForceExpandWidth(bool value);
  bool ChildForceExpandHeight() const { return expandHeight_; }
  void SetChildForceExpandHeight(bool value);

  float Preferred(Axis axis) override;
  void Arrange() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(Axis main) : main_(main) {}

 private:
  Axis main_;
  float spacing_ = 0;
  bool controlWidth_ = true;
  bool controlHeight_ = true;
  bool expandWidth_ = true;
  bool expandHeight_ = true;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(Axis::Horizontal) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(Axis::Vertical) {}
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class StartAxis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 CellSize() const { return cellSize_; }
  void SetCellSize(Vector2 size);
  Vector2 Spacing() const { return spacing_; }
  void SetSpacing(Vector2 spacing);
  Corner StartCorner() const { return startCorner_; }
  void SetStartCorner(Corner corner);
  StartAxis GetStartAxis() const { return startAxis_; }
  void SetStartAxis(StartAxis axis);
  Constraint GetConstraint() const { return constraint_; }
  void SetConstraint(Constraint constraint);
  int ConstraintCount() const { return constraintCount_; }
  void SetConstraintCount(int count);

  float Preferred(Axis axis) override;
  void Arrange() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  // Columns and rows for `count` children in the current width.
  std::pair<int, int> Grid(int count) const;

  Vector2 cellSize_{100, 100};
  Vector2 spacing_;
  Corner startCorner_ = Corner::UpperLeft;
  StartAxis startAxis_ = StartAxis::Horizontal;
  Constraint constraint_ = Constraint::Flexible;
  int constraintCount_ = 2;
};

class ContentSizeFitter : public engine::Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode HorizontalFit() const { return horizontal_; }
  void SetHorizontalFit(FitMode mode);
  FitMode VerticalFit() const { return vertical_; }
  void SetVerticalFit(FitMode mode);

  void OnEnabled() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  FitMode horizontal_ = FitMode::Unconstrained;
  FitMode vertical_ = FitMode::Unconstrained;
};

// What `object` wants along `axis`: a layout element's own size, else its layout group's, else
// its text's, else its current size.
float PreferredSize(engine::GameObject& object, Axis axis);
// The least `object` may shrink to along `axis`: a layout element's minimum, else 0.
float MinimumSize(engine::GameObject& object, Axis axis);
// Lays out `object`'s subtree: fitters, placement, groups, then the children.
void ResolveLayout(engine::GameObject& object);

}  // namespace qm::ui
