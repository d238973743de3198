#pragma once
// Helper: float geometry of world positions and headings (the battle has its own fixed-point
// math). The ground plane is x and z, y is height; a heading is in degrees, 0 along +z and
// 90 along +x. Remainders keep the sign of the dividend.
#include <cstdint>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace Helper {

constexpr float Angle2Radian(float angle) { return angle * 0.017453292f; }
constexpr float Radian2Angle(float radian) { return radian * 57.29578f; }

// Into [-180, 180).
float AngleFit(float angle);
// Into [0, 360).
float AngleFit2(float angle);

// Heading in [0, 360) from (x1, z1) towards (x2, z2); 0 for points closer than 0.0001.
float GetLineOrient(float x1, float z1, float x2, float z2);

float Distance(engine::Vector3 pos1, engine::Vector3 pos2);
// Distance on the ground plane (x and z).
float Distance2D(engine::Vector3 pos1, engine::Vector3 pos2);
// Strictly farther apart than `distance`.
bool IsDistanceLonger(engine::Vector3 pos1, engine::Vector3 pos2, float distance);
float SQDistanceInXZ(engine::Vector3 src, engine::Vector3 dst);
// At most `distance` apart on the ground plane.
bool IsInSQDistanceXZ(engine::Vector3 src, engine::Vector3 dst, float distance);
// pos moved offsetDis along the heading `orient`, height kept.
engine::Vector3 GetOffsetPos(engine::Vector3 pos, float orient, float offsetDis);
// Unit ground direction from pos1 to pos2; zero when they are within 0.00001 on the ground.
engine::Vector3 Direction2D(engine::Vector3 pos1, engine::Vector3 pos2);
constexpr engine::Vector3 IgnoreHeight(engine::Vector3 point) { return {point.x, 0, point.z}; }

// AngleFit on each axis.
engine::Vector3 EulerFit(engine::Vector3 euler);
// dest reached from begin by the shortest turn on each axis: (0,350,0) to (0,10,0) is (0,370,0).
engine::Vector3 GetSmoothEulerDest(engine::Vector3 begin, engine::Vector3 dest);
engine::Vector3 TrimEulerTarget(engine::Vector3 begin, engine::Vector3 end);

// Where the (unbounded) line through p1, p2 meets the line through p3, p4. False, leaving
// result unchanged, for parallel or identical lines. Floats are compared exactly.
bool GetCrossPoint(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3, engine::Vector2 p4,
                   engine::Vector2& result);
constexpr float Cross(engine::Vector2 a, engine::Vector2 b) { return a.x * b.y - a.y * b.x; }

// Exact equality in effect (the difference is below the smallest float).
bool FloatEqual(float a, float b);
// The difference lies strictly within +-0.000001.
bool IsFloatEqual(float a, float b);
// Squared distance below 0.000001.
bool IsVector3Equal(engine::Vector3 a, engine::Vector3 b);

// Bezier points; t is clamped to [0, 1].
engine::Vector3 Bezier2Vector3(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, float t);
engine::Vector3 Bezier3Vector3(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                               float t);

}  // namespace Helper
