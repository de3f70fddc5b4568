#pragma once

// The placement of a UI object: a rectangle relative to its parent's, given by anchors (fractions
// of the parent's rectangle), a pivot (a fraction of its own), an anchored position (the pivot's
// offset from the anchors' reference point) and a size delta (its size minus the anchors' span).
// Stretching anchors follow the parent's size. y points up, as in the rest of the engine's space.
// It replaces the object's `Transform`; the local position follows from the fields above and is
// kept in step whenever they or the parent's rectangle change. Main thread only.

#include <array>

#include "platform/engine/transform.h"
#include "platform/engine/vectors.h"
#include "platform/ui/geometry.h"

namespace qm::ui {

using engine::Vector2;
using engine::Vector3;

// A rectangle in a transform's local space, y up: (x, y) is the lower-left corner.
struct LocalRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vector2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  bool operator==(const LocalRect&) const = default;
};

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform : public engine::Transform {
 public:
  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 value);
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 value);
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 value);
  Vector2 AnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 value);
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 value);
  // The lower-left and upper-right corners relative to their anchors.
  Vector2 OffsetMin() const;
  void SetOffsetMin(Vector2 value);
  Vector2 OffsetMax() const;
  void SetOffsetMax(Vector2 value);
  // Sets the size along `axis`, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in local space, from the parent's current rectangle.
  LocalRect Rect() const;
  float Width() const { return Rect().width; }
  float Height() const { return Rect().height; }
  // World corners: bottom left, top left, top right, bottom right.
  std::array<Vector3, 4> WorldCorners() const;
  // The bounding box of the world corners on the screen (origin top left, y down).
  ui::Rect ScreenRect() const;
  // The point of this rectangle's local space under a screen point (origin top left, y down).
  Vector2 ScreenToLocal(Point screen) const;
  bool ContainsScreenPoint(Point screen) const;

  // Recomputes the local position from the fields and the parent's rectangle.
  void ApplyPlacement();

  // Sets every field from another rectangle's, for templates and clones.
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

  void OnParentChanged() override;
  void OnChildrenChanged() override;
  void OnEnabled() override;
  void OnDisabled() override;

 protected:
  void OnPlacementChanged() override;

 private:
  // The parent's rectangle in its local space; zero at the origin without a UI parent.
  LocalRect ParentRect() const;
  Vector2 AnchorReference(const LocalRect& parent) const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  bool applying_ = false;
  bool placed_ = false;
};

// The object's rectangle, or null when it has a plain transform.
RectTransform* RectOf(const engine::GameObject& object);

}  // namespace qm::ui
