#pragma once

// Bit-field, clock and 2D geometry functions. Shift counts are taken modulo the width (32 or
// 64), so no count is undefined. Geometry is in single precision unless a function says
// otherwise; angles are in degrees except the fan's opening angle. Stateless; any thread.

#include <cstdint>

#include "platform/engine/vectors.h"

namespace ZaraDuz::Util {

class MathUtil {
 public:
  static constexpr float SpringFactor = 0.2f;
  static constexpr float DampingFactor = 0.8944272f;
  static constexpr std::uint32_t cSignMask = 0x80000000u;

  // Local time in milliseconds since 0001-01-01 00:00.
  static std::int64_t NowMillisecond();
  // Local wall-clock time minus 1970-01-01 00:00, in whole milliseconds (halves away from zero):
  // east of UTC this exceeds the epoch time by the zone offset.
  static std::uint64_t GetTimeNow();

  // Bits n1 up to n2 - 1, counted from the most significant bit (position 0).
  static std::uint32_t getIntegerSomeBit(std::uint32_t value, int n1, int n2);
  // Bits n1 up to n2 - 1, counted from the least significant bit.
  static std::uint32_t getIntegerSomeBit_FromLow(std::uint32_t value, int n1, int n2);
  static std::uint64_t getIntegerSomeBit64_FromLow(std::uint64_t value, int n1, int n2);
  // `getIntegerSomeBit` on 64 bits, truncated to the low 32 bits.
  static std::uint32_t getUint64SomeBit(std::uint64_t value, int n1, int n2);
  static bool GetBit(std::int32_t mask, int index);
  static void SetBit(std::int32_t& mask, int index);

  static float DistanceBetweenTwoPoints(float x1, float y1, float x2, float y2);
  // Positive, zero or negative by the side of the directed line (x1, y1) -> (x2, y2).
  static float EvaluatePointToLine(float x, float y, float x1, float y1, float x2, float y2);
  static float DistanceFromPointToLine(float x, float y, float x1, float y1, float x2, float y2);
  // Points on an edge are inside.
  static bool IsPointInTriangle(float x, float y, float x1, float y1, float x2, float y2, float x3,
                                float y3);
  static bool IsCircleIntersectLineSeg(float x, float y, float r, float x1, float y1, float x2,
                                       float y2);
  // (x0, y0) the rectangle's centre; (x1, y1) and (x2, y2) the midpoints of two adjacent sides.
  static bool IsCircleIntersectRectangle(float x, float y, float r, float x0, float y0, float x1,
                                         float y1, float x2, float y2);
  // A sector with apex (x1, y1), axis (x2 - x1, y2 - y1) as long as its radius, and full
  // opening angle `theta` in radians.
  static bool IsCircleIntersectFan(float x, float y, float r, float x1, float y1, float x2,
                                   float y2, float theta);
  // The centres are at most r1 + r2 apart (in double precision).
  static bool isCollisionWithCircle(float x1, float y1, float x2, float y2, float r1, float r2);
  static float Vec2ToAngle(qm::engine::Vector2 v);
  static qm::engine::Vector2 AngleToVec2(float angle);
};

}  // namespace ZaraDuz::Util
