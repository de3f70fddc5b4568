// The component value transfer, the presets and the foam-height setter on the small engine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/shader_globals.h"
#include "platform/engine/type_registry.h"
#include "plugin_helpers/component_extensions.h"
#include "plugin_helpers/floating_mgr.h"
#include "plugin_helpers/preset.h"
#include "support/engine_fixture.h"

namespace ComponentPresets {
namespace {

using qm::engine::Component;
using qm::engine::GameObject;
using qm::engine::PropertyFlags;

// Registered with a property of its own, so a transfer that includes inherited properties can be
// told from one that stops at the type itself.
class BasePaint : public Component {
 public:
  int BaseValue() const { return baseValue; }
  void SetBaseValue(int value) { baseValue = value; }
  int baseValue = 0;
};

// Each property stands for one transfer rule: plain, throwing, redirected to a shared form,
// obsolete, not browsable and without a setter. The getters and setters work on public fields, so
// a test can prepare and read values without going through the property.
class Paint : public BasePaint {
 public:
  int Size() const { return size; }
  void SetSize(int value) { size = value; }
  std::string Material() const {
    // The getter counts too, which is why the counter is mutable: even a read during a transfer
    // leaves a trace.
    ++materialTouches;
    return material;
  }
  void SetMaterial(std::string value) {
    ++materialTouches;
    material = std::move(value);
  }
  std::string SharedMaterial() const { return sharedMaterial; }
  void SetSharedMaterial(std::string value) { sharedMaterial = std::move(value); }
  int Legacy() const { return legacy; }
  void SetLegacy(int value) { legacy = value; }
  int Hidden() const { return hidden; }
  void SetHidden(int value) { hidden = value; }
  int Broken() const { return 0; }
  // The message is what the test looks for in the log. The other values must still arrive, so one
  // throwing setter may not abort the transfer.
  void SetBroken(int) { throw std::runtime_error("broken cannot be set"); }
  int ReadOnly() const { return readOnly; }

  int size = 0;
  mutable int materialTouches = 0;
  std::string material;
  std::string sharedMaterial;
  int legacy = 0;
  int hidden = 0;
  int readOnly = 0;
  int counter = 0;        // a field
  int legacyCounter = 0;  // a field marked obsolete: fields have no skip rules
};

// Adds nothing to Paint, so only its run-time type can make a transfer refuse it.
class SubPaint : public Paint {};

// A "mesh" without its shared form: logged and skipped.
class Shape : public Component {
 public:
  int Mesh() const { return mesh; }
  void SetMesh(int value) { mesh = value; }
  int mesh = 0;
};

// Builds the registry and a running scene before each test. The property registrations below
// decide what a transfer can see, so a new field on Paint has no effect on these tests until it is
// registered here.
class PresetsTest : public ::testing::Test {
 protected:
  PresetsTest() {
    // runtime_ is a member, so it is already built when this body runs and asks for the current
    // registry.
    auto& registry = qm::engine::TypeRegistry::Current();
    RegisterPluginHelperTypes(registry);
    registry.Register<BasePaint>("Tests.BasePaint")
        .Property("baseValue", &BasePaint::BaseValue, &BasePaint::SetBaseValue);
    // The base is named explicitly, because the inherited baseValue is reached through the
    // registered type. The readOnly property has no setter, and the two counters are registered as
    // fields rather than properties.
    registry.Register<Paint>("Tests.Paint")
        .Base<BasePaint>()
        .Property("size", &Paint::Size, &Paint::SetSize)
        .Property("broken", &Paint::Broken, &Paint::SetBroken)
        .Property("material", &Paint::Material, &Paint::SetMaterial)
        .Property("sharedMaterial", &Paint::SharedMaterial, &Paint::SetSharedMaterial)
        .Property("legacy", &Paint::Legacy, &Paint::SetLegacy, PropertyFlags{.obsolete = true})
        .Property("hidden", &Paint::Hidden, &Paint::SetHidden, PropertyFlags{.browsable = false})
        .Property("readOnly", &Paint::ReadOnly)
        .Field("counter", &Paint::counter)
        .Field("legacyCounter", &Paint::legacyCounter, {.obsolete = true, .browsable = true});
    registry.Register<SubPaint>("Tests.SubPaint").Base<Paint>();
    registry.Register<Shape>("Tests.Shape").Property("mesh", &Shape::Mesh, &Shape::SetMesh);
    runtime_.Engine().RegisterScene("marsh", [](qm::engine::Scene&) {});
    runtime_.Engine().Start("marsh");
  }

  // Gives the members distinct, non-zero values, so that a copied value differs from the default 0
  // in a fresh target. Writing the fields directly leaves materialTouches alone, and disabling the
  // component lets a test see the enabled state travel.
  Paint& MakeSource() {
    auto& paint = GameObject::Create("source").AddComponent<Paint>();
    paint.baseValue = 5;
    paint.size = 3;
    paint.material = "own";
    paint.sharedMaterial = "shared";
    paint.legacy = 9;
    paint.hidden = 8;
    paint.readOnly = 7;
    paint.counter = 11;
    paint.legacyCounter = 12;
    paint.SetEnabled(false);
    return paint;
  }

  qm::testing::EngineRuntime runtime_;
};

TEST_F(PresetsTest, TheTransferCopiesWhatTheRulesAllowAndLogsWhatFails) {
  auto& source = MakeSource();
  source.materialTouches = 0;
  auto& target = GameObject::Create("target").AddComponent<Paint>();
  EXPECT_EQ(ComponentExtensions::TransferValuesFrom<Paint>(target, source, true), &target);
  EXPECT_EQ(target.baseValue, 5);
  EXPECT_EQ(target.size, 3);
  EXPECT_EQ(target.sharedMaterial, "shared");
  EXPECT_EQ(target.material, "") << "material goes through sharedMaterial";
  // A sum of 0 shows that neither the getter on the source nor the setter on the target ran.
  // Checking only that the text is empty would miss a read of the source.
  EXPECT_EQ(source.materialTouches + target.materialTouches, 0);
  EXPECT_EQ(target.legacy, 0);
  EXPECT_EQ(target.hidden, 0);
  EXPECT_EQ(target.readOnly, 0);
  EXPECT_EQ(target.counter, 11);
  EXPECT_EQ(target.legacyCounter, 12);
  EXPECT_FALSE(target.Enabled());
  EXPECT_TRUE(runtime_.Logged("broken cannot be set"));

  // Only what the type itself declares.
  auto& own = GameObject::Create("own").AddComponent<Paint>();
  // With false the inherited property is left out: baseValue stays 0 although the source holds 5,
  // while size, declared by Paint itself, becomes 3.
  ComponentExtensions::TransferValuesFrom(own, source, false);
  EXPECT_EQ(own.baseValue, 0);
  EXPECT_EQ(own.size, 3);

  // Exact run-time types only.
  auto& sub = GameObject::Create("sub").AddComponent<SubPaint>();
  // A SubPaint is a Paint in C++, yet the transfer compares run-time types, returns null and
  // writes nothing.
  EXPECT_EQ(ComponentExtensions::TransferValuesFrom(sub, source, true), nullptr);
  EXPECT_EQ(sub.size, 0);
  // Here both objects are exactly Paint, and it is the requested type SubPaint that does not
  // match.
  EXPECT_EQ(ComponentExtensions::TransferValuesFrom<SubPaint>(own, source, true), nullptr);

  auto& shapeSource = GameObject::Create("s1").AddComponent<Shape>();
  shapeSource.mesh = 4;
  auto& shape = GameObject::Create("s2").AddComponent<Shape>();
  // A skipped property is no refusal: the call still returns the target, and mesh keeps 0 instead
  // of taking 4.
  EXPECT_NE(ComponentExtensions::TransferValuesFrom(shape, shapeSource, true), nullptr);
  EXPECT_EQ(shape.mesh, 0);
  EXPECT_TRUE(runtime_.Logged("no property 'sharedMesh' on Tests.Shape"));
}

TEST_F(PresetsTest, APresetSnapshotsOnAHiddenHolderAndAppliesUntilARefusal) {
  auto& source = MakeSource();
  auto& preset = Preset::From(source);
  auto& holder = preset.Owner();
  // The id is widened before its absolute value is taken, so a negative id gives a name without a
  // minus sign: -12 becomes "tmp_12".
  EXPECT_EQ(holder.Name(),
            "tmp_" + std::to_string(std::llabs(static_cast<long long>(source.InstanceId()))));
  EXPECT_FALSE(holder.ActiveSelf());
  auto* snapshot = dynamic_cast<Paint*>(preset.TargetComponent());
  ASSERT_NE(snapshot, nullptr);
  // The snapshot is a component of its own on the holder, so later changes to the source do not
  // reach it until UpdateFrom is called.
  EXPECT_EQ(&snapshot->Owner(), &holder);
  EXPECT_EQ(snapshot->size, 3);
  EXPECT_EQ(preset.GetTargetFullTypeName(), "Tests.Paint");
  EXPECT_EQ(preset.GetTargetTypeName(), "Paint");

  auto& first = GameObject::Create("a").AddComponent<Paint>();
  auto& other = GameObject::Create("b").AddComponent<Shape>();
  auto& third = GameObject::Create("c").AddComponent<Paint>();
  // The order matters. The first Paint takes the values, the Shape refuses, and the walk ends
  // there: first keeps its 3 without a rollback, and third is never reached and stays 0.
  qm::engine::Object* const targets[] = {&first, &other, &third};
  EXPECT_FALSE(preset.ApplyTo(std::span<qm::engine::Object* const>(targets)));
  EXPECT_EQ(first.size, 3);
  EXPECT_EQ(third.size, 0);
  // With no targets nothing can refuse, so the answer is true.
  EXPECT_TRUE(preset.ApplyTo(std::span<qm::engine::Object* const>()));
  EXPECT_FALSE(preset.ApplyTo(&first.Owner())) << "an object is no component";

  source.size = 21;
  // The snapshot held 3 until now. Updating it from the changed source makes the next target
  // receive 21.
  EXPECT_TRUE(preset.UpdateFrom(&source));
  EXPECT_TRUE(preset.ApplyTo(&third));
  EXPECT_EQ(third.size, 21);
  EXPECT_FALSE(preset.UpdateFrom(&other));
}

TEST_F(PresetsTest, AFreedPresetAnswersFalseNoneAndEmpty) {
  auto& preset = Preset::From(MakeSource());
  auto& target = GameObject::Create("t").AddComponent<Paint>();
  // The reference is used again after Free, so the calls below rely on the preset still being
  // there to answer, with no frame run in between.
  EXPECT_TRUE(preset.Free());
  EXPECT_EQ(preset.ComponentType(), nullptr);
  EXPECT_FALSE(preset.CanBeAppliedTo(&target));
  EXPECT_FALSE(preset.ApplyTo(&target));
  EXPECT_FALSE(preset.UpdateFrom(&target));
  EXPECT_EQ(preset.GetTargetFullTypeName(), "");
  EXPECT_EQ(preset.GetTargetTypeName(), "");
  // Only the first Free reports success; repeating it is harmless and answers false.
  EXPECT_FALSE(preset.Free());
  EXPECT_EQ(target.size, 0);
}

TEST_F(PresetsTest, GetOrCreateReturnsTheComponentOrAddsOne) {
  auto& object = GameObject::Create("o");
  const auto* type = qm::engine::TypeRegistry::Current().Find<Paint>();
  ASSERT_NE(type, nullptr);
  auto& added = GetOrCreateComponent(object, *type);
  EXPECT_NE(dynamic_cast<Paint*>(&added), nullptr);
  // The same address comes back from the call with a type descriptor and from the template, so
  // neither form adds a second component.
  EXPECT_EQ(&GetOrCreateComponent(object, *type), &added);
  EXPECT_EQ(&GetOrCreateComponent<Paint>(object), &added);
}

TEST_F(PresetsTest, TheFoamHeightReachesTheShaderEveryFrame) {
  auto& floating = GameObject::Create("water").AddComponent<FloatingMgr>();
  floating.FoamHight_ = 3;
  runtime_.Frame();
  EXPECT_FLOAT_EQ(qm::engine::ShaderGlobals::Current().GetFloat("_FoamHight"), 3.0f);
  // The second value matters: a setter that wrote the global only once at start would pass the
  // check for 3 and fail the one for 7.
  floating.FoamHight_ = 7;
  runtime_.Frame();
  EXPECT_FLOAT_EQ(qm::engine::ShaderGlobals::Current().GetFloat("_FoamHight"), 7.0f);
}

}  // namespace
}  // namespace ComponentPresets
