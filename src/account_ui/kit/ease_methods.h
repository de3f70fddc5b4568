#pragma once

// A catalogue of easing functions for game code: one cached `Ease` per kind, looked up by
// property or by `EaseStyle`; builders from a curve or a cubic Bezier; and interpolation of
// vectors (not limited, so overshooting kinds pass the end) and rotations (limited to the ends).
// Main thread, as the cache is a runtime slot; the functions themselves are pure.

#include <cstdint>
#include <functional>

#include "account_ui/kit/concrete_ease_methods.h"
#include "platform/engine/vectors.h"
#include "platform/text/enum_names.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween {

// (current time, initial value, total change, duration) to the eased value.
using Ease = std::function<float(float, float, float, float)>;
// A curve evaluable at a time.
using AnimationCurve = std::function<float(float)>;

// Every kind, in the order of its value, with the equation that serves it.
// clang-format off
#define QM_EASE_KINDS(X) \
  X(Linear, LinearEaseNone) \
  X(LinearEaseIn, LinearEaseIn) \
  X(LinearEaseOut, LinearEaseOut) \
  X(LinearEaseInOut, LinearEaseInOut) \
  X(BackEaseIn, BackEaseIn) \
  X(BackEaseOut, BackEaseOut) \
  X(BackEaseInOut, BackEaseInOut) \
  X(BounceEaseIn, BounceEaseIn) \
  X(BounceEaseOut, BounceEaseOut) \
  X(BounceEaseInOut, BounceEaseInOut) \
  X(CircleEaseIn, CircleEaseIn) \
  X(CircleEaseOut, CircleEaseOut) \
  X(CircleEaseInOut, CircleEaseInOut) \
  X(CubicEaseIn, CubicEaseIn) \
  X(CubicEaseOut, CubicEaseOut) \
  X(CubicEaseInOut, CubicEaseInOut) \
  X(ElasticEaseIn, ElasticEaseIn) \
  X(ElasticEaseOut, ElasticEaseOut) \
  X(ElasticEaseInOut, ElasticEaseInOut) \
  X(ExpoEaseIn, ExpoEaseIn) \
  X(ExpoEaseOut, ExpoEaseOut) \
  X(ExpoEaseInOut, ExpoEaseInOut) \
  X(QuadEaseIn, QuadEaseIn) \
  X(QuadEaseOut, QuadEaseOut) \
  X(QuadEaseInOut, QuadEaseInOut) \
  X(QuartEaseIn, QuartEaseIn) \
  X(QuartEaseOut, QuartEaseOut) \
  X(QuartEaseInOut, QuartEaseInOut) \
  X(QuintEaseIn, QuintEaseIn) \
  X(QuintEaseOut, QuintEaseOut) \
  X(QuintEaseInOut, QuintEaseInOut) \
  X(SineEaseIn, SineEaseIn) \
  X(SineEaseOut, SineEaseOut) \
  X(SineEaseInOut, SineEaseInOut) \
  X(StrongEaseIn, StrongEaseIn) \
  X(StrongEaseOut, StrongEaseOut) \
  X(StrongEaseInOut, StrongEaseInOut)
// clang-format on

#define QM_EASE_STYLE(style, method) style,
enum class EaseStyle : std::int32_t { QM_EASE_KINDS(QM_EASE_STYLE) };
#undef QM_EASE_STYLE
inline constexpr std::int32_t kEaseStyleCount = 37;

// Axes to constrain, kept for game code.
enum class AxisConstraint : std::int32_t { None = 0, X = 2, Y = 4, Z = 8, W = 16 };

class EaseMethods {
 public:
#define QM_EASE_PROPERTY(style, method) static const Ease& method();
  QM_EASE_KINDS(QM_EASE_PROPERTY)
#undef QM_EASE_PROPERTY

  // The cached function of the kind; null for a value outside the kinds.
  static const Ease* GetEase(EaseStyle style);
  static float EasedLerp(const Ease& ease, float from, float to, float t);

  // Returns curve(t); the other arguments are not used.
  static Ease FromAnimationCurve(AnimationCurve curve);
  // Takes the third argument as the END value: (end - b) * curve(t / d) + b; the end for d <= 0.
  static Ease FromVerticalScalingAnimationCurve(AnimationCurve curve);
  static Ease FromScalingAnimationCurve(AnimationCurve curve);
  // B(t / d) * c + b for the cubic Bezier through p0..p3.
  static Ease CubicBezier(float p0, float p1, float p2, float p3);

  static qm::engine::Vector2 EaseVector2(const Ease& ease, qm::engine::Vector2 start,
                                         qm::engine::Vector2 end, float t, float dur);
  static qm::engine::Vector3 EaseVector3(const Ease& ease, qm::engine::Vector3 start,
                                         qm::engine::Vector3 end, float t, float dur);
  static qm::engine::Vector4 EaseVector4(const Ease& ease, qm::engine::Vector4 start,
                                         qm::engine::Vector4 end, float t, float dur);
  static qm::engine::Quaternion EaseQuaternion(const Ease& ease, qm::engine::Quaternion start,
                                               qm::engine::Quaternion end, float t, float dur);
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween
