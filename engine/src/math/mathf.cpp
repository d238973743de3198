/*
 * Scalar helpers for wrapping, angles in degrees, smoothing, tolerant comparison and rounding. The
 * angle functions build on Repeat through DeltaAngle, and the integer conversions saturate instead
 * of overflowing.
 */
#include "engine/math/mathf.h"

#include <cfloat>

namespace engine {

float Repeat(float t, float length) {
  if (!(length > 0)) return 0.0f;
  // floor makes negative input wrap upwards: Repeat(-30, 360) is 330. The clamp absorbs rounding
  // error, so the result can equal length itself and callers must allow for that.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // With length 2, an input of 2.5 gives 1.5: up to 2, then back down.
  return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // Picks the shorter way round, in (-180, 180]: from 350 to 10 is 20, from 10 to 350 is -20.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  // The goal is current + d, not target, so the step goes the short way: from 350 towards 20 it
  // aims at 380. The result is not wrapped back below 360.
  return MoveTowards(current, current + d, maxDelta);
}

// Critically damped spring, integrated with the usual rational approximation of exp(-omega dt).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  if (!(deltaTime > 0)) return current;
  // Keeps the division for omega finite when smoothTime is zero or negative.
  smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance the spring sees is what limits its speed. target is then moved to match,
  // which is why the real one is kept in originalTarget.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  // velocity carries the spring's state, so the caller must pass the same variable again on the
  // next step.
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never overshoot: arriving past the target snaps onto it and stops.
  if ((originalTarget - current > 0.0f) == (out > originalTarget)) {
    out = originalTarget;
    velocity = 0.0f;
  }
  return out;
}

bool Approximately(float a, float b) {
  float scale = std::fmax(std::fabs(a), std::fabs(b));
  // The tolerance grows with the larger value: about 0.001 at 1000. The small floor lets two zeros
  // compare as equal under the strict test.
  return std::fabs(b - a) < std::fmax(1e-6f * scale, FLT_MIN * 8.0f);
}

float RoundHalfEven(float x) {
  float r = std::round(x);  // halves away from zero
  // On a tie, rounding half of x and doubling gives the even neighbour: 2.5 becomes 2 *
  // round(1.25) = 2, and 3.5 becomes 4.
  if (std::fabs(x - std::trunc(x)) == 0.5f) r = 2.0f * std::round(x * 0.5f);
  return r;
}

double RoundHalfEven(double x) {
  double r = std::round(x);
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x * 0.5);
  return r;
}

int32_t RoundToInt(float x) { return FloatToIntSaturate(RoundHalfEven(x)); }
int32_t FloorToInt(float x) { return FloatToIntSaturate(std::floor(x)); }
int32_t CeilToInt(float x) { return FloatToIntSaturate(std::ceil(x)); }

}  // namespace engine
