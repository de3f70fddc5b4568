// A frame in which nothing on screen changes allocates nothing, with a whole window of widgets
// up (canvases and scroll views have per-frame hooks). Allocations are counted by the
// counting operator new linked into this executable only.

#include <gtest/gtest.h>

#include "platform/engine/templates.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "support/allocation_counter/allocation_counter.h"
#include "support/engine_fixture.h"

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
  testing::AllocationCounter::Arm();
  runtime.Frames(30);
  EXPECT_EQ(testing::AllocationCounter::Disarm(), 0);
  EXPECT_EQ(UiSystem::Current().Revision(), revision);  // nothing to repaint
}

}  // namespace
}  // namespace qm::ui
