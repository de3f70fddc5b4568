#pragma once

// Canvases: the roots of what the UI draws. A root canvas covers the screen; its rectangle is the
// screen's size divided by its scale factor, which its `CanvasScaler` derives from a reference
// resolution. Canvases draw in order of `sortingOrder` (then of enabling); a nested canvas draws
// with its parent unless it overrides the sorting. A `CanvasGroup` fades its subtree and can make
// it ignore input: alpha, interactable and blocks-raycasts are inherited. Main thread only.

#include "platform/engine/component.h"
#include "platform/ui/rect_transform.h"

namespace qm::ui {

class Canvas : public engine::Component {
 public:
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  bool OverrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool value);
  // True for canvases that draw on their own: roots and those that override the sorting.
  bool IsRootCanvas() const;
  float ScaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);
  // True while the layout pass runs.
  static bool IsRebuilding();
  // Resolves every pending layout change now.
  static void ForceUpdateCanvases();

  // Places the canvas's rectangle over the screen (root canvases only).
  void Fit(float screenWidth, float screenHeight);

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateUpdate() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  float scaleFactor_ = 1;
};

class CanvasScaler : public engine::Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode UiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode mode);
  Vector2 ReferenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 resolution);
  // 0 matches the width, 1 the height, between blends them (logarithmically).
  float MatchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float match);
  float ScaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);

  // The scale factor for a screen of that size.
  float FactorFor(float screenWidth, float screenHeight) const;

  void OnEnabled() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution_{1280, 720};
  float match_ = 0.5f;
  float scaleFactor_ = 1;
};

class CanvasGroup : public engine::Component {
 public:
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha);
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool value);
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool value);
  bool IgnoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool value);

  void OnEnabled() override;
  void OnDisabled() override;
  void CopyFrom(const engine::Component& source, const engine::CloneMap& map) override;

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

// The effect of every enabled canvas group on `object` and above it.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const engine::GameObject& object);

}  // namespace qm::ui
