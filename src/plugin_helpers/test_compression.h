#pragma once

// An empty component that scenes may carry; it does nothing. Main thread, as every component.

#include "platform/engine/component.h"

class TestCompression : public qm::engine::Component {
 public:
  void OnStart() override {}
  void OnUpdate() override {}
};
