/*
 * Checks the bit and geometry helpers, the component singleton and the type lookup against worked
 * values. The math cases are plain calls with no runtime. The singleton and reflection cases each
 * build an EngineRuntime first, because Inst() works on game objects in a scene and the lookup
 * reads the current TypeRegistry. Manager serves both: as the singleton under test and as a
 * registered type without the tag.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/engine.h"
#include "sdk_foundation/util/math_util.h"
#include "sdk_foundation/util/reflection_util.h"
#include "sdk_foundation/util/singleton.h"
#include "support/engine_fixture.h"

namespace ZaraDuz::Util {
namespace {

TEST(MathUtilTest, BitFieldsMaskTheirShiftCounts) {
  // In the _FromLow forms the positions count from the lowest bit: 0xF0 shifted right by 4 leaves
  // 0xF, which is 15.
  EXPECT_EQ(MathUtil::getIntegerSomeBit_FromLow(0xF0, 4, 8), 15u);
  // Without that suffix position 0 is the highest bit, so 0 to 1 reads the top bit, and 0 to 8
  // below reads the top byte, 0x12.
  EXPECT_EQ(MathUtil::getIntegerSomeBit(0x80000000u, 0, 1), 1u);
  EXPECT_EQ(MathUtil::getIntegerSomeBit(0x12345678u, 0, 8), 0x12u);
  EXPECT_EQ(MathUtil::getIntegerSomeBit(0x12345678u, 0, 32), 0x12345678u) << "count 0, not 32";
  EXPECT_EQ(MathUtil::getIntegerSomeBit64_FromLow(0xFF00000000ull, 32, 40), 0xFFull);
  EXPECT_EQ(MathUtil::getUint64SomeBit(0xABCD000000000000ull, 0, 16), 0xABCDu);
  // The extreme counts wrap like any other; the sanitizer sees no overflow.
  constexpr int kLowest = std::numeric_limits<int>::min();
  // The low six bits of the lowest int are all zero, so masking turns it into a count of 0 for
  // both 32-bit and 64-bit values, and the whole value comes back.
  EXPECT_EQ(MathUtil::getIntegerSomeBit(0x12345678u, 0, kLowest), 0x12345678u);
  EXPECT_EQ(MathUtil::getIntegerSomeBit_FromLow(0x12345678u, 0, kLowest), 0x12345678u);
  EXPECT_EQ(MathUtil::getIntegerSomeBit64_FromLow(0x12345678ull, 0, kLowest), 0x12345678ull);
  EXPECT_EQ(MathUtil::getUint64SomeBit(0x12345678ull, 0, kLowest), 0x12345678u);
  std::int32_t mask = 0;
  MathUtil::SetBit(mask, 31);
  MathUtil::SetBit(mask, 33);  // bit 1
  EXPECT_TRUE(MathUtil::GetBit(mask, 31));
  EXPECT_TRUE(MathUtil::GetBit(mask, 1));
  EXPECT_FALSE(MathUtil::GetBit(mask, 0));
}

TEST(MathUtilTest, Geometry) {
  EXPECT_FLOAT_EQ(MathUtil::DistanceBetweenTwoPoints(0, 0, 3, 4), 5);
  // The sign tells the side: a point to the left of the direction from the first line point to the
  // second is negative, one to the right is positive.
  EXPECT_LT(MathUtil::EvaluatePointToLine(0, 1, 0, 0, 1, 0), 0);
  EXPECT_GT(MathUtil::EvaluatePointToLine(0, -1, 0, 0, 1, 0), 0);
  EXPECT_FLOAT_EQ(MathUtil::DistanceFromPointToLine(0, 2, -1, 0, 1, 0), 2);
  EXPECT_TRUE(MathUtil::IsPointInTriangle(0, 0, 0, 0, 4, 0, 0, 4)) << "a vertex is inside";
  EXPECT_TRUE(MathUtil::IsPointInTriangle(1, 1, 0, 0, 4, 0, 0, 4));
  EXPECT_FALSE(MathUtil::IsPointInTriangle(5, 5, 0, 0, 4, 0, 0, 4));
  // The circle only touches the segment, at distance 1 with radius 1, and that counts as a hit.
  EXPECT_TRUE(MathUtil::IsCircleIntersectLineSeg(5, 1, 1, 0, 0, 10, 0));
  EXPECT_FALSE(MathUtil::IsCircleIntersectLineSeg(12, 0, 1, 0, 0, 10, 0)) << "past the end";
  // A 4 x 2 rectangle centred at the origin.
  EXPECT_TRUE(MathUtil::IsCircleIntersectRectangle(2.5f, 0, 1, 0, 0, 0, 1, 2, 0));
  EXPECT_FALSE(MathUtil::IsCircleIntersectRectangle(4, 3, 1, 0, 0, 0, 1, 2, 0));
  // The nearest corner is (2, 1), about 0.71 from the centre and so within the radius. A test that
  // only compared bounding boxes could not be told apart here; the (4, 3) case above is clear of
  // both.
  EXPECT_TRUE(MathUtil::IsCircleIntersectRectangle(2.5f, 1.5f, 1, 0, 0, 0, 1, 2, 0));
  // A fan of radius 10 along +x, 90 degrees wide.
  EXPECT_TRUE(MathUtil::IsCircleIntersectFan(5, 0, 1, 0, 0, 10, 0, 1.5707964f));
  // The centre lies at about 49 degrees, outside the 45 degree half angle, but only about 0.35
  // from the edge line, so the radius still reaches it.
  EXPECT_TRUE(MathUtil::IsCircleIntersectFan(3, 3.5f, 1, 0, 0, 10, 0, 1.5707964f))
      << "touches an edge";
  EXPECT_FALSE(MathUtil::IsCircleIntersectFan(-5, 0, 1, 0, 0, 10, 0, 1.5707964f));
  EXPECT_FALSE(MathUtil::IsCircleIntersectFan(20, 0, 1, 0, 0, 10, 0, 1.5707964f));
  // The centres are 5 apart. Radii 2 + 3 just touch and collide, while 2 + 2.9 fall short.
  EXPECT_TRUE(MathUtil::isCollisionWithCircle(0, 0, 3, 4, 2, 3));
  EXPECT_FALSE(MathUtil::isCollisionWithCircle(0, 0, 3, 4, 2, 2.9f));
  EXPECT_NEAR(MathUtil::Vec2ToAngle({0, 1}), 90, 1e-4);
  EXPECT_NEAR(MathUtil::AngleToVec2(180).x, -1, 1e-6);
}

struct Manager : Singleton<Manager> {
  static constexpr std::string_view kTypeName = "Game.Manager";
};

TEST(SingletonTest, FindsOrMakesOneThatSurvivesSceneLoads) {
  qm::testing::EngineRuntime runtime;
  auto& engine = runtime.Engine();
  engine.RegisterScene("first", [](qm::engine::Scene&) {});
  engine.Start("first");
  Manager& made = Manager::Inst();
  EXPECT_EQ(made.Owner().Name(), "(singleton) Game.Manager");
  EXPECT_EQ(&Manager::Inst(), &made);

  engine.RegisterScene("second", [](qm::engine::Scene&) {});
  engine.LoadScene("second");
  runtime.Frame();
  EXPECT_EQ(&Manager::Inst(), &made) << "kept across scene loads";

  // A second one in the scene: the first found is kept, with an error.
  auto& extra = qm::engine::GameObject::Create("extra");
  extra.AddComponent<Manager>();
  // With the first owner gone, the next Inst() has to look again, and it must pick up the
  // component on "extra" instead of making a new object.
  made.Owner().Destroy();
  runtime.Frame();
  EXPECT_EQ(&Manager::Inst().Owner(), &extra);

  engine.Quit();
  runtime.Frame();
  // Inst() is still callable after Quit() and returns a reference, but on an owner other than
  // "extra".
  EXPECT_NE(Manager::Inst().Owner().Name(), "extra") << "quitting destroyed the instance";
}

struct BaseAgent : qm::engine::Component {};
struct ChannelAgent : BaseAgent {};

TEST(ReflectionUtilTest, LooksTypesUpInTheRegistry) {
  qm::testing::EngineRuntime runtime;
  auto& registry = qm::engine::TypeRegistry::Current();
  registry.Register<BaseAgent>("Game.BaseAgent").Tag("Agent");
  // ChannelAgent gets no tag of its own; naming BaseAgent as its base is what brings it into the
  // tagged list below.
  registry.Register<ChannelAgent>("Game.ChannelAgent").Base<BaseAgent>();
  registry.Register<Manager>("Game.Manager");
  EXPECT_EQ(&ReflectionUtil::GetTypeInAllAssembly("Game.ChannelAgent")->CppType(),
            &typeid(ChannelAgent));
  EXPECT_EQ(ReflectionUtil::GetTypeInAllAssembly("Game.SteamPayAgent"), nullptr);
  EXPECT_TRUE(runtime.Logged("Error: Cannot Find Type Game.SteamPayAgent"));
  const auto tagged = ReflectionUtil::GetAllTypesWithAttribute("Agent");
  ASSERT_EQ(tagged.size(), 2u) << "the tag is inherited";
  EXPECT_EQ(tagged[1]->FullName(), "Game.ChannelAgent");
}

}  // namespace
}  // namespace ZaraDuz::Util
