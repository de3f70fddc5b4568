/*
 * Collects draw commands in paint order and tracks how many clips are open. Clip commands go
 * through Add, which keeps that count right, and Describe turns the list into text.
 */
#include "platform/ui/draw_list.h"

#include <fmt/format.h>

#include "platform/base/errors.h"

namespace qm::ui {
namespace {

std::string RectText(const Rect& r) {
  return fmt::format("({:g},{:g} {:g}x{:g})", r.x, r.y, r.width, r.height);
}

}  // namespace

void DrawList::Fill(const Rect& rect, const Color& color, float radius) {
  FillCommand fill;
  fill.rect = rect;
  fill.radius = radius;
  fill.color = color;
  // Appends directly, since a fill cannot change the clip depth.
  commands_.emplace_back(fill);
}

void DrawList::Add(DrawCommand command) {
  if (std::holds_alternative<PushClipCommand>(command)) ++clipDepth_;
  if (std::holds_alternative<PopClipCommand>(command)) {
    // Thrown before anything is stored, so a rejected pop leaves the list as it was. Clips still
    // open at the end are not rejected; ClipDepth reports them.
    if (clipDepth_ == 0)
      throw InvalidOperationError("DrawList: a clip is popped that was never pushed");
    --clipDepth_;
  }
  commands_.push_back(std::move(command));
}

void DrawList::PushClip(const Rect& rect, float radius) {
  Add(PushClipCommand{rect, radius});
}

void DrawList::PopClip() {
  Add(PopClipCommand{});
}

void DrawList::Clear() {
  commands_.clear();
  // Must be reset with the commands, or a later pop could match a push that is gone.
  clipDepth_ = 0;
}

// Leaves out details such as borders, tints and clip radii, so lists that compare unequal can
// still give the same text.
std::string DrawList::Describe() const {
  std::string out;
  for (const auto& command : commands_) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, FillCommand>) {
            out += fmt::format("fill {} r={:g} {}\n", RectText(c.rect), c.radius, c.color.ToHex());
          } else if constexpr (std::is_same_v<T, ImageCommand>) {
            out += fmt::format("image {} {}\n", RectText(c.rect),
                               c.sprite.empty() ? std::string("<pixels>") : c.sprite);
          } else if constexpr (std::is_same_v<T, TextCommand>) {
            out += fmt::format("text {} \"{}\"\n", RectText(c.rect), c.run.text);
          } else if constexpr (std::is_same_v<T, PushClipCommand>) {
            out += fmt::format("clip {}\n", RectText(c.rect));
          } else {
            out += "unclip\n";
          }
        },
        command);
  }
  return out;
}

}  // namespace qm::ui
