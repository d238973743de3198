#pragma once
// Helper: float geometry of world positions and headings (the battle has its own fixed-point
// math). The ground plane is x and z, y is height; a heading is in degrees, 0 along +z and
// 90 along +x. Remainders keep the sign of the dividend.
#include <cstdint>

namespace Helper {

constexpr float Angle2Radian(float angle) { return angle * 0.017453292f; }
constexpr float Radian2Angle(float radian) { return radian * 57.29578f; }

// Into [-180, 180).
float AngleFit(float angle);
// Into [0, 360).
float AngleFit2(float angle);

// Heading in [0, 360) from (x1, z1) towards (x2, z2); 0 for points closer than 0.0001.
float GetLineOrient(float x1, float z1, float x2, float z2);

// Exact equality in effect (the difference is below the smallest float).
bool FloatEqual(float a, float b);
// The difference lies strictly within +-0.000001.
bool IsFloatEqual(float a, float b);

}  // namespace Helper
