// Plane, ray, bounds and rect.
#include <utility>

#include "engine/format.h"
#include "engine/math/bounds.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"

namespace engine {

std::string Ray::ToString() const {
  return "Origin: " + origin.ToString() + ", Dir: " + direction.ToString();
}

Plane Plane::FromPoints(Vector3 a, Vector3 b, Vector3 c) {
  // The order of the points decides which way the normal faces; swapping b and c flips it.
  return Plane(Vector3::Cross(b - a, c - a), a);
}

bool Plane::Intersect(const Ray& ray, float& hitDistance) const {
  float along = Vector3::Dot(ray.direction, normal);
  // Points on the plane satisfy dot(normal, p) + distance = 0. For normal (0, 1, 0) and distance
  // -2, a ray from y 5 pointing straight down has along -1 and toPlane -3, so it hits at 3.
  float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
  if (Approximately(along, 0.0f)) {
    hitDistance = 0;
    return false;
  }
  hitDistance = toPlane / along;
  // A plane behind the origin returns false but still leaves its negative distance in hitDistance;
  // a ray starting on the plane returns false as well.
  return hitDistance > 0;
}

std::string Plane::ToString() const {
  return "(normal:" + normal.ToString() + ", distance:" + FormatValue(Value(distance), "F1") + ")";
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Slabs: the entry distance is the latest entry over the three axes, the exit the earliest exit.
  Vector3 lo = min(), hi = max();
  float tEnter = -kInfinity, tExit = kInfinity;
  for (int axis = 0; axis < 3; ++axis) {
    float o = ray.origin[axis], d = ray.direction[axis];
    // A ray parallel to this slab either misses or is not limited by it. Handling it here avoids 0
    // / 0 for an origin lying on a face.
    if (d == 0) {
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
    // A negative direction meets the high face first.
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tEnter) tEnter = t0;
    if (t1 < tExit) tExit = t1;
  }
  if (tEnter > tExit || tExit < 0) return false;
  // An origin inside the box gives 0. The value is in multiples of the direction's length, and on
  // a miss distance is not written.
  distance = tEnter > 0 ? tEnter : 0;
  return true;
}

std::string Bounds::ToString() const {
  return "Center: " + center.ToString() + ", Extents: " + extents.ToString();
}

bool Rect::Contains(Vector2 p, bool allowInverse) const {
  float x0 = xMin(), x1 = xMax(), y0 = yMin(), y1 = yMax();
  if (allowInverse) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
  }
  // The low edges belong to the rect and the high edges do not, so of two rects sharing an edge
  // only one contains a point on it. Without allowInverse, a rect of negative size contains
  // nothing.
  return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

bool Rect::Overlaps(const Rect& o, bool allowInverse) const {
  Rect a = *this, b = o;
  if (allowInverse) {
    for (Rect* r : {&a, &b}) {
      // Rewrites a negative size as the same area with a positive one: x 5, width -3 becomes x 2,
      // width 3. This works on copies, so neither input changes.
      if (r->width < 0) { r->x += r->width; r->width = -r->width; }
      if (r->height < 0) { r->y += r->height; r->height = -r->height; }
    }
  }
  // Strict comparisons, so rects that merely touch do not overlap.
  return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

Vector2 Rect::NormalizedToPoint(const Rect& r, Vector2 n) {
  return {LerpUnclamped(r.x, r.xMax(), Clamp01(n.x)), LerpUnclamped(r.y, r.yMax(), Clamp01(n.y))};
}

Vector2 Rect::PointToNormalized(const Rect& r, Vector2 p) {
  return {InverseLerp(r.x, r.xMax(), p.x), InverseLerp(r.y, r.yMax(), p.y)};
}

std::string Rect::ToString() const {
  return "(x:" + FormatValue(Value(x), "F2") + ", y:" + FormatValue(Value(y), "F2") +
         ", width:" + FormatValue(Value(width), "F2") + ", height:" + FormatValue(Value(height), "F2") + ")";
}

}  // namespace engine
