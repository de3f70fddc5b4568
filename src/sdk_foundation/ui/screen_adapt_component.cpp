/*
 * Gives its object one of two scales depending on the screen orientation. The orientation is
 * recorded on creation, applied on start and then polled each update, where a change is stored,
 * reported to the callback and applied.
 */
#include "sdk_foundation/ui/screen_adapt_component.h"

#include "platform/engine/game_object.h"

namespace ZaraDuz {

using qm::engine::ScreenOrientation;

namespace {

bool IsLandscapeOrientation(ScreenOrientation orientation) {
  // Any value other than the two landscape ones gets the portrait scale.
  return orientation == ScreenOrientation::LandscapeLeft ||
         orientation == ScreenOrientation::LandscapeRight;
}

}  // namespace

void ScreenAdaptComponent::OnCreated() {
  mCurrentScreenOrientation = qm::engine::DevicePort::Current().Orientation();
}

void ScreenAdaptComponent::OnStart() {
  ApplyScale();
}

void ScreenAdaptComponent::OnUpdate() {
  const auto orientation = qm::engine::DevicePort::Current().Orientation();
  if (orientation == mCurrentScreenOrientation) return;
  mCurrentScreenOrientation = orientation;
  // Runs before the rescale, so scales changed by the callback already count for this turn. Going
  // from one landscape side to the other is reported too, though the scale is chosen from the same
  // field.
  if (onOrientationChange) onOrientationChange(orientation);
  ApplyScale();
}

void ScreenAdaptComponent::ApplyScale() {
  // Both landscape orientations share one scale, and so do both portrait ones.
  currentLocalScale =
      IsLandscapeOrientation(mCurrentScreenOrientation) ? scaleOfLandScape : scaleOfPortrait;
  GetTransform().SetLocalScale(currentLocalScale);
}

void ScreenAdaptComponent::CopyFrom(const qm::engine::Component& source,
                                    const qm::engine::CloneMap& map) {
  Component::CopyFrom(source, map);
  const auto& other = static_cast<const ScreenAdaptComponent&>(source);
  scaleOfLandScape = other.scaleOfLandScape;
  scaleOfPortrait = other.scaleOfPortrait;
}

}  // namespace ZaraDuz
