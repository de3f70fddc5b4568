// The framework's per-frame drivers (the singleton pass with the dispatcher, the bus's posting
// list) allocate nothing in a frame with nothing to do, nor when they reuse their lists.

#include <gtest/gtest.h>

#include "launcher/framework/event_message.h"
#include "launcher/framework/event_sender.h"
#include "launcher/framework/relay.h"
#include "support/allocation_counter/allocation_counter.h"
#include "support/engine_fixture.h"

namespace Builtin::Tests::Idle {

using namespace Builtin::Common::Framework;

struct Tick : EventMessage<Tick> {};

long CountFrames(qm::testing::EngineRuntime& runtime, int frames) {
  qm::testing::AllocationCounter::Arm();
  runtime.Frames(frames);
  return qm::testing::AllocationCounter::Disarm();
}

TEST(FrameworkIdleFrame, DriversAllocateNothingWhenIdle) {
  qm::testing::EngineRuntime runtime;
  Relay::instance();
  EventSender::Initialize();
  int heard = 0;
  EventSender::AddListener<Tick>(Listener<Tick>([&](const std::shared_ptr<Tick>&) { ++heard; }));
  auto tick = Tick::instance();
  // Settle: the posting list, the pass's copy and the dispatcher's batches reach their size.
  tick->Post();
  Relay::QueueOnMainThread([] {});
  runtime.Frames(3);
  ASSERT_EQ(heard, 1);

  EXPECT_EQ(CountFrames(runtime, 100), 0);

  // Sending the shared instance walks the list without allocating either.
  qm::testing::AllocationCounter::Arm();
  for (int i = 0; i < 10; ++i)
    tick->Send();
  EXPECT_EQ(qm::testing::AllocationCounter::Disarm(), 0);
  EXPECT_EQ(heard, 11);
}

}  // namespace Builtin::Tests::Idle
