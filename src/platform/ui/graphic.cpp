/*
 * Holds the look of drawable components and turns it into draw commands. The setters here and the
 * enable and disable hooks only store state and report a change through `MarkUiChanged`; `Draw`
 * later reads that state and adds commands in screen pixels. `CopyFrom` calls its base first, and
 * each level copies its own fields.
 */
#include "platform/ui/graphic.h"

#include "platform/engine/game_object.h"
#include "platform/ui/texture.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {

RectTransform& Graphic::Rect() const {
  if (auto* rect = RectOf(Owner())) return *rect;
  throw InvalidOperationError("The graphic on \"" + Owner().Path() + "\" has no RectTransform");
}

void Graphic::SetColor(Color color) {
  // An unchanged colour asks for no redraw.
  if (color == color_) return;
  color_ = color;
  SetVerticesDirty();
}

void Graphic::SetTint(Color tint) {
  if (tint == tint_) return;
  tint_ = tint;
  SetVerticesDirty();
}

// The setters come through this virtual method, so a subclass that overrides it also hears of
// colour and tint changes.
void Graphic::SetVerticesDirty() {
  MarkUiChanged();
}

bool Graphic::HitTest(Point screen) const {
  return Rect().ContainsScreenPoint(screen);
}

void Graphic::OnCreated() {
  // A graphic needs a rectangle to draw in.
  if (!RectOf(Owner())) Owner().AddComponent<RectTransform>();
}

void Graphic::OnEnabled() {
  MarkUiChanged();
}
void Graphic::OnDisabled() {
  MarkUiChanged();
}

void Graphic::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const Graphic&>(source);
  // `tint_` is not copied: it reflects the state of the source's widget, and the clone keeps its
  // own.
  color_ = other.color_;
  raycastTarget_ = other.raycastTarget_;
}

void Image::SetSprite(SpritePtr sprite) {
  sprite_ = std::move(sprite);
  SetVerticesDirty();
}

void Image::SetType(Type type) {
  type_ = type;
  SetVerticesDirty();
}

void Image::SetPreserveAspect(bool value) {
  preserveAspect_ = value;
  SetVerticesDirty();
}

void Image::SetRadius(float radius) {
  radius_ = radius;
  SetVerticesDirty();
}

void Image::SetBorder(float width, Color color) {
  borderWidth_ = width;
  borderColor_ = color;
  SetVerticesDirty();
}

void Image::SetPixelsPerUnit(float value) {
  // `Draw` divides by this value, so zero and negatives become 1.
  pixelsPerUnit_ = value > 0 ? value : 1;
  SetVerticesDirty();
}

void Image::Draw(DrawContext& context) {
  // `ui::` is needed because the member `Rect()` hides the type's name.
  const ui::Rect rect = Rect().ScreenRect();
  Color tint = EffectiveColor();
  tint.a *= context.alpha;
  if (sprite_) {
    ImageCommand command;
    command.rect = rect;
    command.sprite = sprite_->path;
    if (type_ == Type::Sliced) {
      command.slice = sprite_->border;
      // A larger `pixelsPerUnit_` gives thinner borders: at scale 2, a value of 4 gives 0.5.
      command.sliceScale = context.scale / pixelsPerUnit_;
    }
    command.tint = tint;
    command.radius = radius_ * context.scale;
    command.preserveAspect = preserveAspect_;
    context.list.Add(std::move(command));
    // With a sprite, the stroke set by `SetBorder` is not drawn.
    return;
  }
  FillCommand fill;
  fill.rect = rect;
  fill.radius = radius_ * context.scale;
  fill.color = tint;
  fill.borderWidth = borderWidth_ * context.scale;
  fill.borderColor = borderColor_;
  // The border takes the group alpha but not the widget's tint.
  fill.borderColor.a *= context.alpha;
  context.list.Add(fill);
}

void Image::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Graphic::CopyFrom(source, map);
  const auto& other = static_cast<const Image&>(source);
  sprite_ = other.sprite_;
  type_ = other.type_;
  preserveAspect_ = other.preserveAspect_;
  radius_ = other.radius_;
  borderWidth_ = other.borderWidth_;
  borderColor_ = other.borderColor_;
  pixelsPerUnit_ = other.pixelsPerUnit_;
}

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
  texture_ = std::move(texture);
  SetVerticesDirty();
}

void RawImage::Draw(DrawContext& context) {
  ImageCommand command;
  command.rect = Rect().ScreenRect();
  command.tint = EffectiveColor();
  command.tint.a *= context.alpha;
  // Without a texture the command still goes out, carrying only rectangle and tint.
  if (texture_) {
    command.pixels = texture_->TopDownPixels();
    command.pixelsVersion = texture_->Version();
  }
  context.list.Add(std::move(command));
}

void RawImage::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Graphic::CopyFrom(source, map);
  // The clone shares the source's texture, so new pixels in it show in both.
  texture_ = static_cast<const RawImage&>(source).texture_;
}

void RectMask::SetRadius(float radius) {
  radius_ = radius;
  MarkUiChanged();
}

// A mask draws nothing itself, but switching it changes how its subtree is clipped.
void RectMask::OnEnabled() {
  MarkUiChanged();
}
void RectMask::OnDisabled() {
  MarkUiChanged();
}

void RectMask::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  radius_ = static_cast<const RectMask&>(source).radius_;
}

}  // namespace qm::ui
