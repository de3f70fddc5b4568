#pragma once

// Pushes the scene's foam height into the global shader value "_FoamHight" every frame.
// Main thread.

#include <cstdint>

#include "platform/engine/component.h"

class FloatingMgr : public qm::engine::Component {
 public:
  // Set on the scene object, where scenes name it "_FoamHight"; they use 1 to 10.
  std::int32_t FoamHight_ = 0;

  void OnUpdate() override;
};
