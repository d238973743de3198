#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/transform.h"

namespace engine {

namespace {

float LargestScale(const Transform& t) {
  Vector3 s = t.lossyScale();
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds Ball(Vector3 c, float r) { return Bounds(c, Vector3(r, r, r) * 2.0f); }

}  // namespace

Bounds BoxCollider::bounds() const {
  const Transform& t = transform();
  Vector3 h = size * 0.5f;
  Bounds b(t.PointToWorld(center - h), Vector3::zero);
  for (int i = 1; i < 8; ++i)
    b.Encapsulate(t.PointToWorld(center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)));
  return b;
}

Bounds SphereCollider::bounds() const {
  const Transform& t = transform();
  return Ball(t.PointToWorld(center), std::fabs(radius) * LargestScale(t));
}

Bounds CapsuleCollider::bounds() const {
  const Transform& t = transform();
  float r = std::fabs(radius);
  float half = std::max(height * 0.5f - r, 0.0f);
  Vector3 axis = direction == X ? Vector3::right : direction == Z ? Vector3::forward : Vector3::up;
  float wr = r * LargestScale(t);
  Bounds b = Ball(t.PointToWorld(center + axis * half), wr);
  b.Encapsulate(Ball(t.PointToWorld(center - axis * half), wr));
  return b;
}

}  // namespace engine
