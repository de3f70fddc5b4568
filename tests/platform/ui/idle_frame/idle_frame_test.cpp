// A frame in which nothing on screen changes allocates nothing, with a whole window of widgets
// up (canvases and scroll views have per-frame hooks). The global operator new is replaced in
// this executable only, and counts while armed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/templates.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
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

namespace qm::ui {
namespace {

TEST(UiIdleFrameTest, AnUnchangedWindowCostsNoAllocation) {
  testing::EngineRuntime runtime;
  InstallUi(testing::SourceFolder() / "resources");
  runtime.Engine().RegisterScene("ui", [](engine::Scene&) {});
  runtime.Engine().Start("ui");
  engine::Templates::Current().Instantiate("ui/fixture");
  runtime.Frames(60);  // layout settles, the scroll views come to rest
  const auto revision = UiSystem::Current().Revision();
  allocations = 0;
  armed = true;
  runtime.Frames(30);
  armed = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(UiSystem::Current().Revision(), revision);  // nothing to repaint
}

}  // namespace
}  // namespace qm::ui
