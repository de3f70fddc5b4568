/*
 * Measures UI objects and sets their sizes and positions from the top of the tree down.
 * ResolveLayout fits an object's own size, applies its placement, lets its group arrange the
 * children and only then enters them. Measuring looks the other way: PreferredSize asks a group,
 * and a row or column that controls its children's size asks PreferredSize for each of them. The
 * setters just store a value and call MarkUiChanged, so nothing moves until the pass runs.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {
namespace {

float AlignFraction(TextAnchor anchor, Axis axis) {
  const int index = static_cast<int>(anchor);
  const int step = axis == Axis::Horizontal ? index % 3 : index / 3;
  return static_cast<float>(step) / 2;
}

float Along(Vector2 v, Axis axis) {
  return axis == Axis::Horizontal ? v.x : v.y;
}

}  // namespace

// --- LayoutElement

void LayoutElement::SetIgnoreLayout(bool value) {
  ignoreLayout_ = value;
  MarkUiChanged();
}
// A negative preferred or minimum size counts as not set; PreferredSize and MinimumSize then look
// elsewhere or fall back.
void LayoutElement::SetPreferredWidth(float value) {
  preferredWidth_ = value;
  MarkUiChanged();
}
void LayoutElement::SetPreferredHeight(float value) {
  preferredHeight_ = value;
  MarkUiChanged();
}
void LayoutElement::SetMinWidth(float value) {
  minWidth_ = value;
  MarkUiChanged();
}
void LayoutElement::SetMinHeight(float value) {
  minHeight_ = value;
  MarkUiChanged();
}
void LayoutElement::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const LayoutElement&>(source);
  ignoreLayout_ = other.ignoreLayout_;
  preferredWidth_ = other.preferredWidth_;
  preferredHeight_ = other.preferredHeight_;
  minWidth_ = other.minWidth_;
  minHeight_ = other.minHeight_;
}

// --- LayoutGroup

void LayoutGroup::SetPadding(Padding padding) {
  padding_ = padding;
  MarkUiChanged();
}
void LayoutGroup::SetChildAlignment(TextAnchor alignment) {
  childAlignment_ = alignment;
  MarkUiChanged();
}
void LayoutGroup::OnEnabled() {
  MarkUiChanged();
}
// ResolveLayout passes over a disabled group, so its children are no longer rearranged by it; the
// last anchors and sizes given by Place are not restored to earlier ones.
void LayoutGroup::OnDisabled() {
  MarkUiChanged();
}
void LayoutGroup::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const LayoutGroup&>(source);
  padding_ = other.padding_;
  childAlignment_ = other.childAlignment_;
}

// Collects the children that take up a slot, in child order, which is also the order of the slots.
// Preferred and Arrange both use this list, so a group is measured and arranged with the same
// children.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> children;
  for (auto* child : Owner().Children()) {
    if (!child->ActiveSelf() || child->IsDoomed()) continue;
    auto* rect = RectOf(*child);
    if (!rect) continue;
    // Only an enabled element can take its child out of the layout; with the element disabled, the
    // child gets a slot again.
    if (const auto* element = child->GetComponent<LayoutElement>();
        element && element->Enabled() && element->IgnoreLayout()) {
      continue;
    }
    children.push_back(rect);
  }
  return children;
}

// Takes x and y from the top left corner inside the padding, with y down. Both anchors go to the
// parent's top left corner, so the size delta is the size itself. The pivot is what gets
// positioned: left padding 10, x 20, width 100 and pivot 0.5 give 10 + 20 + 50 = 80. The child's
// own anchors, size and position are overwritten.
void LayoutGroup::Place(RectTransform& child, float x, float y, float width, float height) const {
  const auto pivot = child.Pivot();
  child.SetAnchorMin({0, 1});
  child.SetAnchorMax({0, 1});
  child.SetSizeDelta({width, height});
  child.SetAnchoredPosition(
      {padding_.left + x + width * pivot.x, -(padding_.top + y) - height * (1 - pivot.y)});
}

// --- Rows and columns

void HorizontalOrVerticalLayoutGroup::SetSpacing(float spacing) {
  spacing_ = spacing;
  MarkUiChanged();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool value) {
  controlWidth_ = value;
  MarkUiChanged();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool value) {
  controlHeight_ = value;
  MarkUiChanged();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool value) {
  expandWidth_ = value;
  MarkUiChanged();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool value) {
  expandHeight_ = value;
  MarkUiChanged();
}
void HorizontalOrVerticalLayoutGroup::CopyFrom(const engine::Component& source,
                                               const engine::CloneMap& map) {
  LayoutGroup::CopyFrom(source, map);
  const auto& other = static_cast<const HorizontalOrVerticalLayoutGroup&>(source);
  spacing_ = other.spacing_;
  controlWidth_ = other.controlWidth_;
  controlHeight_ = other.controlHeight_;
  expandWidth_ = other.expandWidth_;
  expandHeight_ = other.expandHeight_;
}

// Sizes add up along the main axis, while across it the largest child decides. Widths 50 and 30
// with spacing 10 and padding 5 on both sides make a row of 80 + 10 + 10 = 100; heights 20 and 40
// make it 40 plus padding.
float HorizontalOrVerticalLayoutGroup::Preferred(Axis axis) {
  const auto children = LayoutChildren();
  const bool controls = axis == Axis::Horizontal ? controlWidth_ : controlHeight_;
  float total = 0;
  for (auto* child : children) {
    // A child whose size the group does not control counts with its present size, whatever it
    // would prefer.
    const float size = controls ? PreferredSize(child->Owner(), axis)
                                : Along(Vector2{child->Width(), child->Height()}, axis);
    total = axis == main_ ? total + size : std::max(total, size);
  }
  // The test for an empty list matters because size() - 1 is unsigned and would wrap round; an
  // empty group measures just its padding.
  if (axis == main_ && !children.empty())
    total += spacing_ * static_cast<float>(children.size() - 1);
  return total + (axis == Axis::Horizontal ? padding_.left + padding_.right
                                           : padding_.top + padding_.bottom);
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
  auto* own = RectOf(Owner());
  if (!own) return;
  const auto children = LayoutChildren();
  // Past this point there is at least one child, which the spacing count and the division by the
  // number of children depend on.
  if (children.empty()) return;
  const LocalRect rect = own->Rect();
  const float innerWidth = rect.width - padding_.left - padding_.right;
  const float innerHeight = rect.height - padding_.top - padding_.bottom;
  const Axis cross = main_ == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal;
  const float mainAvailable = main_ == Axis::Horizontal ? innerWidth : innerHeight;
  const float crossAvailable = main_ == Axis::Horizontal ? innerHeight : innerWidth;
  const bool controlMain = main_ == Axis::Horizontal ? controlWidth_ : controlHeight_;
  const bool controlCross = main_ == Axis::Horizontal ? controlHeight_ : controlWidth_;
  const bool expandMain = main_ == Axis::Horizontal ? expandWidth_ : expandHeight_;
  const bool expandCross = main_ == Axis::Horizontal ? expandHeight_ : expandWidth_;

  std::vector<float> mainSizes;
  const float spacing = spacing_ * static_cast<float>(children.size() - 1);
  float used = spacing;
  float minimum = spacing;
  std::vector<float> minSizes;
  for (auto* child : children) {
    const float size = controlMain ? PreferredSize(child->Owner(), main_)
                                   : Along(Vector2{child->Width(), child->Height()}, main_);
    mainSizes.push_back(size);
    // Capping the minimum at the preferred size keeps the shrinking below from making a child
    // larger. An uncontrolled child has its size as minimum and so cannot give way.
    minSizes.push_back(controlMain ? std::min(size, MinimumSize(child->Owner(), main_)) : size);
    used += size;
    minimum += minSizes.back();
  }
  // Too little room: every child gives up the same share of what lies between its minimum and
  // its preferred size.
  if (controlMain && used > mainAvailable && used > minimum) {
    // Preferred 100 and 60 with minimums 40 and 60 and room for 130: t = (130 - 100) / (160 - 100)
    // = 0.5, so the sizes become 70 and 60. With less room than the minimums t is 0 and the
    // children run over the edge. The test above rules out a zero divisor.
    const float t = std::clamp((mainAvailable - minimum) / (used - minimum), 0.0f, 1.0f);
    used = spacing;
    for (std::size_t i = 0; i < mainSizes.size(); ++i) {
      mainSizes[i] = minSizes[i] + (mainSizes[i] - minSizes[i]) * t;
      used += mainSizes[i];
    }
  }
  const float spare = std::max(0.0f, mainAvailable - used);
  // Spare room is split evenly, whatever the children's sizes: 200 available and 140 used by two
  // children gives each slot 30 more.
  const float share = expandMain ? spare / static_cast<float>(children.size()) : 0;
  // Without expansion the block sits where the child alignment says.
  float position = expandMain ? 0 : spare * AlignFraction(childAlignment_, main_);
  for (std::size_t i = 0; i < children.size(); ++i) {
    auto* child = children[i];
    const float slot = mainSizes[i] + share;
    // A controlled child fills its slot. Otherwise it keeps its size and the alignment places it
    // within the slot, which is wider than the child only when expansion adds a share.
    const float mainSize = controlMain ? slot : mainSizes[i];
    const float mainOffset =
        controlMain ? 0 : (slot - mainSize) * AlignFraction(childAlignment_, main_);
    float crossSize = Along(Vector2{child->Width(), child->Height()}, cross);
    if (controlCross) {
      crossSize = expandCross ? crossAvailable
                              : std::min(PreferredSize(child->Owner(), cross), crossAvailable);
    }
    // A child larger than the room across gets a negative offset when centred, so it sticks out
    // equally on both sides: 100 available and size 120 give -10.
    const float crossOffset = (crossAvailable - crossSize) * AlignFraction(childAlignment_, cross);
    if (main_ == Axis::Horizontal) {
      Place(*child, position + mainOffset, crossOffset, mainSize, crossSize);
    } else {
      Place(*child, crossOffset, position + mainOffset, crossSize, mainSize);
    }
    // Advances by the slot rather than the child's size, so the room around an uncontrolled child
    // is kept.
    position += slot + spacing_;
  }
}

// --- Grid

void GridLayoutGroup::SetCellSize(Vector2 size) {
  cellSize_ = size;
  MarkUiChanged();
}
void GridLayoutGroup::SetSpacing(Vector2 spacing) {
  spacing_ = spacing;
  MarkUiChanged();
}
void GridLayoutGroup::SetStartCorner(Corner corner) {
  startCorner_ = corner;
  MarkUiChanged();
}
void GridLayoutGroup::SetStartAxis(StartAxis axis) {
  startAxis_ = axis;
  MarkUiChanged();
}
void GridLayoutGroup::SetConstraint(Constraint constraint) {
  constraint_ = constraint;
  MarkUiChanged();
}
void GridLayoutGroup::SetConstraintCount(int count) {
  // Grid divides by this count, so it is held at one or more.
  constraintCount_ = std::max(1, count);
  MarkUiChanged();
}
void GridLayoutGroup::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  LayoutGroup::CopyFrom(source, map);
  const auto& other = static_cast<const GridLayoutGroup&>(source);
  cellSize_ = other.cellSize_;
  spacing_ = other.spacing_;
  startCorner_ = other.startCorner_;
  startAxis_ = other.startAxis_;
  constraint_ = other.constraint_;
  constraintCount_ = other.constraintCount_;
}

// Returns columns and rows for a number of children. Rows are rounded up so that a partly filled
// last one counts: 7 children in 3 columns need (7 + 2) / 3 = 3 rows. Without children both are 0.
std::pair<int, int> GridLayoutGroup::Grid(int count) const {
  if (count <= 0) return {0, 0};
  int columns = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    columns = constraintCount_;
  } else if (constraint_ == Constraint::FixedRowCount) {
    columns = (count + constraintCount_ - 1) / constraintCount_;
  } else if (const auto* own = RectOf(Owner())) {
    const float inner = own->Width() - padding_.left - padding_.right;
    // One spacing is added to the width because the last column has none after it: width 320,
    // cells of 100 and spacing 10 give 330 / 110 = 3 columns. The small extra keeps rounding
    // errors from losing a column that just fits, and at least one column remains even when no
    // cell fits.
    columns = std::max(1, static_cast<int>(std::floor((inner + spacing_.x + 0.001f) /
                                                      (cellSize_.x + spacing_.x))));
  }
  // No more columns than children, so that Arrange aligns the cells in use and not empty ones
  // beside them.
  columns = std::min(columns, count);
  const int rows = (count + columns - 1) / columns;
  return {columns, rows};
}

// In flexible mode the column count comes from the object's present width, so the height is right
// only once the width is settled. ResolveLayout fits the width first for that reason to hold.
float GridLayoutGroup::Preferred(Axis axis) {
  const int count = static_cast<int>(LayoutChildren().size());
  const auto [columns, rows] = Grid(count);
  if (axis == Axis::Horizontal) {
    const int n = constraint_ == Constraint::Flexible ? columns : columns;
    return padding_.left + padding_.right + static_cast<float>(n) * cellSize_.x +
           static_cast<float>(std::max(0, n - 1)) * spacing_.x;
  }
  return padding_.top + padding_.bottom + static_cast<float>(rows) * cellSize_.y +
         static_cast<float>(std::max(0, rows - 1)) * spacing_.y;
}

void GridLayoutGroup::Arrange() {
  const auto children = LayoutChildren();
  const int count = static_cast<int>(children.size());
  if (count == 0) return;
  auto [columns, rows] = Grid(count);
  const auto* own = RectOf(Owner());
  const float innerWidth = own->Width() - padding_.left - padding_.right;
  const float innerHeight = own->Height() - padding_.top - padding_.bottom;
  const float usedWidth =
      static_cast<float>(columns) * cellSize_.x + static_cast<float>(columns - 1) * spacing_.x;
  const float usedHeight =
      static_cast<float>(rows) * cellSize_.y + static_cast<float>(rows - 1) * spacing_.y;
  // The difference is not held at zero, so a grid larger than its room starts outside it unless
  // aligned to the left; the same goes for the top below.
  const float startX = (innerWidth - usedWidth) * AlignFraction(childAlignment_, Axis::Horizontal);
  const float startY = (innerHeight - usedHeight) * AlignFraction(childAlignment_, Axis::Vertical);
  const bool fromRight = startCorner_ == Corner::UpperRight || startCorner_ == Corner::LowerRight;
  const bool fromBottom = startCorner_ == Corner::LowerLeft || startCorner_ == Corner::LowerRight;
  for (int i = 0; i < count; ++i) {
    // The start axis says which index runs fastest. With 5 children in 3 columns and 2 rows, child
    // 3 is at column 0, row 1 when filling along rows, and at column 1, row 1 when filling down
    // columns.
    int column = startAxis_ == StartAxis::Horizontal ? i % columns : i / rows;
    int row = startAxis_ == StartAxis::Horizontal ? i / columns : i % rows;
    // Starting from another corner mirrors the index: with 3 columns, column 0 becomes 2 and
    // column 1 stays.
    if (fromRight) column = columns - 1 - column;
    if (fromBottom) row = rows - 1 - row;
    Place(*children[static_cast<std::size_t>(i)],
          startX + static_cast<float>(column) * (cellSize_.x + spacing_.x),
          startY + static_cast<float>(row) * (cellSize_.y + spacing_.y), cellSize_.x, cellSize_.y);
  }
}

// --- Fitter

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
  horizontal_ = mode;
  MarkUiChanged();
}
void ContentSizeFitter::SetVerticalFit(FitMode mode) {
  vertical_ = mode;
  MarkUiChanged();
}
void ContentSizeFitter::OnEnabled() {
  MarkUiChanged();
}
void ContentSizeFitter::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const ContentSizeFitter&>(source);
  horizontal_ = other.horizontal_;
  vertical_ = other.vertical_;
}

// --- The pass

float MinimumSize(engine::GameObject& object, Axis axis) {
  if (const auto* element = object.GetComponent<LayoutElement>(); element && element->Enabled()) {
    const float minimum = axis == Axis::Horizontal ? element->MinWidth() : element->MinHeight();
    if (minimum >= 0) return minimum;
  }
  return 0;
}

// The first source that has an answer wins: an enabled layout element, then a layout group, then
// text, then the object's present size. Each axis is decided on its own, so an element that sets
// only a width leaves the height to the later sources.
float PreferredSize(engine::GameObject& object, Axis axis) {
  if (const auto* element = object.GetComponent<LayoutElement>(); element && element->Enabled()) {
    const float preferred =
        axis == Axis::Horizontal ? element->PreferredWidth() : element->PreferredHeight();
    const float minimum = axis == Axis::Horizontal ? element->MinWidth() : element->MinHeight();
    // The minimum wins over a smaller preferred size: preferred 50 with minimum 80 gives 80. An
    // unset, negative minimum has no effect here.
    if (preferred >= 0) return std::max(preferred, minimum);
  }
  if (auto* group = object.GetComponent<LayoutGroup>(); group && group->Enabled())
    return group->Preferred(axis);
  if (auto* text = object.GetComponent<Text>(); text && text->Enabled()) {
    return axis == Axis::Horizontal ? text->PreferredWidth() : text->PreferredHeight();
  }
  const auto* rect = RectOf(object);
  if (!rect) return 0;
  return axis == Axis::Horizontal ? rect->Width() : rect->Height();
}

// Parents come before children because a group sets the sizes its children are then resolved with.
// A child's own fitter runs after that and can replace the size the group gave it.
void ResolveLayout(engine::GameObject& object) {
  auto* rect = RectOf(object);
  if (rect) {
    if (const auto* fitter = object.GetComponent<ContentSizeFitter>();
        fitter && fitter->Enabled()) {
      if (fitter->HorizontalFit() != ContentSizeFitter::FitMode::Unconstrained) {
        rect->SetSizeWithCurrentAnchors(Axis::Horizontal, PreferredSize(object, Axis::Horizontal));
      }
      if (fitter->VerticalFit() != ContentSizeFitter::FitMode::Unconstrained) {
        rect->SetSizeWithCurrentAnchors(Axis::Vertical, PreferredSize(object, Axis::Vertical));
      }
    }
    // Comes after fitting and before Arrange, which reads this object's rectangle to share out the
    // room.
    rect->ApplyPlacement();
    if (auto* group = object.GetComponent<LayoutGroup>(); group && group->Enabled())
      group->Arrange();
  }
  // Children are visited even when this object has no rectangle; an inactive child is skipped with
  // everything below it.
  for (auto* child : object.Children()) {
    if (child->ActiveSelf()) ResolveLayout(*child);
  }
}

}  // namespace qm::ui
