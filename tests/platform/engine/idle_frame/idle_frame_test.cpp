// An idle frame allocates nothing and does not pay for objects without per-frame hooks. The
// global operator new is replaced in this executable only, and counts while armed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/engine.h"
#include "platform/engine/shader_globals.h"
#include "support/engine_fixture.h"

namespace {
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (armed.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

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
  allocations = 0;
  armed = true;
  runtime.Frames(frames);
  armed = false;
  return allocations.load();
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
