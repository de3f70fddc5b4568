#pragma once

// The classic easing equations in their four-argument form: t the current time, b the start
// value, c the total change and d the duration. Each returns b at t = 0 and b + c at t = d, except
// `ExpoEaseIn`, which ends at b + 0.999 c. Arithmetic is in 32-bit floats; powers of two and
// trigonometry are taken in double precision from float arguments. Any thread.

namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween {

struct ConcreteEaseMethods {
  static constexpr double _2PI = 6.2831854820251465;
  // Underscore last: a leading one before a capital letter is reserved in C++.
  static constexpr double HALF_PI_ = 1.5707963705062866;

  static float LinearEaseNone(float t, float b, float c, float d);
  static float LinearEaseIn(float t, float b, float c, float d);
  static float LinearEaseOut(float t, float b, float c, float d);
  static float LinearEaseInOut(float t, float b, float c, float d);
  static float BackEaseIn(float t, float b, float c, float d);
  static float BackEaseOut(float t, float b, float c, float d);
  static float BackEaseInOut(float t, float b, float c, float d);
  static float BackEaseInFull(float t, float b, float c, float d, float s);
  static float BackEaseOutFull(float t, float b, float c, float d, float s);
  static float BackEaseInOutFull(float t, float b, float c, float d, float s);
  static float BounceEaseIn(float t, float b, float c, float d);
  static float BounceEaseOut(float t, float b, float c, float d);
  static float BounceEaseInOut(float t, float b, float c, float d);
  static float CircleEaseIn(float t, float b, float c, float d);
  static float CircleEaseOut(float t, float b, float c, float d);
  static float CircleEaseInOut(float t, float b, float c, float d);
  static float CubicEaseIn(float t, float b, float c, float d);
  static float CubicEaseOut(float t, float b, float c, float d);
  static float CubicEaseInOut(float t, float b, float c, float d);
  static float ElasticEaseIn(float t, float b, float c, float d);
  static float ElasticEaseOut(float t, float b, float c, float d);
  static float ElasticEaseInOut(float t, float b, float c, float d);
  static float ElasticEaseInFull(float t, float b, float c, float d, float a, float p);
  static float ElasticEaseOutFull(float t, float b, float c, float d, float a, float p);
  static float ElasticEaseInOutFull(float t, float b, float c, float d, float a, float p);
  static float ExpoEaseIn(float t, float b, float c, float d);
  static float ExpoEaseOut(float t, float b, float c, float d);
  static float ExpoEaseInOut(float t, float b, float c, float d);
  static float QuadEaseIn(float t, float b, float c, float d);
  static float QuadEaseOut(float t, float b, float c, float d);
  static float QuadEaseInOut(float t, float b, float c, float d);
  static float QuartEaseIn(float t, float b, float c, float d);
  static float QuartEaseOut(float t, float b, float c, float d);
  static float QuartEaseInOut(float t, float b, float c, float d);
  static float QuintEaseIn(float t, float b, float c, float d);
  static float QuintEaseOut(float t, float b, float c, float d);
  static float QuintEaseInOut(float t, float b, float c, float d);
  static float SineEaseIn(float t, float b, float c, float d);
  static float SineEaseOut(float t, float b, float c, float d);
  static float SineEaseInOut(float t, float b, float c, float d);
  static float StrongEaseIn(float t, float b, float c, float d);
  static float StrongEaseOut(float t, float b, float c, float d);
  static float StrongEaseInOut(float t, float b, float c, float d);
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::Tween
