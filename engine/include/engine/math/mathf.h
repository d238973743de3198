#pragma once
// Scalar helpers of the float math kit. Angles are in degrees at the API.
// Everything here is deterministic for a given input: no fused multiply-adds (the build sets
// -ffp-contract=off) and no dependence on the floating-point environment.
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

template <class T>
constexpr T Clamp(T value, T min, T max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// Steps from current towards target by at most maxDelta, never past it.
constexpr float MoveTowards(float current, float target, float maxDelta) {
  float d = target - current;
  if ((d < 0 ? -d : d) <= maxDelta) return target;
  return current + Sign(d) * maxDelta;
}

// t wrapped into [0, length] (length itself only by rounding just below a multiple);
// 0 for a length that is not positive.
float Repeat(float t, float length);
// t bounced between 0 and length.
float PingPong(float t, float length);

// Shortest signed difference target - current in (-180, 180].
float DeltaAngle(float current, float target);
// Interpolates angles the short way round; t is clamped.
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);

// Critically damped approach of current to target (a spring that never overshoots).
// `velocity` is carried between calls; smoothTime is roughly the time to reach the target;
// maxSpeed caps the speed (kInfinity for none). A step with deltaTime <= 0 changes nothing.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

// Equal within a relative tolerance of 1e-6 (and a tiny absolute one near zero).
bool Approximately(float a, float b);

// Nearest integer value, halves to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
float RoundHalfEven(float x);
double RoundHalfEven(double x);

// Float to int32 toward zero, saturating at the int32 range; NaN gives 0.
constexpr int32_t FloatToIntSaturate(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}
constexpr int32_t FloatToIntSaturate(float x) { return FloatToIntSaturate(static_cast<double>(x)); }

// Saturating as FloatToIntSaturate after the named rounding.
int32_t RoundToInt(float x);  // halves to even
int32_t FloorToInt(float x);
int32_t CeilToInt(float x);

}  // namespace engine
