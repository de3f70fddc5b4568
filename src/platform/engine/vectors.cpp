#include "platform/engine/vectors.h"

#include <algorithm>
#include <numbers>

namespace qm::engine {
namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // Rounding can leave 360 itself.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Quaternion operator*(Quaternion a, Quaternion b) {
  return {
      a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const float length = axis.Length();
  if (length == 0) return Identity();
  const float half = degrees * kRadians / 2;
  const float s = std::sin(half) / length;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::FromEuler(Vector3 euler) {
  const auto z = AngleAxis(euler.z, {0, 0, 1});
  const auto x = AngleAxis(euler.x, {1, 0, 0});
  const auto y = AngleAxis(euler.y, {0, 1, 0});
  return y * x * z;
}

Vector3 Quaternion::ToEuler() const {
  // Inverse of Y * X * Z: the X angle comes from the rotated Z axis's height.
  const float sinX = std::clamp(2 * (w * x - y * z), -1.0f, 1.0f);
  float ex;
  float ey;
  float ez;
  if (std::abs(sinX) > 0.9999f) {
    // Gimbal lock: fold the Z turn into Y.
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(2 * (w * y - x * z), 1 - 2 * (y * y + z * z)) * kDegrees;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kDegrees;
    ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y)) * kDegrees;
    ez = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z)) * kDegrees;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Vector3 Quaternion::Rotate(Vector3 v) const {
  const Vector3 u{x, y, z};
  const Vector3 t = Vector3::Cross(u, v) * 2;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (cosine < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosine = -cosine;
  }
  float wa = 1 - t;
  float wb = t;
  if (cosine < 0.9995f) {
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    wa = std::sin((1 - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  Quaternion r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  return {r.x / length, r.y / length, r.z / length, r.w / length};
}

}  // namespace qm::engine
