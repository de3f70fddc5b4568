/*
 * Hands out easing functions as `Ease` objects and applies them to numbers, vectors and rotations.
 * One macro list yields both the equation table and the named accessors, which share a cache
 * filled on first use. Other factories wrap a curve or four control values in a closure of the
 * same four-argument shape.
 */
#include "account_ui/kit/ease_methods.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween {

namespace {

using Equation = float (*)(float, float, float, float);

#define QM_EASE_ROW(style, method) &ConcreteEaseMethods::method,
// Indexed by the numeric value of `EaseStyle`, so the list's order must agree with the enum's.
constexpr std::array<Equation, kEaseStyleCount> kEquations{QM_EASE_KINDS(QM_EASE_ROW)};
#undef QM_EASE_ROW

struct EaseCache {
  std::array<std::optional<Ease>, kEaseStyleCount> made;
};

const Ease& Cached(EaseStyle style) {
  const auto index = static_cast<std::size_t>(style);
  // The range is not checked here; callers pass a listed style or test it first. The returned
  // reference points into the slot's array, whose elements do not move.
  auto& slot = qm::Slot<EaseCache>().made[index];
  if (!slot) slot.emplace(kEquations[index]);
  return *slot;
}

Ease ScaledCurve(AnimationCurve curve) {
  return [curve = std::move(curve)](float t, float b, float end, float d) {
    // The third argument is read as the end value, not as the change: b = 10, end = 30 and a curve
    // value of 0.5 give 20. A duration of zero or less goes straight to the end instead of
    // dividing.
    if (d <= 0) return end;
    return (end - b) * curve(t / d) + b;
  };
}

}  // namespace

#define QM_EASE_DEFINE(style, method) \
  const Ease& EaseMethods::method() { \
    return Cached(EaseStyle::style);  \
  }
QM_EASE_KINDS(QM_EASE_DEFINE)
#undef QM_EASE_DEFINE

const Ease* EaseMethods::GetEase(EaseStyle style) {
  const auto value = static_cast<std::int32_t>(style);
  // Compared as a signed number, since a negative value cast to an index would become huge.
  if (value < 0 || value >= kEaseStyleCount) return nullptr;
  return &Cached(style);
}

float EaseMethods::EasedLerp(const Ease& ease, float from, float to, float t) {
  // A duration of 1 makes t the fraction done: a linear ease from 10 to 30 at 0.25 gives 15.
  return ease(t, from, to - from, 1);
}

Ease EaseMethods::FromAnimationCurve(AnimationCurve curve) {
  // The curve gets the raw time and its value is the result; start, change and duration are
  // ignored.
  return [curve = std::move(curve)](float t, float, float, float) { return curve(t); };
}

Ease EaseMethods::FromVerticalScalingAnimationCurve(AnimationCurve curve) {
  return ScaledCurve(std::move(curve));
}

Ease EaseMethods::FromScalingAnimationCurve(AnimationCurve curve) {
  return ScaledCurve(std::move(curve));
}

Ease EaseMethods::CubicBezier(float p0, float p1, float p2, float p3) {
  return [p0, p1, p2, p3](float t, float b, float c, float d) {
    const float u = t / d;
    const float r = 1 - u;
    // u is the Bezier parameter itself and the four values are heights, so p0 = 0 and p3 = 1 are
    // needed to run from b to b + c. With 0, 0, 1, 1 and u = 0.25 the factor is 0.140625 +
    // 0.015625 = 0.15625.
    const float bezier = std::pow(r, 3.0f) * p0 + 3 * u * std::pow(r, 2.0f) * p1 +
                         3 * std::pow(u, 2.0f) * r * p2 + std::pow(u, 3.0f) * p3;
    return bezier * c + b;
  };
}

qm::engine::Vector2 EaseMethods::EaseVector2(const Ease& ease, qm::engine::Vector2 start,
                                             qm::engine::Vector2 end, float t, float dur) {
  // One factor, eased from 0 to 1, drives all components, so the point stays on the straight line
  // through start and end; an overshooting ease carries it past them.
  const float k = ease(t, 0, 1, dur);
  return {start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k};
}

qm::engine::Vector3 EaseMethods::EaseVector3(const Ease& ease, qm::engine::Vector3 start,
                                             qm::engine::Vector3 end, float t, float dur) {
  const float k = ease(t, 0, 1, dur);
  return {start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k,
          start.z + (end.z - start.z) * k};
}

qm::engine::Vector4 EaseMethods::EaseVector4(const Ease& ease, qm::engine::Vector4 start,
                                             qm::engine::Vector4 end, float t, float dur) {
  const float k = ease(t, 0, 1, dur);
  return {start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k,
          start.z + (end.z - start.z) * k, start.w + (end.w - start.w) * k};
}

qm::engine::Quaternion EaseMethods::EaseQuaternion(const Ease& ease, qm::engine::Quaternion start,
                                                   qm::engine::Quaternion end, float t, float dur) {
  return qm::engine::Quaternion::Slerp(start, end, ease(t, 0, 1, dur));
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween
