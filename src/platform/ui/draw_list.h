#pragma once

// What the UI layer hands to a painter: a flat list of commands in canvas order (back to front),
// in screen pixels with the origin at the top left and y down. Rectangles with a corner radius,
// images (by sprite path or by pixels, optionally nine-sliced), text runs and nested clips.
// Built on the main thread; a painter reads it on the same thread or keeps a copy.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/pixel_buffer.h"
#include "platform/ui/text_run.h"

namespace qm::ui {

struct FillCommand {
  Rect rect;
  float radius = 0;
  Color color;
  float borderWidth = 0;  // a stroke inside the rectangle, none when 0
  Color borderColor;
  bool operator==(const FillCommand&) const = default;
};

struct ImageCommand {
  Rect rect;
  std::string sprite;                         // resource path of an SVG or PNG sprite, or empty
  std::shared_ptr<const PixelBuffer> pixels;  // used when there is no sprite
  std::uint64_t pixelsVersion = 0;            // so a changed texture makes the list differ
  Insets slice;                               // nine-slice borders in source pixels
  float sliceScale = 1;                       // source pixels to screen pixels for the borders
  Color tint;
  float radius = 0;  // rounds the image's corners
  bool preserveAspect = false;
  bool operator==(const ImageCommand&) const = default;
};

struct TextCommand {
  Rect rect;  // the text widget's box; the run is aligned inside it
  TextRun run;
  float alpha = 1;  // multiplies the run's and spans' colours
  bool operator==(const TextCommand&) const = default;
};

struct PushClipCommand {
  Rect rect;
  float radius = 0;
  bool operator==(const PushClipCommand&) const = default;
};

struct PopClipCommand {
  bool operator==(const PopClipCommand&) const = default;
};

using DrawCommand =
    std::variant<FillCommand, ImageCommand, TextCommand, PushClipCommand, PopClipCommand>;

class DrawList {
 public:
  void Fill(const Rect& rect, const Color& color, float radius = 0);
  void Add(DrawCommand command);
  void PushClip(const Rect& rect, float radius = 0);
  void PopClip();

  const std::vector<DrawCommand>& Commands() const { return commands_; }
  std::size_t Size() const { return commands_.size(); }
  int ClipDepth() const { return clipDepth_; }
  void Clear();

  // One line per command, for logs and tests.
  std::string Describe() const;

  bool operator==(const DrawList& other) const { return commands_ == other.commands_; }

 private:
  std::vector<DrawCommand> commands_;
  int clipDepth_ = 0;
};

}  // namespace qm::ui
