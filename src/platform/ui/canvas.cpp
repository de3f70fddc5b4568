/*
 * Keeps canvases fitted to the screen and holds the settings that scale, sort and fade what they
 * draw. A canvas registers with the UI system while enabled and asks it to update the layout in
 * each late update. Fit sizes a root canvas, taking the factor from an enabled CanvasScaler on the
 * same object. Setters store their value and mark the UI as changed, and GroupStateOf combines the
 * groups above an object when asked.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/ui_system.h"

namespace qm::ui {

void Canvas::SetSortingOrder(int order) {
  sortingOrder_ = order;
  MarkUiChanged();
}

void Canvas::SetOverrideSorting(bool value) {
  overrideSorting_ = value;
  MarkUiChanged();
}

bool Canvas::IsRootCanvas() const {
  if (overrideSorting_) return true;
  const auto* parent = Owner().Parent();
  // The search begins at the parent, so the canvas does not find itself.
  return !parent || !parent->GetComponentInParent<Canvas>();
}

void Canvas::SetScaleFactor(float factor) {
  scaleFactor_ = factor;
  MarkUiChanged();
}

bool Canvas::IsRebuilding() {
  return UiSystem::Current().InLayout();
}

void Canvas::ForceUpdateCanvases() {
  UiSystem::Current().UpdateLayout();
}

// Sizes the rectangle in canvas units and scales it back up to screen pixels. With a 1920x1080
// screen and a factor of 1.5 the size is 1280x720, the centre lies at (960, 540) and the scale is
// 1.5. Does nothing without a rectangle or for a nested canvas.
void Canvas::Fit(float screenWidth, float screenHeight) {
  auto* rect = RectOf(Owner());
  if (!rect || !IsRootCanvas()) return;
  // Under plain objects (a keeper kept across scene loads, say) it covers the screen all the same;
  // under a UI rectangle it keeps the placement it was given.
  if (const auto* parent = Owner().Parent(); parent && RectOf(*parent)) return;
  // An enabled scaler overwrites the stored factor on every fit, so a value from SetScaleFactor
  // lasts only without one.
  if (auto* scaler = Owner().GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) {
    scaleFactor_ = scaler->FactorFor(screenWidth, screenHeight);
  }
  // A zero or negative factor counts as 1, which keeps the divisions below valid.
  const float factor = scaleFactor_ > 0 ? scaleFactor_ : 1;
  // The canvas's world space is the screen's pixels, y up, origin at the bottom left.
  rect->SetAnchorMin({0, 0});
  // Both anchors sit on one point, so the size delta is the full size and not an addition to the
  // parent's.
  rect->SetAnchorMax({0, 0});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta({screenWidth / factor, screenHeight / factor});
  rect->SetAnchoredPosition({screenWidth / 2, screenHeight / 2});
  if (rect->LocalScale() != Vector3{factor, factor, factor})
    rect->SetLocalScale({factor, factor, factor});
  if (rect->LocalRotation() != engine::Quaternion::Identity()) {
    rect->SetLocalRotation(engine::Quaternion::Identity());
  }
}

void Canvas::OnCreated() {
  // Fit gives up without a rectangle, so a canvas makes sure its object has one.
  if (!RectOf(Owner())) Owner().AddComponent<RectTransform>();
}

void Canvas::OnEnabled() {
  UiSystem::Current().Register(*this);
}

void Canvas::OnDisabled() {
  // Disabling can happen when no UI system exists; there is then nothing to unregister from.
  if (auto* ui = UiSystem::TryCurrent()) ui->Unregister(*this);
}

void Canvas::OnLateUpdate() {
  // Layout resolves before routines and end-of-frame waits read sizes.
  UiSystem::Current().UpdateLayout();
}

void Canvas::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const Canvas&>(source);
  sortingOrder_ = other.sortingOrder_;
  overrideSorting_ = other.overrideSorting_;
  scaleFactor_ = other.scaleFactor_;
}

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  mode_ = mode;
  MarkUiChanged();
}

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
  referenceResolution_ = resolution;
  MarkUiChanged();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  // fmax and fmin return the other operand for NaN, so NaN becomes 0 here, as it does in
  // CanvasGroup::SetAlpha.
  match_ = std::fmin(std::fmax(match, 0.0f), 1.0f);
  MarkUiChanged();
}

void CanvasScaler::SetScaleFactor(float factor) {
  scaleFactor_ = factor;
  MarkUiChanged();
}

float CanvasScaler::FactorFor(float screenWidth, float screenHeight) const {
  // Constant pixel size uses the fixed factor. So do non-positive sizes, for which the logarithms
  // below have no usable value.
  if (mode_ == ScaleMode::ConstantPixelSize || referenceResolution_.x <= 0 ||
      referenceResolution_.y <= 0 || screenWidth <= 0 || screenHeight <= 0) {
    return scaleFactor_;
  }
  // Blending logarithms makes doubling and halving cancel out. For 2560x720 against 1280x720 the
  // logs are 1 and 0, so a match of 0.5 gives 2^0.5, about 1.41, where a plain average would give
  // 1.5.
  const float logWidth = std::log2(screenWidth / referenceResolution_.x);
  const float logHeight = std::log2(screenHeight / referenceResolution_.y);
  return std::pow(2.0f, logWidth + (logHeight - logWidth) * match_);
}

void CanvasScaler::OnEnabled() {
  MarkUiChanged();
}

void CanvasScaler::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const CanvasScaler&>(source);
  mode_ = other.mode_;
  referenceResolution_ = other.referenceResolution_;
  match_ = other.match_;
  scaleFactor_ = other.scaleFactor_;
}

void CanvasGroup::SetAlpha(float alpha) {
  alpha_ = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
  MarkUiChanged();
}

void CanvasGroup::SetInteractable(bool value) {
  interactable_ = value;
  MarkUiChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
  blocksRaycasts_ = value;
  MarkUiChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
  ignoreParentGroups_ = value;
  MarkUiChanged();
}

void CanvasGroup::OnEnabled() {
  MarkUiChanged();
}
void CanvasGroup::OnDisabled() {
  MarkUiChanged();
}

void CanvasGroup::CopyFrom(const engine::Component& source, const engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const CanvasGroup&>(source);
  alpha_ = other.alpha_;
  interactable_ = other.interactable_;
  blocksRaycasts_ = other.blocksRaycasts_;
  ignoreParentGroups_ = other.ignoreParentGroups_;
}

GroupState GroupStateOf(const engine::GameObject& object) {
  GroupState state;
  // Walks from the object to the root. Alphas multiply, so 0.5 inside 0.8 gives 0.4, while a
  // single false flag on the way decides for the whole subtree.
  for (const engine::GameObject* at = &object; at; at = at->Parent()) {
    const auto* group = at->GetComponent<CanvasGroup>();
    // Skipped groups have no say at all, so a disabled one that ignores its parents does not end
    // the walk.
    if (!group || !group->IsActiveAndEnabled()) continue;
    state.alpha *= group->Alpha();
    state.interactable = state.interactable && group->Interactable();
    state.blocksRaycasts = state.blocksRaycasts && group->BlocksRaycasts();
    // Tested last: the group's own values still count, only those above it are left out.
    if (group->IgnoreParentGroups()) break;
  }
  return state;
}

}  // namespace qm::ui
