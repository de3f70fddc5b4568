#pragma once

// Plain geometry of the draw list and of hit tests: points, rectangles and insets in pixels.
// The draw list's space has its origin at the top left and y pointing down.
// A plain value; any thread.

#include <algorithm>

namespace qm::ui {

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  float Right() const { return x + width; }
  float Bottom() const { return y + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(Point p) const { return p.x >= x && p.x < Right() && p.y >= y && p.y < Bottom(); }
  Rect Intersect(const Rect& o) const {
    const float left = std::max(x, o.x);
    const float top = std::max(y, o.y);
    const float right = std::min(Right(), o.Right());
    const float bottom = std::min(Bottom(), o.Bottom());
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
  }
  bool operator==(const Rect&) const = default;
};

// Borders of a nine-slice image, in the source image's pixels.
struct Insets {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool Empty() const { return left <= 0 && top <= 0 && right <= 0 && bottom <= 0; }
  bool operator==(const Insets&) const = default;
};

}  // namespace qm::ui
