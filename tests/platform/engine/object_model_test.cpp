#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"
#include "twin_components.h"

namespace qm::engine {
namespace {

using Trace = std::vector<std::string>;

struct Probe : Component {
  Probe() = default;
  explicit Probe(Trace* trace) : trace(trace) {}
  Trace* trace = nullptr;
  void Note(const std::string& what) {
    if (trace) trace->push_back(Owner().Name() + "." + what);
  }
  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnDisabled() override { Note("disabled"); }
  void OnDestroyed() override { Note("destroyed"); }
};

// Destroys its own object from inside its update, as a dialog's button does.
struct SelfDestroyer : Component {
  int updates = 0;
  void OnUpdate() override {
    ++updates;
    Owner().Destroy();
  }
};

struct Thrower : Component {
  void OnUpdate() override { throw std::runtime_error("boom in update"); }
};

struct Counter : Component {
  int updates = 0;
  void OnUpdate() override { ++updates; }
};

struct ObjectModelTest : ::testing::Test {
  Trace trace;
  testing::EngineRuntime runtime;
  Engine& engine = runtime.Engine();
};

TEST_F(ObjectModelTest, FindsChildrenByPathWithBlanksAndParenthesesInactiveIncluded) {
  auto& root = GameObject::Create("Canvas");
  auto& panel = GameObject::Create("Login Panel (Clone)", &root);
  auto& button = GameObject::Create("Btn (1)", &panel);
  panel.SetActive(false);

  EXPECT_EQ(root.Find("Login Panel (Clone)/Btn (1)"), &button);
  EXPECT_EQ(root.Find("Login Panel (Clone)"), &panel);
  EXPECT_EQ(root.Find("Login Panel/Btn (1)"), nullptr);
  EXPECT_EQ(root.Find("login panel (Clone)"), nullptr);  // case matters
  EXPECT_EQ(button.Path(), "Canvas/Login Panel (Clone)/Btn (1)");
  // The engine-wide lookup sees active objects only.
  EXPECT_EQ(engine.Find("Canvas/Login Panel (Clone)/Btn (1)"), nullptr);
  panel.SetActive(true);
  EXPECT_EQ(engine.Find("Canvas/Login Panel (Clone)/Btn (1)"), &button);
  EXPECT_EQ(engine.Find("Btn (1)"), &button);
  // A doomed object is skipped at once, though it lives until the frame's end.
  panel.Destroy();
  EXPECT_EQ(root.Find("Login Panel (Clone)"), nullptr);
  EXPECT_EQ(engine.Find("Btn (1)"), nullptr);
}

TEST_F(ObjectModelTest, ActivityRunsCreatedAtFirstActivationAndEnabledThroughAncestors) {
  auto& root = GameObject::Create("root");
  auto& child = GameObject::Create("child", &root);
  child.SetActive(false);
  auto& probe = child.AddComponent<Probe>(&trace);
  EXPECT_TRUE(trace.empty());  // inactive: created waits for the first activation
  child.SetActive(true);
  EXPECT_EQ(trace, (Trace{"child.created", "child.enabled"}));
  trace.clear();

  root.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(probe.IsActiveAndEnabled());
  probe.SetEnabled(false);
  root.SetActive(true);
  probe.SetEnabled(true);
  EXPECT_EQ(trace, (Trace{"child.disabled", "child.enabled"}));
}

TEST_F(ObjectModelTest, AComponentThatDestroysItsOwnObjectInUpdateDiesAtTheFrameEnd) {
  auto& dialog = GameObject::Create("Dialog");
  auto& child = GameObject::Create("Body", &dialog);
  child.AddComponent<Probe>(&trace);
  auto& destroyer = dialog.AddComponent<SelfDestroyer>();
  Handle<GameObject> dialogHandle(dialog);
  Handle<SelfDestroyer> destroyerHandle(destroyer);
  trace.clear();

  runtime.Frame();
  EXPECT_FALSE(dialogHandle);
  EXPECT_FALSE(destroyerHandle.IsAlive());
  EXPECT_EQ(trace, (Trace{"Body.disabled", "Body.destroyed"}));
  EXPECT_THROW(dialogHandle->Name(), MissingObjectError);
  EXPECT_EQ(destroyerHandle.TryGet(), nullptr);
  EXPECT_TRUE(engine.ActiveScene().Roots().empty());
  runtime.Frame();  // nothing left to update
}

TEST_F(ObjectModelTest, HandlesCompareByObjectAndConvertCheckedAfterDestruction) {
  auto& object = GameObject::Create("Target");
  auto& counter = object.AddComponent<Counter>();
  Handle<Component> asComponent(counter);
  Handle<Counter> typed = asComponent.As<Counter>();
  EXPECT_EQ(typed.TryGet(), &counter);
  EXPECT_FALSE(asComponent.As<Probe>());
  EXPECT_TRUE(typed == asComponent);
  EXPECT_FALSE(Handle<Component>(object.GetTransform()) == asComponent);
  Handle<Counter> empty;
  EXPECT_FALSE(empty);
  EXPECT_THROW(empty.Get(), MissingObjectError);
  object.Destroy();
  runtime.Frame();
  EXPECT_TRUE(typed == asComponent);  // still the same, now dead, object
  EXPECT_FALSE(typed.As<Counter>());
  EXPECT_THROW(typed->Owner(), MissingObjectError);
}

TEST_F(ObjectModelTest, DestroyingOneComponentKeepsTheObject) {
  auto& object = GameObject::Create("Holder");
  auto& probe = object.AddComponent<Probe>(&trace);
  Handle<Probe> handle(probe);
  EXPECT_TRUE(object.RemoveComponent<Probe>());
  EXPECT_FALSE(object.RemoveComponent<Probe>());
  EXPECT_EQ(object.GetComponent<Probe>(), nullptr);  // lookups skip it at once
  EXPECT_TRUE(handle);                               // but it lives to the frame's end
  runtime.Frame();
  EXPECT_FALSE(handle);
  EXPECT_EQ(trace,
            (Trace{"Holder.created", "Holder.enabled", "Holder.disabled", "Holder.destroyed"}));
  EXPECT_EQ(object.Components().size(), 1u);  // the transform
}

TEST_F(ObjectModelTest, DestroyRunsForEveryComponentActiveOrNot) {
  auto& object = GameObject::Create("Never shown");
  object.SetActive(false);
  object.AddComponent<Probe>(&trace);
  object.Destroy();
  runtime.Frame();
  EXPECT_EQ(trace, (Trace{"Never shown.destroyed"}));
}

TEST_F(ObjectModelTest, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
  auto& object = GameObject::Create("Faulty");
  object.AddComponent<Thrower>();
  auto& counter = object.AddComponent<Counter>();
  runtime.Frames(2);
  EXPECT_EQ(counter.updates, 2);
  EXPECT_TRUE(runtime.Logged("boom in update"));
  EXPECT_TRUE(runtime.Logged("OnUpdate of qm::engine::(anonymous namespace)::Thrower"));
}

TEST_F(ObjectModelTest, ReparentingKeepsWorldOrLocalPlacement) {
  auto& a = GameObject::Create("a");
  a.GetTransform().SetLocalPosition({10, 0, 0});
  a.GetTransform().SetLocalScale({2, 2, 2});
  auto& b = GameObject::Create("b");
  b.GetTransform().SetLocalPosition({4, 6, 0});

  b.SetParent(&a, /*keepWorldPlacement=*/true);
  EXPECT_EQ(b.GetTransform().Position(), (Vector3{4, 6, 0}));
  EXPECT_EQ(b.GetTransform().LocalPosition(), (Vector3{-3, 3, 0}));
  EXPECT_EQ(b.GetTransform().LocalScale(), (Vector3{0.5f, 0.5f, 0.5f}));

  auto& c = GameObject::Create("c");
  c.GetTransform().SetLocalPosition({1, 1, 0});
  c.SetParent(&a, /*keepWorldPlacement=*/false);
  EXPECT_EQ(c.GetTransform().LocalPosition(), (Vector3{1, 1, 0}));
  EXPECT_EQ(c.GetTransform().Position(), (Vector3{12, 2, 0}));
  EXPECT_EQ(a.Children(), (std::vector<GameObject*>{&b, &c}));
  c.SetAsFirstSibling();
  EXPECT_EQ(a.Children(), (std::vector<GameObject*>{&c, &b}));
  EXPECT_THROW(a.SetParent(&c), InvalidOperationError);
}

TEST_F(ObjectModelTest, RotationRoundTripsThroughEulerAnglesAndWorldSpace) {
  auto& parent = GameObject::Create("parent");
  parent.GetTransform().SetLocalEulerAngles({0, 0, 90});
  auto& child = GameObject::Create("child", &parent);
  child.GetTransform().SetLocalPosition({1, 0, 0});
  const Vector3 world = child.GetTransform().Position();
  EXPECT_NEAR(world.x, 0, 1e-5);
  EXPECT_NEAR(world.y, 1, 1e-5);
  const Vector3 back = parent.GetTransform().InverseTransformPoint(world);
  EXPECT_NEAR(back.x, 1, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
  for (Vector3 euler : {Vector3{10, 20, 30}, Vector3{350, 45, 200}, Vector3{0, 270, 5}}) {
    const Vector3 round = Quaternion::FromEuler(euler).ToEuler();
    const Quaternion again = Quaternion::FromEuler(round);
    const Vector3 probe{0.3f, -0.7f, 0.2f};
    const Vector3 a = Quaternion::FromEuler(euler).Rotate(probe);
    const Vector3 b = again.Rotate(probe);
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
  }
}

TEST_F(ObjectModelTest, ComponentLookupsCoverChildrenInactiveOnesOnRequest) {
  auto& root = GameObject::Create("root");
  auto& hidden = GameObject::Create("hidden", &root);
  auto& deep = GameObject::Create("deep", &hidden);
  auto& counter = deep.AddComponent<Counter>();
  hidden.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Counter>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Counter>(true), &counter);
  EXPECT_EQ(root.GetComponentsInChildren<Counter>(true).size(), 1u);
  EXPECT_EQ(deep.GetComponentInParent<Transform>(), &deep.GetTransform());
  EXPECT_EQ(engine.FindObjectOfType<Counter>(), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Counter>(true), &counter);
  EXPECT_EQ(&root.GetOrAddComponent<Counter>(), root.GetComponent<Counter>());
  EXPECT_EQ(engine.FindObjectsOfType<Counter>(true).size(), 2u);
}

// Component types are told apart by identity: the same-named Gears of two files are two types.
TEST(TypeRegistryTest, SameNamedComponentsOfTwoFilesAreTwoTypes) {
  testing::EngineRuntime runtime;
  auto& registry = TypeRegistry::Current();
  twins::RegisterFirstGear(registry, "Twins.FirstGear");
  EXPECT_EQ(twins::SecondGearName(registry), "none");
  twins::RegisterSecondGear(registry, "Twins.SecondGear");
  EXPECT_EQ(twins::FirstGearName(registry), "Twins.FirstGear");
  EXPECT_EQ(twins::SecondGearName(registry), "Twins.SecondGear");
}

}  // namespace
}  // namespace qm::engine
