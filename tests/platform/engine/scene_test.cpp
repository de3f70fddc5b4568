#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace qm::engine {
namespace {

using Trace = std::vector<std::string>;

struct Noter : Component {
  Noter() = default;
  explicit Noter(Trace* trace) : trace(trace) {}
  Trace* trace = nullptr;
  void OnCreated() override { trace->push_back(Owner().Name() + " created"); }
  void OnFocus(bool focused) override { trace->push_back(focused ? "focus" : "blur"); }
  void OnPause(bool paused) override { trace->push_back(paused ? "pause" : "resume"); }
  void OnQuit() override { trace->push_back(Owner().Name() + " quit"); }
  void OnDestroyed() override { trace->push_back(Owner().Name() + " destroyed"); }
};

struct SceneTest : ::testing::Test {
  Trace trace;
  testing::EngineRuntime runtime;
  Engine& engine = runtime.Engine();

  void SetUp() override {
    engine.RegisterScene("Launch", [this](Scene& scene) {
      trace.push_back("build " + scene.Name());
      GameObject::Create("LaunchUI").AddComponent<Noter>(&trace);
    });
    engine.RegisterScene("Main", [this](Scene& scene) {
      trace.push_back("build " + scene.Name());
      GameObject::Create("World").AddComponent<Noter>(&trace);
    });
  }
};

TEST_F(SceneTest, BootRunsTheHooksAroundTheFirstSceneInOrder) {
  engine.OnAfterFirstScene([this] { trace.push_back("after first scene"); });
  engine.OnBeforeFirstScene([this] {
    trace.push_back("before first scene");
    GameObject::Create("AgentHub").KeepAcrossLoads();
    GameObject::Create("EarlyBird");
  });
  engine.OnBeforeSplash([this] { trace.push_back("before splash"); });
  engine.Start("Launch");
  EXPECT_EQ(trace, (Trace{"before splash", "before first scene", "build Launch", "LaunchUI created",
                          "after first scene"}));
  EXPECT_EQ(engine.ActiveScene().Name(), "Launch");
  runtime.Frame();
  // Made before the first scene: part of it, not destroyed by its load.
  ASSERT_NE(engine.Find("EarlyBird"), nullptr);
  EXPECT_EQ(engine.Find("EarlyBird")->GetScene().Name(), "Launch");
  EXPECT_EQ(engine.Find("AgentHub")->GetScene().Name(), engine.KeptScene().Name());
  EXPECT_THROW(engine.Start("Launch"), InvalidOperationError);
}

TEST_F(SceneTest, ReplacingASceneDestroysItsObjectsButKeepsSurvivors) {
  engine.Start("Launch");
  auto& hub = GameObject::Create("AgentHub");
  auto& agent = GameObject::Create("PayAgent_0", &hub);
  agent.AddComponent<Noter>(&trace);
  agent.KeepAcrossLoads();  // keeps its whole tree
  Handle<GameObject> launchUi(engine.Find("LaunchUI"));
  trace.clear();

  engine.LoadScene("Main");
  EXPECT_EQ(engine.Find("LaunchUI"), nullptr);  // doomed at once
  EXPECT_TRUE(launchUi);                        // gone at the frame's end
  runtime.Frame();
  EXPECT_FALSE(launchUi);
  EXPECT_EQ(trace, (Trace{"build Main", "World created", "LaunchUI destroyed"}));
  EXPECT_EQ(engine.Find("AgentHub/PayAgent_0"), &agent);
  EXPECT_EQ(&hub.GetScene(), &engine.KeptScene());
  EXPECT_EQ(engine.Find("World")->GetScene().Name(), "Main");

  engine.LoadScene("Launch", Engine::LoadMode::Add);
  EXPECT_EQ(engine.LoadedScenes().size(), 3u);
  engine.UnloadScene("Main");
  runtime.Frame();
  EXPECT_EQ(engine.Find("World"), nullptr);
  EXPECT_NE(engine.Find("LaunchUI"), nullptr);
  EXPECT_THROW(engine.LoadScene("Nowhere"), ArgumentError);
  EXPECT_THROW(engine.UnloadScene("Main"), ArgumentError);
}

TEST_F(SceneTest, FocusPauseAndQuitReachEnabledComponentsOnce) {
  auto& object = GameObject::Create("App");
  object.AddComponent<Noter>(&trace);
  trace.clear();
  engine.SetFocus(false);
  engine.SetFocus(false);
  engine.SetPaused(true);
  engine.SetPaused(false);
  engine.SetFocus(true);
  EXPECT_FALSE(engine.QuitRequested());
  engine.RequestQuit();
  EXPECT_TRUE(engine.QuitRequested());
  EXPECT_TRUE(engine.IsPlaying());
  engine.Quit();
  engine.Quit();
  EXPECT_FALSE(engine.IsPlaying());
  EXPECT_EQ(trace, (Trace{"blur", "pause", "resume", "focus", "App quit"}));
}

TEST_F(SceneTest, TimeScalesAndFixedStepsKeepTheirOwnRate) {
  struct Stepper : Component {
    int steps = 0;
    void OnFixedStep() override { ++steps; }
  };
  auto& stepper = GameObject::Create("Physics").AddComponent<Stepper>();
  engine.SetFixedStep(0.02);
  runtime.Frames(10, std::chrono::milliseconds(50));  // 0.5 s
  EXPECT_EQ(stepper.steps, 25);
  EXPECT_NEAR(engine.GameTime(), 0.5, 1e-9);
  EXPECT_NEAR(engine.DeltaTime(), 0.05, 1e-9);
  engine.SetTimeScale(0);
  runtime.Frames(10, std::chrono::milliseconds(50));
  EXPECT_EQ(stepper.steps, 25);
  EXPECT_NEAR(engine.UnscaledTime(), 1.0, 1e-9);
  EXPECT_NEAR(engine.RealTime(), 1.0, 1e-9);
  EXPECT_EQ(engine.FrameNumber(), 20);
  // A long stall owes at most a third of a second of steps.
  engine.SetTimeScale(1);
  runtime.Frame(std::chrono::seconds(10));
  EXPECT_LE(stepper.steps, 25 + 17);
  EXPECT_THROW(engine.SetTimeScale(-1), ArgumentError);
}

}  // namespace
}  // namespace qm::engine
