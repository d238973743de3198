/*
 * Checks planes, rays, axis-aligned boxes and rectangles, with most weight on edges: touching,
 * parallel, behind and inverted input. Ray tests compare both the hit flag and the distance, since
 * a plane reports a distance on a miss too. Box and rectangle tests change one object step by
 * step, so later expectations depend on the earlier calls.
 */
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"

namespace engine {
namespace {

TEST(Plane, IntersectRay) {
  Plane ground(Vector3::up, Vector3(0, 2, 0));  // y = 2
  struct Case { Vector3 origin, dir; bool hit; float distance; };
  // Ray normalizes its direction, so distances are true lengths: falling 8 along (0, -1, 1) covers
  // 8 * sqrt(2).
  const Case cases[] = {
      {{0, 10, 0}, Vector3::down, true, 8},
      {{3, 10, -1}, {0, -1, 1}, true, 8 * std::sqrt(2.0f)},
      {{0, -4, 0}, Vector3::up, true, 6},
      // Parallel: no hit and distance 0.
      {{0, 10, 0}, Vector3::forward, false, 0},
      {{0, 2, 0}, Vector3::right, false, 0},
      // Pointing away: no hit, the distance is negative (the plane is behind).
      {{0, 10, 0}, Vector3::up, false, -8},
      {{0, 10, 0}, {0, 1, 1}, false, -8 * std::sqrt(2.0f)},
      // Starting on the plane.
      {{5, 2, 5}, Vector3::down, false, 0},
  };
  for (const auto& c : cases) {
    Ray ray(c.origin, c.dir);
    // The odd start value shows that Intersect writes the distance even when it returns false.
    float d = 123;
    EXPECT_EQ(ground.Intersect(ray, d), c.hit) << ray.ToString();
    EXPECT_NEAR(d, c.distance, 1e-4f) << ray.ToString();
  }
  // Parallel ray: the point at the returned distance is the origin itself; a ray pointing away
  // gives the point behind its origin.
  float d;
  Ray flat({1, 5, 1}, Vector3::forward);
  ground.Intersect(flat, d);
  EXPECT_EQ(flat.GetPoint(d), Vector3(1, 5, 1));
  // From y = 5 the plane at y = 2 is 3 below, so the distance is -3 * sqrt(2) and the point moves
  // by -3 in both y and z.
  Ray away({0, 5, 0}, {0, 1, 1});
  ground.Intersect(away, d);
  EXPECT_TRUE(ApproxEqual(away.GetPoint(d), {0, 2, -3}, 1e-4f));
}

TEST(Plane, SidesAndConstruction) {
  // Point order sets the side the normal faces: (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = (0, 1,
  // 0). Swapping two points would flip it.
  Plane p = Plane::FromPoints({0, 1, 0}, {0, 1, 1}, {1, 1, 0});
  EXPECT_TRUE(ApproxEqual(p.normal, Vector3::up));
  // A point is on the plane when dot(normal, point) + distance is 0, so the plane y = 1 stores -1.
  EXPECT_NEAR(p.distance, -1, 1e-6f);
  EXPECT_TRUE(p.GetSide({0, 3, 0}));
  EXPECT_FALSE(p.GetSide({0, 0, 0}));
  EXPECT_TRUE(p.SameSide({0, 3, 0}, {9, 2, -9}));
  EXPECT_EQ(p.GetDistanceToPoint({4, 6, 4}), 5);
  EXPECT_EQ(p.ClosestPointOnPlane({4, 6, 4}), Vector3(4, 1, 4));
  EXPECT_EQ(p.flipped().GetDistanceToPoint({4, 6, 4}), -5);
  EXPECT_EQ(Plane(Vector3(0, 0, 4), 2).normal, Vector3::forward);
  EXPECT_EQ(Ray(Vector3::zero, {0, 0, 9}).direction, Vector3::forward);
}

TEST(Bounds, EncapsulateContainsIntersects) {
  // The constructor takes centre and full size, not two corners; MinMax takes the corners.
  Bounds b({1, 1, 1}, {2, 2, 2});
  EXPECT_EQ(b.min(), Vector3(0, 0, 0));
  EXPECT_EQ(b.max(), Vector3(2, 2, 2));
  EXPECT_TRUE(b.Contains({2, 2, 2}));  // faces included
  EXPECT_FALSE(b.Contains({2, 2, 2.01f}));
  b.Encapsulate(Vector3(-2, 1, 5));
  EXPECT_EQ(b.min(), Vector3(-2, 0, 0));
  EXPECT_EQ(b.max(), Vector3(2, 2, 5));
  // This box spans y from 9.5 to 10.5, so only the top of b grows.
  b.Encapsulate(Bounds({0, 10, 0}, {1, 1, 1}));
  EXPECT_EQ(b.max(), Vector3(2, 10.5f, 5));
  // Sharing a single corner counts as intersecting, in contrast to Rect::Overlaps, where touching
  // edges do not.
  EXPECT_TRUE(Bounds::MinMax({0, 0, 0}, {1, 1, 1}).Intersects(Bounds::MinMax({1, 1, 1}, {2, 2, 2})));
  EXPECT_FALSE(Bounds::MinMax({0, 0, 0}, {1, 1, 1}).Intersects(Bounds::MinMax({1, 1, 1.5f}, {2, 2, 2})));
  EXPECT_EQ(Bounds::MinMax({0, 0, 0}, {2, 2, 2}).SqrDistance({5, 1, 1}), 9);
  Bounds e({0, 0, 0}, {2, 2, 2});
  // Expand adds to the full size, so 2 becomes 4 and each face moves out by 1.
  e.Expand(2);
  EXPECT_EQ(e.size(), Vector3(4, 4, 4));
}

TEST(Bounds, IntersectRay) {
  Bounds box = Bounds::MinMax({-1, -1, -1}, {1, 1, 1});
  struct Case { Vector3 origin, dir; bool hit; float distance; };
  const Case cases[] = {
      {{0, 0, -5}, Vector3::forward, true, 4},
      {{0, 0, 0}, Vector3::right, true, 0},
      {{0, 0, 5}, Vector3::forward, false, 0},
      {{0, 3, -5}, Vector3::forward, false, 0},
      {{-5, -5, 0}, {1, 1, 0}, true, 4 * std::sqrt(2.0f)},
  };
  // A ray starting inside hits at distance 0, and a box wholly behind the origin is a miss. The
  // distance is compared only on a hit.
  for (const auto& c : cases) {
    float d = 0;
    EXPECT_EQ(box.IntersectRay(Ray(c.origin, c.dir), d), c.hit) << c.origin.ToString();
    if (c.hit) {
      EXPECT_NEAR(d, c.distance, 1e-4f);
    }
  }
}

TEST(Rect, MovingAMinEdgeKeepsTheMaxEdge) {
  Rect r(0, 0, 1, 1);
  r.SetXMin(-0.2f);
  // The height becomes 1 - 0.1 = 0.9; changing y alone would shift the top edge to 1.1.
  r.SetYMin(0.1f);
  EXPECT_FLOAT_EQ(r.xMax(), 1);
  EXPECT_FLOAT_EQ(r.yMax(), 1);
  EXPECT_FLOAT_EQ(r.width, 1.2f);
  EXPECT_FLOAT_EQ(r.height, 0.9f);
  // Back to 0: the right and top edges still at 1.
  r.SetXMin(0);
  r.SetYMin(0);
  EXPECT_EQ(r, Rect(0, 0, 1, 1));
  // A max edge keeps the min edge.
  r.SetXMax(3);
  EXPECT_EQ(r, Rect(0, 0, 3, 1));
  r.SetMin({1, 0.5f});
  EXPECT_EQ(r, Rect(1, 0.5f, 2, 0.5f));
  r.SetMax({2, 2});
  EXPECT_EQ(r, Rect(1, 0.5f, 1, 1.5f));
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
  Rect c(0, 0, 4, 2);
  // SetCenter moves the rectangle and keeps its size: 10 - 4 / 2 = 8 and 10 - 2 / 2 = 9.
  c.SetCenter({10, 10});
  EXPECT_EQ(c, Rect(8, 9, 4, 2));
  EXPECT_EQ(c.center(), Vector2(10, 10));
}

TEST(Rect, ContainsAndOverlaps) {
  Rect r(0, 0, 2, 1);
  struct Case { Vector2 p; bool in; };
  // Min edges are inside and max edges outside, so rectangles side by side never both claim a
  // point.
  const Case cases[] = {{{0, 0}, true}, {{1, 0.5f}, true}, {{2, 0.5f}, false}, {{1, 1}, false}, {{-0.01f, 0}, false}};
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.in) << c.p.ToString();
  // Negative sizes cover the same area as r, but count only when the extra argument is true.
  Rect inverse(2, 1, -2, -1);
  EXPECT_FALSE(inverse.Contains({1, 0.5f}));
  EXPECT_TRUE(inverse.Contains({1, 0.5f}, true));
  EXPECT_TRUE(r.Overlaps(Rect(1.5f, 0.5f, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(2, 0, 1, 1)));  // touching edges
  EXPECT_FALSE(r.Overlaps(inverse));
  EXPECT_TRUE(r.Overlaps(inverse, true));
  // The normalized y of 2 is clamped to 1, so the result stays on the top edge.
  EXPECT_EQ(Rect::NormalizedToPoint(r, {0.5f, 2}), Vector2(1, 1));
  EXPECT_EQ(Rect::PointToNormalized(r, {1, 0.25f}), Vector2(0.5f, 0.25f));
  EXPECT_EQ(Rect(0, 0, 1, 0.5f).ToString(), "(x:0.00, y:0.00, width:1.00, height:0.50)");
}

}  // namespace
}  // namespace engine
