#include "core/helper_geometry.h"

#include <cmath>
#include <limits>

namespace Helper {
namespace {

// The heading steps of GetLineOrient: remainder by 360, NaN to 0, negatives lifted by 360.
float NormalizeAngle(float angle) {
  float r = std::fmod(angle, 360.0f);
  if (std::isnan(r)) return 0.0f;
  if (r < 0) r += 360.0f;
  return r;
}

float TranslateOrient(float radian) { return NormalizeAngle(radian * 180.0f / 3.1415927f); }

}  // namespace

float AngleFit(float angle) {
  float r = std::fmod(angle, 360.0f);
  if (r < -180.0f) r += 360.0f;
  if (r >= 180.0f) r -= 360.0f;
  return r;
}

float AngleFit2(float angle) {
  float r = std::fmod(angle, 360.0f);
  if (r < 0) r += 360.0f;
  return r;
}

float GetLineOrient(float x1, float z1, float x2, float z2) {
  const float dx = x2 - x1, dz = z2 - z1;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (length < 0.0001f) return 0.0f;
  const float a = std::acos(dz / length);
  if (std::isnan(a)) return 0.0f;
  float heading = TranslateOrient(a);
  if (dx < 0) heading = NormalizeAngle(-heading);
  return heading;
}

bool FloatEqual(float a, float b) { return std::fabs(a - b) < std::numeric_limits<float>::denorm_min(); }

bool IsFloatEqual(float a, float b) {
  const float d = a - b;
  return d > -0.000001f && d < 0.000001f;
}

}  // namespace Helper
