// The easing catalogue: the ends of every kind, the special values of the exponential, back,
// bounce and elastic kinds, the builders and the vector and rotation interpolation.

#include <gtest/gtest.h>

#include <cmath>

#include "account_ui/kit/ease_methods.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween {
namespace {

using C = ConcreteEaseMethods;

class EasingTest : public ::testing::Test {
 protected:
  qm::testing::TestRuntime runtime_;
};

TEST_F(EasingTest, EveryKindStartsAtBAndEndsAtBPlusC) {
  for (std::int32_t value = 0; value < kEaseStyleCount; ++value) {
    const auto* ease = EaseMethods::GetEase(static_cast<EaseStyle>(value));
    ASSERT_NE(ease, nullptr) << value;
    EXPECT_NEAR((*ease)(0, 3, 5, 2), 3, 1e-5) << value;
    const float end = static_cast<EaseStyle>(value) == EaseStyle::ExpoEaseIn ? 3 + 0.999f * 5 : 8;
    EXPECT_NEAR((*ease)(2, 3, 5, 2), end, 1e-5) << value;
  }
  EXPECT_EQ(EaseMethods::GetEase(static_cast<EaseStyle>(37)), nullptr);
  EXPECT_EQ(EaseMethods::GetEase(static_cast<EaseStyle>(-1)), nullptr);
  // One cached object per kind, behind the property and the lookup alike.
  EXPECT_EQ(EaseMethods::GetEase(EaseStyle::Linear), &EaseMethods::LinearEaseNone());
  EXPECT_EQ(EaseMethods::GetEase(EaseStyle::QuadEaseIn), &EaseMethods::QuadEaseIn());
}

TEST_F(EasingTest, SpecialValues) {
  EXPECT_EQ(C::ExpoEaseIn(0, 2, 10, 1), 2.0f);
  EXPECT_EQ(C::ExpoEaseOut(1, 2, 10, 1), 12.0f);
  EXPECT_NEAR(C::BackEaseIn(0.5f, 0, 1, 1), 0.25f * (1.35079f - 1.70158f), 1e-6);
  EXPECT_LT(C::BackEaseIn(0.5f, 0, 1, 1), 0);
  EXPECT_NEAR(C::BounceEaseOut(1, 4, 6, 1), 10, 1e-5);
  EXPECT_NEAR(C::BounceEaseOut(0.5f, 0, 1, 1), 0.765625f, 1e-6);
  EXPECT_NEAR(C::QuadEaseInOut(0.25f, 0, 1, 1), 0.125f, 1e-7);
  EXPECT_NEAR(C::SineEaseInOut(0.5f, 0, 1, 1), 0.5f, 1e-6);

  // An amplitude above |c| sets the shift by asin(c / a).
  const float p = 0.3f;
  const float s = static_cast<float>(p / C::_2PI * std::asin(0.5));
  const float expected =
      2 * std::pow(2.0f, -5.0f) *
          static_cast<float>(std::sin(static_cast<double>(0.5f - s) * C::_2PI / p)) +
      1;
  EXPECT_NEAR(C::ElasticEaseOutFull(0.5f, 0, 1, 1, 2, 0), expected, 1e-5);
  EXPECT_NE(C::ElasticEaseOutFull(0.5f, 0, 1, 1, 2, 0), C::ElasticEaseOut(0.5f, 0, 1, 1));
}

TEST_F(EasingTest, BuildersAndInterpolation) {
  EXPECT_FLOAT_EQ(EaseMethods::EasedLerp(EaseMethods::LinearEaseNone(), 10, 20, 0.25f), 12.5f);
  const auto curve = [](float t) { return t * t; };
  EXPECT_FLOAT_EQ(EaseMethods::FromAnimationCurve(curve)(0.5f, 100, 100, 100), 0.25f);
  for (const auto& scaled : {EaseMethods::FromScalingAnimationCurve(curve),
                             EaseMethods::FromVerticalScalingAnimationCurve(curve)}) {
    EXPECT_FLOAT_EQ(scaled(1, 2, 7, 0), 7);  // the third argument is the end value
    EXPECT_FLOAT_EQ(scaled(1, 2, 6, 2), 2 + 4 * 0.25f);
  }
  const auto bezier = EaseMethods::CubicBezier(0, 0.5f, 0.5f, 1);
  EXPECT_FLOAT_EQ(bezier(0.5f, 1, 2, 1), 2);
  EXPECT_TRUE(std::isnan(bezier(0, 1, 2, 0)));  // no guard for a zero duration

  const auto& back = EaseMethods::BackEaseOut();
  const auto beyond = EaseMethods::EaseVector3(back, {0, 0, 0}, {10, 0, 0}, 0.7f, 1);
  EXPECT_GT(beyond.x, 10);
  const auto v2 = EaseMethods::EaseVector2(EaseMethods::LinearEaseNone(), {0, 2}, {4, 6}, 1, 4);
  EXPECT_FLOAT_EQ(v2.x, 1);
  EXPECT_FLOAT_EQ(v2.y, 3);
  const auto v4 =
      EaseMethods::EaseVector4(EaseMethods::LinearEaseNone(), {0, 0, 0, 0}, {4, 4, 4, 8}, 2, 4);
  EXPECT_FLOAT_EQ(v4.w, 4);
  const auto end = qm::engine::Quaternion::AngleAxis(90, {0, 0, 1});
  const auto turned = EaseMethods::EaseQuaternion(back, {}, end, 0.7f, 1);
  EXPECT_NEAR(turned.z, end.z, 1e-5);  // the rotation stops at its end
  EXPECT_NEAR(turned.w, end.w, 1e-5);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween
