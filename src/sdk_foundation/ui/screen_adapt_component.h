#pragma once

// Scales its object by the screen's orientation: `scaleOfLandScape` in either landscape
// orientation, `scaleOfPortrait` in either portrait one. It reports each orientation change to
// `onOrientationChange`. Main thread only.

#include <functional>

#include "platform/engine/component.h"
#include "platform/engine/device_port.h"
#include "platform/engine/vectors.h"

namespace ZaraDuz {

class ScreenAdaptComponent : public qm::engine::Component {
 public:
  qm::engine::Vector3 scaleOfLandScape = qm::engine::Vector3::One();
  qm::engine::Vector3 scaleOfPortrait = qm::engine::Vector3::One();
  qm::engine::Vector3 currentLocalScale = qm::engine::Vector3::One();
  std::function<void(qm::engine::ScreenOrientation)> onOrientationChange;

  qm::engine::ScreenOrientation ScreenOrientation() const { return mCurrentScreenOrientation; }

  void OnCreated() override;
  void OnStart() override;
  void OnUpdate() override;
  void CopyFrom(const qm::engine::Component& source, const qm::engine::CloneMap& map) override;

 private:
  void ApplyScale();

  qm::engine::ScreenOrientation mCurrentScreenOrientation =
      qm::engine::ScreenOrientation::LandscapeLeft;
};

}  // namespace ZaraDuz
