/*
 * Works out angles, distances, directions, line crossings and curve points, mostly on the XZ
 * plane. Angles are in degrees, and headings start at +z and turn toward +x. GetLineOrient and
 * GetOffsetPos share that convention, so a heading read from one can be walked with the other.
 */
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
  // fmod leaves a value strictly between -360 and 360, so one correction is enough to reach -180
  // up to but not including 180. 190 becomes -170, and 180 becomes -180.
  float r = std::fmod(angle, 360.0f);
  if (r < -180.0f) r += 360.0f;
  if (r >= 180.0f) r -= 360.0f;
  return r;
}

float AngleFit2(float angle) {
  float r = std::fmod(angle, 360.0f);
  // fmod keeps the sign of its input, so -90 has to be lifted to 270.
  if (r < 0) r += 360.0f;
  return r;
}

float GetLineOrient(float x1, float z1, float x2, float z2) {
  const float dx = x2 - x1, dz = z2 - z1;
  const float length = std::sqrt(dx * dx + dz * dz);
  // Points this close have no usable direction, and dz / length could divide by zero.
  if (length < 0.0001f) return 0.0f;
  const float a = std::acos(dz / length);
  if (std::isnan(a)) return 0.0f;
  float heading = TranslateOrient(a);
  // acos covers only 0 to 180, so the sign of dx picks the side: toward -x, 90 becomes 270.
  if (dx < 0) heading = NormalizeAngle(-heading);
  return heading;
}

// No positive float lies below denorm_min, so this is true only for a difference of exactly 0.
bool FloatEqual(float a, float b) { return std::fabs(a - b) < std::numeric_limits<float>::denorm_min(); }

bool IsFloatEqual(float a, float b) {
  const float d = a - b;
  return d > -0.000001f && d < 0.000001f;
}

float Distance(engine::Vector3 pos1, engine::Vector3 pos2) { return (pos1 - pos2).magnitude(); }

float Distance2D(engine::Vector3 pos1, engine::Vector3 pos2) {
  const float dx = pos1.x - pos2.x, dz = pos1.z - pos2.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool IsDistanceLonger(engine::Vector3 pos1, engine::Vector3 pos2, float distance) {
  return (pos1 - pos2).sqrMagnitude() > distance * distance;
}

float SQDistanceInXZ(engine::Vector3 src, engine::Vector3 dst) {
  const float dx = src.x - dst.x, dz = src.z - dst.z;
  return dx * dx + dz * dz;
}

bool IsInSQDistanceXZ(engine::Vector3 src, engine::Vector3 dst, float distance) {
  // distance is the plain distance, squared here to save a root; the border counts as inside.
  return SQDistanceInXZ(src, dst) <= distance * distance;
}

engine::Vector3 GetOffsetPos(engine::Vector3 pos, float orient, float offsetDis) {
  const float r = orient * 0.017453292f;
  return {pos.x + std::sin(r) * offsetDis, pos.y, pos.z + std::cos(r) * offsetDis};
}

engine::Vector3 Direction2D(engine::Vector3 pos1, engine::Vector3 pos2) {
  engine::Vector3 d = pos2 - pos1;
  d.y = 0;
  const float length = d.magnitude();
  // Written as a negated test so that a NaN length also gives zero.
  if (!(length > 0.00001f)) return engine::Vector3::zero;
  return d / length;
}

engine::Vector3 EulerFit(engine::Vector3 euler) { return {AngleFit(euler.x), AngleFit(euler.y), AngleFit(euler.z)}; }

// Moves dest by whole turns to lie nearest begin: from 350 to 10 the difference -340 fits to 20,
// giving 370, so blending turns 20 degrees forward.
engine::Vector3 GetSmoothEulerDest(engine::Vector3 begin, engine::Vector3 dest) { return begin + EulerFit(dest - begin); }

engine::Vector3 TrimEulerTarget(engine::Vector3 begin, engine::Vector3 end) { return GetSmoothEulerDest(begin, end); }

bool GetCrossPoint(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3, engine::Vector2 p4,
                   engine::Vector2& result) {
  // Vertical lines are set apart because their slope would divide by zero. The lines are endless,
  // so a crossing beyond the given points counts too.
  const bool vertical1 = p1.x == p2.x, vertical2 = p3.x == p4.x;
  float x, y;
  if (!vertical1 && !vertical2) {
    const float a = (p2.y - p1.y) / (p2.x - p1.x);
    const float b = (p4.y - p3.y) / (p4.x - p3.x);
    if (a == b) return false;
    // Solves p1.y + a * (x - p1.x) = p3.y + b * (x - p3.x) for x. Through (0,0), (1,1) and (0,2),
    // (1,1), a is 1 and b is -1, so x = 2 / 2 = 1.
    x = (p3.y - p1.y + a * p1.x - b * p3.x) / (a - b);
    y = p1.y + a * (x - p1.x);
  } else if (!vertical1) {
    const float a = (p2.y - p1.y) / (p2.x - p1.x);
    x = p3.x;
    y = p1.y - (p1.x - p3.x) * a;
  } else if (!vertical2) {
    const float b = (p4.y - p3.y) / (p4.x - p3.x);
    x = p1.x;
    y = p3.y - (p3.x - p1.x) * b;
  } else {
    return false;
  }
  result = {x, y};
  return true;
}

// The limit is on the squared length, so points closer than 0.001 are equal.
bool IsVector3Equal(engine::Vector3 a, engine::Vector3 b) { return (a - b).sqrMagnitude() < 0.000001f; }

engine::Vector3 Bezier2Vector3(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t) {
  // Clamping keeps the point between p0 and p2. At t = 0.5 the weights are 0.25, 0.5 and 0.25.
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const float u = 1 - t;
  return u * u * p0 + 2 * t * u * p1 + t * t * p2;
}

engine::Vector3 Bezier3Vector3(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                               float t) {
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const float u = 1 - t;
  return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
}

}  // namespace Helper
