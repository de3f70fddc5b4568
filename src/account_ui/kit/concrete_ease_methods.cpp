/*
 * Computes the value of an eased transition at time t in closed form, keeping no state between
 * calls. Most kinds work on the fraction t / d; most in-out kinds work on h = t / (d / 2), which
 * runs from 0 to 2, and join two half-size pieces at h = 1. Nothing here clamps t or tests d
 * against zero, so d must be nonzero and t is meant to stay within 0 to d.
 */
#include "account_ui/kit/concrete_ease_methods.h"

#include <cmath>

namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween {

namespace {

using E = ConcreteEaseMethods;

float Pow2(float exponent) {
  return static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
}
float Sin(float x) {
  return static_cast<float>(std::sin(static_cast<double>(x)));
}
float Cos(float x) {
  return static_cast<float>(std::cos(static_cast<double>(x)));
}

// Amplitude and shift of the elastic kinds.
void ElasticShape(float c, float a, float p, float& amplitude, float& shift) {
  // An amplitude smaller than the change could not reach it, so c itself is used, with a
  // quarter-period shift. This branch also takes a = 0, which keeps c / a below from dividing by
  // zero.
  if (a == 0 || a < std::fabs(c)) {
    amplitude = c;
    shift = p / 4;
  } else {
    amplitude = a;
    // The shift makes the sine equal -c / a where the envelope is 1, so amplitude times sine is
    // exactly -c there and the curve meets its end value.
    shift = static_cast<float>(static_cast<double>(p) / E::_2PI *
                               std::asin(static_cast<double>(c / a)));
  }
}

// A sine with period p: x = p / 4 gives about 1. The callers replace p = 0 before they get here.
float Wave(float x, float p) {
  return Sin(static_cast<float>(static_cast<double>(x) * E::_2PI / static_cast<double>(p)));
}

}  // namespace

float E::LinearEaseNone(float t, float b, float c, float d) {
  return c * t / d + b;
}
float E::LinearEaseIn(float t, float b, float c, float d) {
  return c * t / d + b;
}
float E::LinearEaseOut(float t, float b, float c, float d) {
  return c * t / d + b;
}
float E::LinearEaseInOut(float t, float b, float c, float d) {
  return c * t / d + b;
}

float E::QuadEaseIn(float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u + b;
}
float E::QuadEaseOut(float t, float b, float c, float d) {
  const float u = t / d;
  // At u = 0.5 this is -c * 0.5 * -1.5, so three quarters of the change is done by half time.
  return -c * u * (u - 2) + b;
}
float E::QuadEaseInOut(float t, float b, float c, float d) {
  const float h = t / (d / 2);
  if (h < 1) return c / 2 * h * h + b;
  // Here g counts from the middle, 0 to 1, whereas the higher powers below count from the end with
  // h - 2. Both pieces give c / 2 at h = 1.
  const float g = h - 1;
  return -c / 2 * (g * (g - 2) - 1) + b;
}

float E::CubicEaseIn(float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u + b;
}
float E::CubicEaseOut(float t, float b, float c, float d) {
  // v runs from -1 to 0, so the cube plus 1 climbs from 0 to 1 and flattens towards the end.
  const float v = t / d - 1;
  return c * (v * v * v + 1) + b;
}
float E::CubicEaseInOut(float t, float b, float c, float d) {
  const float h = t / (d / 2);
  if (h < 1) return c / 2 * h * h * h + b;
  const float g = h - 2;
  return c / 2 * (g * g * g + 2) + b;
}

float E::QuartEaseIn(float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u * u + b;
}
float E::QuartEaseOut(float t, float b, float c, float d) {
  const float v = t / d - 1;
  // An even power loses the sign of v, so the fourth power falls from 1 to 0; subtracting 1 and
  // negating c turns that into a rise from 0 to c.
  return -c * (v * v * v * v - 1) + b;
}
float E::QuartEaseInOut(float t, float b, float c, float d) {
  const float h = t / (d / 2);
  if (h < 1) return c / 2 * h * h * h * h + b;
  const float g = h - 2;
  return -c / 2 * (g * g * g * g - 2) + b;
}

float E::QuintEaseIn(float t, float b, float c, float d) {
  const float u = t / d;
  return c * u * u * u * u * u + b;
}
float E::QuintEaseOut(float t, float b, float c, float d) {
  const float v = t / d - 1;
  return c * (v * v * v * v * v + 1) + b;
}
float E::QuintEaseInOut(float t, float b, float c, float d) {
  const float h = t / (d / 2);
  if (h < 1) return c / 2 * h * h * h * h * h + b;
  const float g = h - 2;
  return c / 2 * (g * g * g * g * g + 2) + b;
}
float E::StrongEaseIn(float t, float b, float c, float d) {
  return QuintEaseIn(t, b, c, d);
}
float E::StrongEaseOut(float t, float b, float c, float d) {
  return QuintEaseOut(t, b, c, d);
}
float E::StrongEaseInOut(float t, float b, float c, float d) {
  return QuintEaseInOut(t, b, c, d);
}

float E::SineEaseIn(float t, float b, float c, float d) {
  // The cosine falls from 1 to 0 over a quarter turn, so adding c back makes the result start at
  // b.
  return -c * Cos(static_cast<float>(static_cast<double>(t / d) * HALF_PI_)) + c + b;
}
float E::SineEaseOut(float t, float b, float c, float d) {
  return c * Sin(static_cast<float>(static_cast<double>(t / d) * HALF_PI_)) + b;
}
float E::SineEaseInOut(float t, float b, float c, float d) {
  // A half turn takes the cosine from 1 to -1, which covers both halves smoothly without a branch.
  const float angle = static_cast<float>(M_PI * static_cast<double>(t) / static_cast<double>(d));
  return -c / 2 * (Cos(angle) - 1) + b;
}

float E::ExpoEaseIn(float t, float b, float c, float d) {
  if (t == 0) return b;
  // At small t the power is near 2^-10, about 0.00098; taking off 0.001 brings the curve close to
  // b, so leaving the exact start causes no visible step.
  return c * Pow2(10 * (t / d - 1)) + b - c * 0.001f;
}
float E::ExpoEaseOut(float t, float b, float c, float d) {
  // The power never reaches 0: at t = d it is still about 0.00098, so the end value is returned
  // directly to land exactly on b + c.
  if (t == d) return b + c;
  return c * (1 - Pow2(-10 * t / d)) + b;
}
float E::ExpoEaseInOut(float t, float b, float c, float d) {
  if (t == 0) return b;
  if (t == d) return b + c;
  const float h = t / (d / 2);
  if (h < 1) return c / 2 * Pow2(10 * (h - 1)) + b;
  return c / 2 * (2 - Pow2(-10 * (h - 1))) + b;
}

float E::CircleEaseIn(float t, float b, float c, float d) {
  // u must stay within -1 to 1, since beyond that the root's argument is negative and the result
  // is NaN.
  const float u = t / d;
  return -c * (std::sqrt(1 - u * u) - 1) + b;
}
float E::CircleEaseOut(float t, float b, float c, float d) {
  const float v = t / d - 1;
  return c * std::sqrt(1 - v * v) + b;
}
float E::CircleEaseInOut(float t, float b, float c, float d) {
  const float h = t / (d / 2);
  if (h < 1) return -c / 2 * (std::sqrt(1 - h * h) - 1) + b;
  const float g = h - 2;
  return c / 2 * (std::sqrt(1 - g * g) + 1) + b;
}

float E::BackEaseIn(float t, float b, float c, float d) {
  const float u = t / d;
  // The bracket is negative for small u, so the curve first moves away from the target: at u = 0.5
  // it gives 0.25 * -0.35079, about -0.088 c.
  return c * u * u * (2.70158f * u - 1.70158f) + b;
}
float E::BackEaseOut(float t, float b, float c, float d) {
  const float v = t / d - 1;
  return c * (v * v * (2.70158f * v + 1.70158f) + 1) + b;
}
float E::BackEaseInOut(float t, float b, float c, float d) {
  const float h = t / (d / 2);
  // 2.5949094 is the 1.70158 overshoot times 1.525, and 3.5949094 is that plus 1, as the version
  // with a free overshoot computes it.
  if (h < 1) return c / 2 * (h * h * (3.5949094f * h - 2.5949094f)) + b;
  const float g = h - 2;
  return c / 2 * (g * g * (3.5949094f * g + 2.5949094f) + 2) + b;
}
float E::BackEaseInFull(float t, float b, float c, float d, float s) {
  const float u = t / d;
  // s sets the pull-back: 0 leaves a plain cubic, 1.70158 gives the same curve as `BackEaseIn`.
  return c * u * u * ((s + 1) * u - s) + b;
}
float E::BackEaseOutFull(float t, float b, float c, float d, float s) {
  const float v = t / d - 1;
  return c * (v * v * ((s + 1) * v + s) + 1) + b;
}
float E::BackEaseInOutFull(float t, float b, float c, float d, float s) {
  const float z = s * 1.525f;
  const float h = t / (d / 2);
  if (h < 1) return c / 2 * (h * h * ((z + 1) * h - z)) + b;
  const float g = h - 2;
  return c / 2 * (g * g * ((z + 1) * g + z) + 2) + b;
}

float E::BounceEaseOut(float t, float b, float c, float d) {
  // Four parabolas of equal steepness, each shifted to its own lowest point. As 7.5625 is 2.75
  // squared, neighbouring arcs meet at height 1 on each boundary. At u = 0.5 the second arc gives
  // 7.5625 * 0.04545^2 + 0.75, about 0.7656 c.
  float u = t / d;
  if (u < 1 / 2.75f) return c * (7.5625f * u * u) + b;
  if (static_cast<double>(u) < 2 / 2.75) {
    u -= 1.5f / 2.75f;
    return c * (7.5625f * u * u + 0.75f) + b;
  }
  if (u < 2.5f / 2.75f) {
    u -= 2.25f / 2.75f;
    return c * (7.5625f * u * u + 0.9375f) + b;
  }
  u -= 2.625f / 2.75f;
  return c * (7.5625f * u * u + 0.984375f) + b;
}
float E::BounceEaseIn(float t, float b, float c, float d) {
  // Runs the out curve backwards in time and turns it upside down; b is passed as 0 and added once
  // at the end.
  return c - BounceEaseOut(d - t, 0, c, d) + b;
}
float E::BounceEaseInOut(float t, float b, float c, float d) {
  // Each half plays a full bounce at double speed and half height: t = d / 4 asks the out curve
  // for d / 2 and yields (1 - 0.7656) / 2, about 0.117 c.
  if (t < d / 2) return (c - BounceEaseOut(d - t * 2, 0, c, d)) * 0.5f + b;
  return BounceEaseOut(t * 2 - d, 0, c, d) * 0.5f + c * 0.5f + b;
}

float E::ElasticEaseIn(float t, float b, float c, float d) {
  return ElasticEaseInFull(t, b, c, d, 0, 0);
}
float E::ElasticEaseOut(float t, float b, float c, float d) {
  return ElasticEaseOutFull(t, b, c, d, 0, 0);
}
float E::ElasticEaseInOut(float t, float b, float c, float d) {
  return ElasticEaseInOutFull(t, b, c, d, 0, 0);
}
float E::ElasticEaseInFull(float t, float b, float c, float d, float a, float p) {
  if (t == 0) return b;
  const float u = t / d;
  if (u == 1) return b + c;
  // p = 0 asks for the default period, 0.3 of the duration; it must be settled before the shift is
  // derived from it.
  if (p == 0) p = d * 0.3f;
  float amplitude = 0;
  float shift = 0;
  ElasticShape(c, a, p, amplitude, shift);
  const float v = u - 1;
  return -(amplitude * Pow2(10 * v) * Wave(v * d - shift, p)) + b;
}
float E::ElasticEaseOutFull(float t, float b, float c, float d, float a, float p) {
  if (t == 0) return b;
  const float u = t / d;
  if (u == 1) return b + c;
  if (p == 0) p = d * 0.3f;
  float amplitude = 0;
  float shift = 0;
  ElasticShape(c, a, p, amplitude, shift);
  // The envelope shrinks from 1 to 2^-10 while the sine swings around b + c, so values pass the
  // target on both sides before settling.
  return amplitude * Pow2(-10 * u) * Wave(u * d - shift, p) + c + b;
}
float E::ElasticEaseInOutFull(float t, float b, float c, float d, float a, float p) {
  if (t == 0) return b;
  const float h = t / (d / 2);
  if (h == 2) return b + c;
  // The in-out form takes a longer default period, 0.45 of the duration.
  if (p == 0) p = d * 0.45f;
  float amplitude = 0;
  float shift = 0;
  ElasticShape(c, a, p, amplitude, shift);
  const float g = h - 1;
  // At h = 1 the envelope is 1 and the sine term is -c, so this piece and the next both give b + c
  // / 2.
  if (h < 1) return -0.5f * (amplitude * Pow2(10 * g) * Wave(g * d - shift, p)) + b;
  return amplitude * Pow2(-10 * g) * Wave(g * d - shift, p) * 0.5f + c + b;
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween
