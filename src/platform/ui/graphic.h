#pragma once

// Graphics: the components that draw. `Graphic` is their base: a colour, whether it takes
// pointer hits, and the command it adds to the draw list. `Image` draws a sprite (stretched or
// nine-sliced) or, without one, a panel of its colour with the theme's corner radius; `RawImage`
// draws a texture's pixels; `RectMask` clips its subtree to its rectangle. Main thread only.

#include <memory>

#include "platform/engine/component.h"
#include "platform/ui/color.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"

namespace qm::ui {

class Texture;

// What a graphic needs while it adds itself to the draw list.
struct DrawContext {
  DrawList& list;
  float alpha = 1;  // of the enclosing canvas groups
  float scale = 1;  // screen pixels per canvas unit
};

class Graphic : public engine::Component {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  // A multiplier over the colour that widgets set for their states (pressed, disabled).
  Color Tint() const { return tint_; }
  void SetTint(Color tint);
  Color EffectiveColor() const { return color_.Multiplied(tint_); }
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool value) { raycastTarget_ = value; }
  RectTransform& Rect() const;

  // Marks the graphic for redrawing; text widgets rebuild their mesh.
  virtual void SetVerticesDirty();
  virtual void SetAllDirty() { SetVerticesDirty(); }
  // Adds this graphic's commands.
  virtual void Draw(DrawContext& context) = 0;
  // True when a pointer at `screen` hits it (inside its rectangle by default).
  virtual bool HitTest(Point screen) const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 protected:
  Color color_;
  Color tint_;
  bool raycastTarget_ = true;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced };

  const SpritePtr& GetSprite() const { return sprite_; }
  void SetSprite(SpritePtr sprite);
  Type ImageType() const { return type_; }
  void SetType(Type type);
  bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool value);
  // Corner radius of a panel without a sprite, in canvas units.
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  // A stroke inside the panel's edge.
  float BorderWidth() const { return borderWidth_; }
  Color BorderColor() const { return borderColor_; }
  void SetBorder(float width, Color color);
  // Scales the nine-slice borders (canvas units per sprite pixel).
  float PixelsPerUnit() const { return pixelsPerUnit_; }
  void SetPixelsPerUnit(float value);

  void Draw(DrawContext& context) override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  SpritePtr sprite_;
  Type type_ = Type::Simple;
  bool preserveAspect_ = false;
  float radius_ = 0;
  float borderWidth_ = 0;
  Color borderColor_;
  float pixelsPerUnit_ = 1;
};

class RawImage : public Graphic {
 public:
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> texture);

  void Draw(DrawContext& context) override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  std::shared_ptr<Texture> texture_;
};

// Clips the object's subtree to its rectangle (with rounded corners when `radius` is set).
class RectMask : public engine::Component {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  void OnEnabled() override;
  void OnDisabled() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  float radius_ = 0;
};

}  // namespace qm::ui
