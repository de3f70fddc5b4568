#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/engine/engine.h"
#include "platform/engine/scheduler.h"
#include "support/engine_fixture.h"

namespace qm::engine {
namespace {

using namespace std::chrono_literals;
using Trace = std::vector<std::string>;

struct Owner : Component {};

Routine Steps(Trace* trace, std::string tag) {
  trace->push_back(tag + " 0");
  co_await NextFrame{};
  trace->push_back(tag + " 1");
  co_await NextFrame{};
  trace->push_back(tag + " 2");
}

Routine Timed(Trace* trace) {
  co_await WaitSeconds{1.0};
  trace->push_back("scaled");
  co_await WaitRealSeconds{1.0};
  trace->push_back("real");
}

Routine Inner(Trace* trace, bool fail) {
  trace->push_back("inner begins");
  co_await NextFrame{};
  if (fail) throw std::runtime_error("inner failed");
  trace->push_back("inner ends");
}

Routine Instant(Trace* trace) {
  trace->push_back("instant");
  co_return;
}

Routine Outer(Trace* trace, bool fail) {
  co_await Instant(trace);
  trace->push_back("after instant");
  try {
    co_await Inner(trace, fail);
  } catch (const std::runtime_error& error) {
    trace->push_back(std::string("caught ") + error.what());
  }
  trace->push_back("outer ends");
}

Routine AwaitWork(Trace* trace, Task<int> work) {
  const int value = co_await work;
  trace->push_back("work done: " + std::to_string(value));
}

struct RoutineTest : ::testing::Test {
  Trace trace;
  testing::EngineRuntime runtime;
  Engine& engine = runtime.Engine();
  Scheduler& scheduler = engine.GetScheduler();
  GameObject& object = GameObject::Create("Owner");
  Owner& owner = object.AddComponent<Owner>();
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitAndEachFrameResumesOnce) {
  auto handle = owner.StartRoutine(Steps(&trace, "a"));
  EXPECT_EQ(trace, (Trace{"a 0"}));
  EXPECT_TRUE(handle.IsRunning());
  runtime.Frame();
  EXPECT_EQ(trace, (Trace{"a 0", "a 1"}));
  runtime.Frames(2);
  EXPECT_EQ(trace, (Trace{"a 0", "a 1", "a 2"}));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, WaitsScaledAndRealSecondsOnTheSteppedClock) {
  engine.SetTimeScale(0.5);
  owner.StartRoutine(Timed(&trace));
  runtime.Frames(10, 100ms);  // 1 s real, 0.5 s scaled
  EXPECT_TRUE(trace.empty());
  runtime.Frames(10, 100ms);
  EXPECT_EQ(trace, (Trace{"scaled"}));
  runtime.Frames(9, 100ms);
  EXPECT_EQ(trace, (Trace{"scaled"}));
  runtime.Frame(100ms);
  EXPECT_EQ(trace, (Trace{"scaled", "real"}));
}

TEST_F(RoutineTest, NestedRoutinesRunInlineAndPassTheirExceptionsUp) {
  scheduler.Start(Outer(&trace, true));
  EXPECT_EQ(trace, (Trace{"instant", "after instant", "inner begins"}));
  runtime.Frame();
  EXPECT_EQ(trace, (Trace{"instant", "after instant", "inner begins", "caught inner failed",
                          "outer ends"}));
}

TEST_F(RoutineTest, StopsByHandleByNameAndWithTheObjectButNotWhenOnlyDisabled) {
  auto first = owner.StartRoutine(Steps(&trace, "a"), "blink");
  owner.StartRoutine(Steps(&trace, "b"), "shake");
  auto global = scheduler.Start(Steps(&trace, "g"));
  owner.StopRoutine("blink");
  EXPECT_FALSE(first.IsRunning());
  owner.SetEnabled(false);
  runtime.Frame();
  EXPECT_EQ(trace, (Trace{"a 0", "b 0", "g 0", "b 1", "g 1"}));
  object.SetActive(false);  // ends the owner's routines, not the global one
  runtime.Frame();
  EXPECT_EQ(trace.back(), "g 2");
  EXPECT_EQ(scheduler.RunningCount(), 0u);
  // An inactive owner starts nothing.
  EXPECT_FALSE(owner.StartRoutine(Steps(&trace, "c")).IsRunning());
  EXPECT_TRUE(runtime.Logged("is inactive"));
}

TEST_F(RoutineTest, ARoutineEndsWhenItsObjectIsDestroyedAndCanStopItself) {
  Handle<Owner> alive(owner);
  owner.StartRoutine(Steps(&trace, "a"));
  RoutineHandle self;
  auto stopper = [](RoutineHandle* self, Trace* trace) -> Routine {
    trace->push_back("before stop");
    co_await NextFrame{};
    self->Stop();
    co_await NextFrame{};
    trace->push_back("never");
  };
  self = scheduler.Start(stopper(&self, &trace));
  object.Destroy();
  runtime.Frames(3);
  EXPECT_FALSE(alive);
  EXPECT_EQ(trace, (Trace{"a 0", "before stop", "a 1"}));
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, ANestedRoutineMayStopItsParent) {
  RoutineHandle parent;
  auto child = [](RoutineHandle* parent, Trace* trace) -> Routine {
    co_await NextFrame{};
    parent->Stop();
    trace->push_back("child stopped its parent");
  };
  auto outer = [child](RoutineHandle* parent, Trace* trace) -> Routine {
    co_await child(parent, trace);
    trace->push_back("never");
  };
  parent = scheduler.Start(outer(&parent, &trace));
  runtime.Frames(2);
  EXPECT_EQ(trace, (Trace{"child stopped its parent"}));
  EXPECT_FALSE(parent.IsRunning());
}

TEST_F(RoutineTest, WaitsForATaskFinishedElsewhere) {
  TaskCompletionSource<int> source;
  scheduler.Start(AwaitWork(&trace, source.Task()));
  runtime.Frame();
  EXPECT_TRUE(trace.empty());
  source.SetResult(7);
  runtime.Frame();
  EXPECT_EQ(trace, (Trace{"work done: 7"}));
}

TEST_F(RoutineTest, AnExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine) {
  auto failing = [](Trace* trace) -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("routine broke");
  };
  scheduler.Start(failing(&trace));
  owner.StartRoutine(Steps(&trace, "a"));
  runtime.Frames(2);
  EXPECT_TRUE(runtime.Logged("routine broke"));
  EXPECT_EQ(trace, (Trace{"a 0", "a 1", "a 2"}));
}

TEST_F(RoutineTest, DelayedCallsFireOnInactiveObjectsAndDieWithTheirComponent) {
  int fired = 0;
  owner.Invoke("mark", 2.0, [&] { ++fired; });
  EXPECT_TRUE(owner.IsInvoking("mark"));
  object.SetActive(false);
  runtime.Frames(119);  // 1.98 s
  EXPECT_EQ(fired, 0);
  runtime.Frames(2);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(owner.IsInvoking("mark"));

  owner.Invoke("again", 1.0, [&] { ++fired; });
  owner.CancelInvoke("again");
  auto next = scheduler.CallNextFrame([&] { fired += 10; }, &owner);
  EXPECT_TRUE(next.IsScheduled());
  owner.Destroy();
  runtime.Frame();  // destroyed at this frame's end, after the next-frame call ran
  EXPECT_EQ(fired, 11);
  EXPECT_FALSE(next.IsScheduled());
  auto orphan = scheduler.Invoke([&] { fired += 100; }, 0.5, &object.GetTransform());
  object.Destroy();
  runtime.Frames(60);
  EXPECT_EQ(fired, 11);
  EXPECT_FALSE(orphan.IsScheduled());
}

}  // namespace
}  // namespace qm::engine
