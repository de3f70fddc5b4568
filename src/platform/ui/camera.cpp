/*
 * Draws the UI into a camera's render target in software. Render clears the target to the
 * background colour, has the UI system build its draw list, scales that list from screen size to
 * target size and hands it to the current frame painter. The painter lives in a port of the
 * current runtime, so a host can replace the built-in one, which walks the commands in order and
 * keeps a stack of clips.
 */
#include "platform/ui/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/base/runtime.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {
namespace {

// Clamps before scaling, so out-of-range channels saturate instead of wrapping; 0.5 gives 127.5,
// which rounds to 128.
std::uint8_t Byte(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// Source-over blending of one straight-alpha colour into the target.
void Blend(std::uint8_t* pixel, const Color& color) {
  const float a = std::clamp(color.a, 0.0f, 1.0f);
  const float under = pixel[3] / 255.0f;
  // The stored colour is not premultiplied, so the weighted sum below is divided by the resulting
  // alpha. White at alpha 0.5 over opaque black gives out = 1 and channels of 128.
  const float out = a + under * (1 - a);
  // Both layers are fully transparent: leaving here avoids dividing by zero.
  if (out <= 0) return;
  const float channels[3] = {color.r, color.g, color.b};
  for (int i = 0; i < 3; ++i) {
    const float below = pixel[i] / 255.0f;
    pixel[i] = Byte((channels[i] * a + below * under * (1 - a)) / out);
  }
  pixel[3] = Byte(out);
}

// Rectangles and pixel images, clipped; enough for tests and captures without fonts.
class RectanglePainter final : public FramePainter {
 public:
  void Paint(const DrawList& list, PixelBuffer& target) override {
    // The bottom entry is the whole target. Each pushed clip is intersected with the top one, so a
    // nested clip can only shrink the area.
    std::vector<Rect> clips{
        {0, 0, static_cast<float>(target.width), static_cast<float>(target.height)}};
    for (const auto& command : list.Commands()) {
      if (const auto* fill = std::get_if<FillCommand>(&command)) {
        FillArea(target, fill->rect.Intersect(clips.back()), [&](int, int) { return fill->color; });
      } else if (const auto* image = std::get_if<ImageCommand>(&command)) {
        const auto* pixels = image->pixels.get();
        const Rect area = image->rect.Intersect(clips.back());
        // Without usable pixels, an image that names no sprite becomes a plain tinted rectangle,
        // and one that names a sprite is skipped, since this painter loads none.
        if (!pixels || pixels->width <= 0 || image->rect.Empty()) {
          if (image->sprite.empty()) FillArea(target, area, [&](int, int) { return image->tint; });
          continue;
        }
        FillArea(target, area, [&](int x, int y) {
          // Nearest-pixel sampling at the centre of the target pixel. For an image at x = 10, 20
          // wide, with 4 source columns, x = 15 gives 5.5 / 20 * 4 = 1.1, so column 1. The clamp
          // catches centres that fall just outside the rectangle after its edges were rounded.
          const int sx = std::clamp(
              static_cast<int>((x + 0.5f - image->rect.x) / image->rect.width * pixels->width), 0,
              pixels->width - 1);
          const int sy = std::clamp(
              static_cast<int>((y + 0.5f - image->rect.y) / image->rect.height * pixels->height), 0,
              pixels->height - 1);
          const auto* p = &pixels->rgba[pixels->Offset(sx, sy)];
          return Color::Rgba(p[0], p[1], p[2], p[3]).Multiplied(image->tint);
        });
      } else if (const auto* clip = std::get_if<PushClipCommand>(&command)) {
        clips.push_back(clip->rect.Intersect(clips.back()));
      } else if (std::holds_alternative<PopClipCommand>(command) && clips.size() > 1) {
        clips.pop_back();
      }
    }
  }

 private:
  template <class F>
  static void FillArea(PixelBuffer& target, const Rect& area, F&& colorAt) {
    // Edges are rounded, not sizes, so two rectangles that meet at 10.4 both use 10 and leave
    // neither a gap nor an overlap. Limiting them to the target keeps the pixel offsets in range.
    const int left = std::max(0, static_cast<int>(std::lround(area.x)));
    const int top = std::max(0, static_cast<int>(std::lround(area.y)));
    const int right = std::min(target.width, static_cast<int>(std::lround(area.Right())));
    const int bottom = std::min(target.height, static_cast<int>(std::lround(area.Bottom())));
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x)
        Blend(&target.rgba[target.Offset(x, y)], colorAt(x, y));
    }
  }
};

}  // namespace

FramePainterPort::FramePainterPort() : painter(std::make_unique<RectanglePainter>()) {}

FramePainter& FramePainter::Current() {
  return *Runtime::Current().Get<FramePainterPort>().painter;
}

void Camera::Render() {
  if (!target_) return;
  auto& pixels = target_->Pixels();
  // Overwrites rather than blends, so nothing of the previous render shows through a transparent
  // background.
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
    pixels.rgba[i] = Byte(background_.r);
    pixels.rgba[i + 1] = Byte(background_.g);
    pixels.rgba[i + 2] = Byte(background_.b);
    pixels.rgba[i + 3] = Byte(background_.a);
  }
  // The UI is laid out for the screen; the target receives it scaled to its own size.
  DrawList list;
  UiSystem::Current().BuildDrawList(list);
  auto& ui = UiSystem::Current();
  // A 960 pixel wide target for a 1920 pixel wide screen gives 0.5. An unknown screen size leaves
  // the list unscaled.
  const float sx = ui.ScreenWidth() > 0 ? static_cast<float>(pixels.width) / ui.ScreenWidth() : 1;
  const float sy =
      ui.ScreenHeight() > 0 ? static_cast<float>(pixels.height) / ui.ScreenHeight() : 1;
  if (sx != 1 || sy != 1) {
    DrawList scaled;
    auto scale = [&](Rect r) { return Rect{r.x * sx, r.y * sy, r.width * sx, r.height * sy}; };
    // Iterates over copies, because the list exposes its commands as const. The checks inside pick
    // the members each command type has: a clip pop has no rectangle, and only text has a run,
    // whose font follows the vertical factor.
    for (auto command : list.Commands()) {
      std::visit(
          [&](auto& c) {
            if constexpr (requires { c.rect; }) c.rect = scale(c.rect);
            if constexpr (requires { c.run; }) c.run.fontSize *= sy;
          },
          command);
      scaled.Add(std::move(command));
    }
    list = std::move(scaled);
  }
  FramePainter::Current().Paint(list, pixels);
  // Tells holders of the pixels that the content changed, although the buffer is the same object.
  ++pixels.version;
}

void Camera::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const Camera&>(source);
  orthographic_ = other.orthographic_;
  orthographicSize_ = other.orthographicSize_;
  background_ = other.background_;
  // The pointer is shared, so the copy renders into the same target as its source.
  target_ = other.target_;
}

}  // namespace qm::ui
