#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scheduler.h"
#include "support/engine_fixture.h"

namespace qm::engine {
namespace {

using Trace = std::vector<std::string>;

// Records every hook it hears into a shared trace.
struct Recorder : Component {
  Recorder() = default;
  Recorder(Trace* trace, std::string tag) : trace(trace), tag(std::move(tag)) {}
  Trace* trace = nullptr;
  std::string tag = "r";
  void Note(const std::string& what) {
    if (trace) trace->push_back(tag + "." + what);
  }
  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnDisabled() override { Note("disabled"); }
  void OnStart() override { Note("start"); }
  void OnFixedStep() override { Note("fixed"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnEndOfFrame() override { Note("end"); }
  void OnFocus(bool focused) override { Note(focused ? "focus" : "blur"); }
  void OnQuit() override { Note("quit"); }
  void OnDestroyed() override { Note("destroyed"); }
};

struct EngineTest : ::testing::Test {
  Trace trace;  // outlives the runtime, whose end runs the quit and destroy hooks
  testing::EngineRuntime runtime;
  Engine& engine = runtime.Engine();

  Recorder& Add(GameObject& object, std::string tag) {
    return object.AddComponent<Recorder>(&trace, std::move(tag));
  }
};

Routine TraceRoutine(Trace* trace) {
  trace->push_back("routine.begin");
  co_await NextFrame{};
  trace->push_back("routine.frame");
  co_await EndOfFrame{};
  trace->push_back("routine.end");
}

TEST_F(EngineTest, RunsTheHooksOfAFrameInTheDocumentedOrder) {
  auto& object = GameObject::Create("Player");
  // Created and enabled run inside AddComponent, before it returns.
  auto& recorder = Add(object, "r");
  EXPECT_EQ(trace, (Trace{"r.created", "r.enabled"}));
  trace.clear();

  engine.SetFixedStep(1.0 / 60);
  engine.GetScheduler().Start(TraceRoutine(&trace), &recorder);
  engine.GetScheduler().CallNextFrame([this] { trace.push_back("call"); });
  runtime.Frame();
  EXPECT_EQ(trace, (Trace{"routine.begin", "r.start", "r.fixed", "r.update", "r.late",
                          "routine.frame", "call", "r.end", "routine.end"}));
  trace.clear();
  runtime.Frame();
  EXPECT_EQ(trace, (Trace{"r.fixed", "r.update", "r.late", "r.end"}));
}
}  // namespace
}  // namespace qm::engine
