#pragma once
// Plane of points p with Dot(normal, p) + distance == 0; the normal side is positive.
#include <string>

#include "engine/math/ray.h"

namespace engine {

struct Plane {
  Vector3 normal = Vector3::up;
  float distance = 0;

  constexpr Plane() = default;
  // The normal is normalised.
  Plane(Vector3 normal_, float distance_) : normal(normal_.normalized()), distance(distance_) {}
  Plane(Vector3 normal_, Vector3 point) : normal(normal_.normalized()), distance(-Vector3::Dot(normal, point)) {}
  // Through three points, the normal by the left-hand rule: Cross(b - a, c - a).
  static Plane FromPoints(Vector3 a, Vector3 b, Vector3 c);

  constexpr float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  constexpr bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0; }
  constexpr bool SameSide(Vector3 a, Vector3 b) const { return GetSide(a) == GetSide(b); }
  constexpr Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  constexpr Plane flipped() const { Plane f; f.normal = -normal; f.distance = -distance; return f; }

  // Distance along the ray to the plane. True only when the ray meets the plane ahead of its
  // origin. A ray parallel to the plane gives false and distance 0; a plane behind the origin
  // gives false and the (negative) distance to it.
  bool Intersect(const Ray& ray, float& hitDistance) const;

  std::string ToString() const;
};

}  // namespace engine
