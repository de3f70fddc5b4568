// An idle frame allocates nothing and does not pay for objects without per-frame hooks. Allocations
// are counted by the counting operator new linked into this executable only.

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/shader_globals.h"
#include "support/allocation_counter/allocation_counter.h"
#include "support/engine_fixture.h"

namespace qm::engine {
namespace {

// Per-frame work that itself allocates nothing, as the shader value setter does.
struct Spinner : Component {
  int updates = 0;
  void OnUpdate() override {
    ++updates;
    ShaderGlobals::Current().SetFloat("_FoamHight", static_cast<float>(updates));
  }
  void OnLateUpdate() override {}
  void OnFixedStep() override {}
};

struct Passive : Component {
  void OnCreated() override {}
};

long CountFrames(testing::EngineRuntime& runtime, int frames) {
  testing::AllocationCounter::Arm();
  runtime.Frames(frames);
  return testing::AllocationCounter::Disarm();
}

TEST(IdleFrame, AllocatesNothingWithHookedAndPassiveObjects) {
  testing::EngineRuntime runtime;
  auto& engine = runtime.Engine();
  auto& root = GameObject::Create("Root");
  for (int i = 0; i < 200; ++i) {
    auto& child = GameObject::Create("Passive " + std::to_string(i), &root);
    child.AddComponent<Passive>();
  }
  auto& spinner = GameObject::Create("Spinner").AddComponent<Spinner>();
  runtime.Frames(3);  // starts, first shader value, lists settled

  EXPECT_EQ(CountFrames(runtime, 100), 0);
  EXPECT_EQ(spinner.updates, 103);
  EXPECT_FLOAT_EQ(ShaderGlobals::Current().GetFloat("_FoamHight"), 103.0f);
  EXPECT_EQ(engine.FrameNumber(), 103);
}

}  // namespace
}  // namespace qm::engine
