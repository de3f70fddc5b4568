#pragma once

// The eight adapter kinds: each names the component it changes and the values it switches by
// orientation. Attach them in templates or scenes; they register with the manager when created.
// Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/transform.h"
#include "platform/ui/animator.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_event.h"
#include "sdk_foundation/ui/adapt_base.h"

namespace Quillmarsh::ScreenAdapt {

using qm::engine::Vector2;
using qm::engine::Vector3;

// A template-bound event with one text argument. Copies keep the template's bound calls; code
// listeners stay with the object copied from.
class NuvraEventString : public qm::ui::UiEvent<std::string> {
 public:
  NuvraEventString() = default;
  NuvraEventString(const NuvraEventString& other) { SetBoundCalls(other.BoundCalls()); }
  NuvraEventString& operator=(const NuvraEventString& other) {
    SetBoundCalls(other.BoundCalls());
    return *this;
  }
};

struct AnimatorAdaptConfig {
  // "type|name|value": int, float, bool or trigger (a trigger needs no value).
  std::vector<std::string> animParams;
  std::string animName;
};
class AnimatorAdapt : public AdaptBase<AnimatorAdaptConfig, qm::ui::Animator> {
 public:
  void ApplyConfig(const AnimatorAdaptConfig& config) override;
};

struct CallbackAdaptConfig {
  std::string param;
  NuvraEventString changeCallback;
};
class CallbackAdapt : public AdaptBase<CallbackAdaptConfig, qm::engine::Component> {
 public:
  void ApplyConfig(const CallbackAdaptConfig& config) override;
};

struct CameraAdaptConfig {
  float orthographicSize = 5;
};
class CameraAdapt : public AdaptBase<CameraAdaptConfig, qm::ui::Camera> {
 public:
  void ApplyConfig(const CameraAdaptConfig& config) override;
  void CopyProperty(CameraAdaptConfig& config) override;
};

struct CanvasAdaptConfig {
  Vector2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
};
class CanvasAdapt : public AdaptBase<CanvasAdaptConfig, qm::ui::CanvasScaler> {
 public:
  void ApplyConfig(const CanvasAdaptConfig& config) override;
  void CopyProperty(CanvasAdaptConfig& config) override;
};

struct GridLayoutGroupAdaptConfig {
  qm::ui::Padding padding;
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  qm::ui::GridLayoutGroup::Corner startCorner = qm::ui::GridLayoutGroup::Corner::UpperLeft;
  qm::ui::GridLayoutGroup::StartAxis startAxis = qm::ui::GridLayoutGroup::StartAxis::Horizontal;
  qm::ui::TextAnchor childAlignment = qm::ui::TextAnchor::UpperLeft;
  qm::ui::GridLayoutGroup::Constraint constraint = qm::ui::GridLayoutGroup::Constraint::Flexible;
  std::int32_t constraintCount = 2;
};
class GridLayoutGroupAdapt : public AdaptBase<GridLayoutGroupAdaptConfig, qm::ui::GridLayoutGroup> {
 public:
  void ApplyConfig(const GridLayoutGroupAdaptConfig& config) override;
  void CopyProperty(GridLayoutGroupAdaptConfig& config) override;
};

struct RectTransformAdaptConfig {
  bool useIsActive = false;
  bool isActive = true;
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  // Copied for reference only: the rectangle's placement comes from the anchored position.
  Vector3 localPosition;
  Vector3 anchoredPosition;
  Vector3 localEulerAngles;
  Vector3 localScale = Vector3::One();
  Vector2 pivot{0.5f, 0.5f};
};
class RectTransformAdapt : public AdaptBase<RectTransformAdaptConfig, qm::ui::RectTransform> {
 public:
  void ApplyConfig(const RectTransformAdaptConfig& config) override;
  void CopyProperty(RectTransformAdaptConfig& config) override;
};

struct ScrollRectConfig {
  bool vertical = true;
  bool horizontal = true;
};
class ScrollRectAdapt : public AdaptBase<ScrollRectConfig, qm::ui::ScrollRect> {
 public:
  void ApplyConfig(const ScrollRectConfig& config) override;
  void CopyProperty(ScrollRectConfig& config) override;
};

struct TransformAdaptConfig {
  // Applied again after every frame's updates, over any other change to the transform.
  bool updateApply = false;
  bool isActive = true;
  Vector3 localPosition;
  Vector3 localEulerAngles;
  Vector3 localScale = Vector3::One();
};
class TransformAdapt : public AdaptBase<TransformAdaptConfig, qm::engine::Transform> {
 public:
  void ApplyConfig(const TransformAdaptConfig& config) override;
  void CopyProperty(TransformAdaptConfig& config) override;
  void OnLateUpdate() override;
};

}  // namespace Quillmarsh::ScreenAdapt
