#include "sdk_foundation/util/math_util.h"

#include <cmath>

#include "platform/time/date_time.h"

namespace ZaraDuz::Util {

namespace {

constexpr std::uint32_t kOnes32 = 0xFFFFFFFFu;
constexpr std::uint64_t kOnes64 = ~std::uint64_t{0};

unsigned Count32(int n) {
  return static_cast<unsigned>(n) & 31u;
}
unsigned Count64(int n) {
  return static_cast<unsigned>(n) & 63u;
}
// `width - n` as a shift count, in unsigned arithmetic: the signed difference overflows for a
// very negative n, and the count wraps the same way.
unsigned Rest32(int n) {
  return (32u - static_cast<unsigned>(n)) & 31u;
}
unsigned Rest64(int n) {
  return (64u - static_cast<unsigned>(n)) & 63u;
}

float Square(float value) {
  return value * value;
}

}  // namespace

std::int64_t MathUtil::NowMillisecond() {
  return qm::DateTime::Now().Ticks() / 10000;
}

std::uint64_t MathUtil::GetTimeNow() {
  const auto ticks = qm::DateTime::Now().Ticks() - qm::DateTime::kUnixEpochTicks;
  return static_cast<std::uint64_t>(std::llround(static_cast<double>(ticks) / 10000.0));
}

std::uint32_t MathUtil::getIntegerSomeBit(std::uint32_t value, int n1, int n2) {
  const unsigned low = Rest32(n2);
  return (value & (kOnes32 >> Count32(n1)) & (kOnes32 << low)) >> low;
}

std::uint32_t MathUtil::getIntegerSomeBit_FromLow(std::uint32_t value, int n1, int n2) {
  const unsigned low = Count32(n1);
  return (value & (kOnes32 << low) & (kOnes32 >> Rest32(n2))) >> low;
}

std::uint64_t MathUtil::getIntegerSomeBit64_FromLow(std::uint64_t value, int n1, int n2) {
  const unsigned low = Count64(n1);
  return (value & (kOnes64 << low) & (kOnes64 >> Rest64(n2))) >> low;
}

std::uint32_t MathUtil::getUint64SomeBit(std::uint64_t value, int n1, int n2) {
  const unsigned low = Rest64(n2);
  return static_cast<std::uint32_t>((value & (kOnes64 >> Count64(n1)) & (kOnes64 << low)) >> low);
}

bool MathUtil::GetBit(std::int32_t mask, int index) {
  return (static_cast<std::uint32_t>(mask) & (1u << Count32(index))) != 0;
}

void MathUtil::SetBit(std::int32_t& mask, int index) {
  mask = static_cast<std::int32_t>(static_cast<std::uint32_t>(mask) | (1u << Count32(index)));
}

float MathUtil::DistanceBetweenTwoPoints(float x1, float y1, float x2, float y2) {
  return std::sqrt(Square(x1 - x2) + Square(y1 - y2));
}

float MathUtil::EvaluatePointToLine(float x, float y, float x1, float y1, float x2, float y2) {
  return (x1 - x2) * y + (y2 - y1) * x + x2 * y1 - x1 * y2;
}

float MathUtil::DistanceFromPointToLine(float x, float y, float x1, float y1, float x2, float y2) {
  return std::fabs(EvaluatePointToLine(x, y, x1, y1, x2, y2)) /
         DistanceBetweenTwoPoints(x1, y1, x2, y2);
}

bool MathUtil::IsPointInTriangle(float x, float y, float x1, float y1, float x2, float y2, float x3,
                                 float y3) {
  const float d1 = EvaluatePointToLine(x, y, x1, y1, x2, y2);
  const float d2 = EvaluatePointToLine(x, y, x2, y2, x3, y3);
  const float d3 = EvaluatePointToLine(x, y, x3, y3, x1, y1);
  return !(d1 * d2 < 0 || d2 * d3 < 0);
}

bool MathUtil::IsCircleIntersectLineSeg(float x, float y, float r, float x1, float y1, float x2,
                                        float y2) {
  const float length = DistanceBetweenTwoPoints(x1, y1, x2, y2);
  const float ux = (x2 - x1) / length;
  const float uy = (y2 - y1) / length;
  const float d = (x - x1) * ux + (y - y1) * uy;
  float nearX = x1 + d * ux;
  float nearY = y1 + d * uy;
  if (d <= 0) {
    nearX = x1;
    nearY = y1;
  } else if (length <= d) {
    nearX = x2;
    nearY = y2;
  }
  return Square(x - nearX) + Square(y - nearY) <= r * r;
}

bool MathUtil::IsCircleIntersectRectangle(float x, float y, float r, float x0, float y0, float x1,
                                          float y1, float x2, float y2) {
  const float h1 = DistanceBetweenTwoPoints(x0, y0, x1, y1);
  const float h2 = DistanceBetweenTwoPoints(x0, y0, x2, y2);
  const float u = DistanceFromPointToLine(x, y, x0, y0, x1, y1);
  const float w = DistanceFromPointToLine(x, y, x0, y0, x2, y2);
  if (u > h2 + r || w > h1 + r) return false;
  if (u <= h2 || w <= h1) return true;
  return Square(u - h2) + Square(w - h1) <= r * r;
}

bool MathUtil::IsCircleIntersectFan(float x, float y, float r, float x1, float y1, float x2,
                                    float y2, float theta) {
  const float vx = x2 - x1;
  const float vy = y2 - y1;
  const float radius = std::sqrt(vx * vx + vy * vy);
  if (Square(x - x1) + Square(y - y1) > Square(radius + r)) return false;
  const double half = static_cast<double>(theta) / 2;
  const auto rotate = [&](double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return qm::engine::Vector2{static_cast<float>(x1 + (vx * c - vy * s)),
                               static_cast<float>(y1 + (vx * s + vy * c))};
  };
  const auto a = rotate(half);
  const auto b = rotate(-half);
  if (EvaluatePointToLine(x, y, x1, y1, a.x, a.y) >= 0 &&
      EvaluatePointToLine(x, y, b.x, b.y, x1, y1) >= 0) {
    return true;
  }
  return IsCircleIntersectLineSeg(x, y, r, x1, y1, a.x, a.y) ||
         IsCircleIntersectLineSeg(x, y, r, x1, y1, b.x, b.y);
}

bool MathUtil::isCollisionWithCircle(float x1, float y1, float x2, float y2, float r1, float r2) {
  const double dx = static_cast<double>(x1) - x2;
  const double dy = static_cast<double>(y1) - y2;
  return std::sqrt(dx * dx + dy * dy) <= static_cast<double>(r1) + r2;
}

float MathUtil::Vec2ToAngle(qm::engine::Vector2 v) {
  return std::atan2(v.y, v.x) * 57.29578f;
}

qm::engine::Vector2 MathUtil::AngleToVec2(float angle) {
  return {std::cos(angle * 0.017453292f), std::sin(angle * 0.017453292f)};
}

}  // namespace ZaraDuz::Util
