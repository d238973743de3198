/*
 * Answers ray and overlap queries over the world's registered colliders, and tells components when
 * a pair that includes a trigger starts or stops overlapping. Colliders join a list when created
 * and leave it when destroyed; the list belongs to a Physics held by a per-world stage made on
 * first use. At the Fixed phase, Step finds the overlapping pairs, compares them with the contacts
 * kept from the step before and reports the differences. Ray tests run on snapshots, which carry
 * the shape as values plus a pointer back to the collider. The agents at the end only set
 * transforms.
 */
#include "engine/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "world_impl.h"

namespace engine {

namespace {

using HLA = detail::HookListAccess;

// Absolute values keep a mirrored (negative) scale from giving a negative radius. Round shapes
// stay round under uneven scale by taking the largest axis: radius 0.5 under scale (1, 3, 2)
// becomes 1.5.
float LargestScale(const Transform& t) {
  Vector3 s = t.lossyScale();
  return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds Ball(Vector3 c, float r) { return Bounds(c, Vector3(r, r, r) * 2.0f); }

// Bit n of the mask admits layer n: mask 5 (binary 101) admits layers 0 and 2, and -1 admits all
// 32. The range check comes first because shifting a 32-bit value by a negative amount or by 32 or
// more is undefined.
bool InMask(const Collider& c, int32_t mask) {
  int layer = c.owner().layer();
  if (layer < 0 || layer >= 32) return false;
  return (static_cast<uint32_t>(mask) >> layer) & 1u;
}

// Ray against a ball: the entry distance, or none.
std::optional<float> RayBall(const Ray& ray, Vector3 c, float r, Vector3* normal) {
  // Solves t*t + 2*b*t + cc = 0, which holds only for a unit-length direction. From (0, 0, -5)
  // along +z at a ball of radius 1 around the origin: b = -5, cc = 24, disc = 1, so t = 5 - 1 = 4.
  Vector3 m = ray.origin - c;
  float b = Vector3::Dot(m, ray.direction);
  float cc = Vector3::Dot(m, m) - r * r;
  // An origin inside or on the ball hits at distance 0, with the normal facing back along the ray.
  if (cc <= 0) {
    *normal = -ray.direction;
    return 0.0f;
  }
  // The origin is outside by now, so a positive b means the ray is heading away from the ball.
  if (b > 0) return std::nullopt;
  float disc = b * b - cc;
  if (disc < 0) return std::nullopt;
  float t = -b - std::sqrt(disc);
  *normal = (ray.GetPoint(t) - c).normalized();
  return t;
}

// Physics::Step's working lists, kept by the world's stage so that a steady scene steps
// without allocating.
struct StepLists {
  std::vector<Collider*> live;
  std::vector<Bounds> boxes;
  std::vector<std::pair<size_t, size_t>> found;
  std::vector<std::pair<Collider*, Collider*>> now, ended, begun;
};

class PhysicsStage final : public WorldSubsystem {
 public:
  Physics physics;
  StepLists lists;
  void OnPhase(Phase phase, World&) override {
    if (phase == Phase::Fixed) physics.Step();
  }
};

void TellContact(Collider& self, Collider& other, bool begin) {
  SceneObject& o = self.owner();
  // A copy of the list, since a callback may add or remove components while the loop runs.
  std::vector<Component*> comps = o.components();
  World& w = World::Current();
  for (Component* c : comps) {
    if (!c->alive() || !c->activeAndEnabled()) continue;
    auto& im = w.internals();
    im.Guard(*c, begin ? "OnContactBegin" : "OnContactEnd", [&] {
      if (begin) HLA::ContactBegin(*c, other);
      else HLA::ContactEnd(*c, other);
    });
  }
}

}  // namespace

Physics& physics() {
  World& w = World::Current();
  if (auto* s = w.GetSubsystem<PhysicsStage>()) return s->physics;
  return w.AddSubsystem<PhysicsStage>().physics;
}

// ---- colliders ----

bool Collider::participating() const { return alive() && enabled() && owner().activeInTree(); }

void Collider::OnCreated() { physics().Register(*this); }

// Looks the stage up instead of calling physics(), which would create one just to leave it.
void Collider::OnDestroyed() {
  if (auto* s = World::Current().GetSubsystem<PhysicsStage>()) s->physics.Unregister(*this);
}

Bounds BoxCollider::bounds() const {
  const Transform& t = transform();
  Vector3 h = size * 0.5f;
  // Starts from corner 0 as an empty box, so the world origin is not drawn in. Bits 1, 2 and 4 of
  // i then pick the +x, +y and +z sides: i = 5 is (+x, -y, +z).
  Bounds b(t.PointToWorld(center - h), Vector3::zero);
  for (int i = 1; i < 8; ++i)
    b.Encapsulate(t.PointToWorld(center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)));
  return b;
}

ColliderSnapshot BoxCollider::Snapshot() const {
  const Transform& t = transform();
  ColliderSnapshot c;
  c.shape = ColliderSnapshot::Shape::Box;
  // The snapshot is taken from a const collider, but hits hand back a mutable pointer.
  c.collider = const_cast<BoxCollider*>(this);
  c.layer = owner().layer();
  c.localToWorld = t.localToWorld();
  c.worldToLocal = t.worldToLocal();
  c.rotation = t.rotation();
  c.center = center;
  c.size = size;
  return c;
}

namespace {
std::optional<RayHit> RayBox(const ColliderSnapshot& c, const Ray& ray, float maxDistance) {
  // Slab test in local space; distances are measured back in world space.
  const Vector3 center = c.center;
  Vector3 o = c.worldToLocal.MultiplyPoint3x4(ray.origin) - center;
  // The direction is carried over as the difference of two mapped points and is not normalized, so
  // a parameter t means the same point in local and world space even under scale.
  Vector3 d = c.worldToLocal.MultiplyPoint3x4(ray.origin + ray.direction) - center - o;
  Vector3 h = c.size * 0.5f;
  float tmin = 0, tmax = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 0;
  const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z}, ha[3] = {std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: dividing would blow up, so the ray either lies between them
    // all along or misses.
    if (std::fabs(da[i]) < 1e-12f) {
      if (oa[i] < -ha[i] || oa[i] > ha[i]) return std::nullopt;
      continue;
    }
    float inv = 1.0f / da[i];
    float t1 = (-ha[i] - oa[i]) * inv, t2 = (ha[i] - oa[i]) * inv;
    // The ray enters by the low face (normal -1) unless the swap shows it comes from the high
    // side. With origin -3, direction 1 and half size 1, t1 = 2 and t2 = 4, so it enters at 2 with
    // sign -1.
    float s = -1;
    if (t1 > t2) std::swap(t1, t2), s = 1;
    if (t1 > tmin) tmin = t1, axis = i, sign = s;
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  Vector3 localHit = o + d * tmin + center;
  RayHit hit;
  hit.point = c.localToWorld.MultiplyPoint3x4(localHit);
  hit.distance = Vector3::Distance(ray.origin, hit.point);
  // No face raised tmin above 0, so the ray began inside or on the box: distance 0, normal back
  // along the ray.
  if (axis < 0) {
    hit.normal = -ray.direction;
  } else {
    Vector3 n;
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    hit.normal = (c.rotation * n).normalized();
  }
  if (hit.distance > maxDistance) return std::nullopt;
  hit.collider = c.collider;
  return hit;
}

}  // namespace

Bounds SphereCollider::bounds() const {
  const Transform& t = transform();
  return Ball(t.PointToWorld(center), std::fabs(radius) * LargestScale(t));
}

ColliderSnapshot SphereCollider::Snapshot() const {
  const Transform& t = transform();
  ColliderSnapshot c;
  c.shape = ColliderSnapshot::Shape::Sphere;
  c.collider = const_cast<SphereCollider*>(this);
  c.layer = owner().layer();
  c.a = t.PointToWorld(center);
  c.r = std::fabs(radius) * LargestScale(t);
  return c;
}

namespace {
struct Segment {
  Vector3 a, b;
  float r;
};
Segment CapsuleSegment(const CapsuleCollider& c) {
  const Transform& t = c.transform();
  float r = std::fabs(c.radius);
  // Height includes both caps: height 2 with radius 0.5 puts the cap centers 0.5 either side of
  // the center. A height under twice the radius clamps to 0 and leaves a ball.
  float half = std::max(c.height * 0.5f - r, 0.0f);
  Vector3 axis = c.direction == CapsuleCollider::X   ? Vector3::right
                 : c.direction == CapsuleCollider::Z ? Vector3::forward
                                                     : Vector3::up;
  return {t.PointToWorld(c.center + axis * half), t.PointToWorld(c.center - axis * half), r * LargestScale(t)};
}
}  // namespace

Bounds CapsuleCollider::bounds() const {
  Segment s = CapsuleSegment(*this);
  Bounds b = Ball(s.a, s.r);
  b.Encapsulate(Ball(s.b, s.r));
  return b;
}

ColliderSnapshot CapsuleCollider::Snapshot() const {
  Segment s = CapsuleSegment(*this);
  ColliderSnapshot c;
  c.shape = ColliderSnapshot::Shape::Capsule;
  c.collider = const_cast<CapsuleCollider*>(this);
  c.layer = owner().layer();
  c.a = s.a;
  c.b = s.b;
  c.r = s.r;
  return c;
}

namespace {
std::optional<RayHit> RayCapsule(const ColliderSnapshot& c, const Ray& ray, float maxDistance) {
  const Segment s{c.a, c.b, c.r};
  std::optional<float> best;
  Vector3 bestN;
  auto take = [&](std::optional<float> d, Vector3 n) {
    if (d && (!best || *d < *best)) best = d, bestN = n;
  };
  Vector3 n;
  take(RayBall(ray, s.a, s.r, &n), n);
  take(RayBall(ray, s.b, s.r, &n), n);
  // The cylinder between the caps.
  Vector3 axis = s.b - s.a;
  float len = axis.magnitude();
  // With the cap centers together there is no axis to divide by, and the caps alone are the shape.
  if (len > 1e-6f) {
    Vector3 u = axis / len;
    Vector3 m = ray.origin - s.a;
    // Dropping the part along the axis turns the cylinder into a circle test, a*t*t + 2*b*t + c =
    // 0. Here c is a number that hides the snapshot of that name until the block ends.
    Vector3 dp = ray.direction - u * Vector3::Dot(ray.direction, u);
    Vector3 mp = m - u * Vector3::Dot(m, u);
    float a = Vector3::Dot(dp, dp), b = Vector3::Dot(dp, mp), c = Vector3::Dot(mp, mp) - s.r * s.r;
    if (c <= 0) {
      float along = Vector3::Dot(m, u);
      // Inside the endless cylinder counts only between the caps; beyond them the cap tests
      // decide. A ray parallel to the axis (a near 0) can likewise only enter through a cap.
      if (along >= 0 && along <= len) take(0.0f, -ray.direction);
    } else if (a > 1e-12f) {
      float disc = b * b - a * c;
      if (disc >= 0) {
        float tt = (-b - std::sqrt(disc)) / a;
        float along = Vector3::Dot(m + ray.direction * tt, u);
        if (tt >= 0 && along >= 0 && along <= len) {
          Vector3 p = ray.GetPoint(tt);
          take(tt, (p - (s.a + u * along)).normalized());
        }
      }
    }
  }
  if (!best || *best > maxDistance) return std::nullopt;
  return RayHit{ray.GetPoint(*best), bestN, *best, c.collider};
}
}  // namespace

std::optional<RayHit> ColliderSnapshot::Raycast(const Ray& ray, float maxDistance) const {
  switch (shape) {
    case Shape::Box:
      return RayBox(*this, ray, maxDistance);
    case Shape::Capsule:
      return RayCapsule(*this, ray, maxDistance);
    case Shape::Sphere:
      break;
  }
  Vector3 n;
  auto d = RayBall(ray, a, r, &n);
  if (!d || *d > maxDistance) return std::nullopt;
  return RayHit{ray.GetPoint(*d), n, *d, collider};
}

// ---- queries and contacts ----

void Physics::Register(Collider& c) { colliders_.push_back(&c); }

// Contacts are dropped before anyone is told, and the ended pairs sit in a local list, so a
// callback that changes contacts_ does not disturb the loop. Only the other side hears of the end.
void Physics::Unregister(Collider& c) {
  std::erase(colliders_, &c);
  std::vector<std::pair<Collider*, Collider*>> ended;
  std::erase_if(contacts_, [&](const auto& p) {
    if (p.first != &c && p.second != &c) return false;
    ended.push_back(p);
    return true;
  });
  // A world being torn down tells nobody.
  if (World::Current().shutdownToken().stop_requested()) return;
  for (auto& [a, b] : ended) {
    Collider& other = a == &c ? *b : *a;
    if (other.alive() && other.owner().alive()) TellContact(other, c, false);
  }
}

std::optional<RayHit> Physics::CastRay(const Ray& ray, float maxDistance, int32_t layerMask) const {
  std::optional<RayHit> best;
  for (Collider* c : std::vector<Collider*>(colliders_)) {
    if (!c->participating() || !InMask(*c, layerMask)) continue;
    auto h = c->Raycast(ray, maxDistance);
    // Strictly nearer wins, so at equal distances the collider registered first is kept.
    if (h && (!best || h->distance < best->distance)) best = h;
  }
  return best;
}

std::vector<ColliderSnapshot> Physics::Snapshot(int32_t layerMask) const {
  std::vector<ColliderSnapshot> out;
  for (Collider* c : colliders_)
    if (c->participating() && InMask(*c, layerMask)) out.push_back(c->Snapshot());
  return out;
}

std::vector<RayHit> Physics::CastRayAll(const Ray& ray, float maxDistance, int32_t layerMask) const {
  std::vector<RayHit> hits;
  for (Collider* c : colliders_) {
    if (!c->participating() || !InMask(*c, layerMask)) continue;
    if (auto h = c->Raycast(ray, maxDistance)) hits.push_back(*h);
  }
  // A stable sort leaves hits at equal distance in registration order.
  std::stable_sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  return hits;
}

std::vector<Collider*> Physics::OverlapBall(Vector3 center, float radius, int32_t layerMask) const {
  std::vector<Collider*> out;
  for (Collider* c : colliders_) {
    if (!c->participating() || !InMask(*c, layerMask)) continue;
    Bounds b = c->bounds();
    // Measured to the collider's world box, not its exact shape; a center inside the box gives
    // distance 0.
    if ((b.ClosestPoint(center) - center).sqrMagnitude() <= radius * radius) out.push_back(c);
  }
  return out;
}

void Physics::Step() {
  StepLists unkept;
  StepLists* kept = nullptr;
  // The kept lists are used only when this Physics is the current world's own; another instance
  // works on local ones.
  if (auto* stage = World::Current().GetSubsystem<PhysicsStage>(); stage && &stage->physics == this) kept = &stage->lists;
  StepLists& lists = kept ? *kept : unkept;
  std::vector<Collider*>& live = lists.live;
  live.clear();
  for (Collider* c : colliders_)
    if (c->participating()) live.push_back(c);
  std::vector<Bounds>& boxes = lists.boxes;
  boxes.clear();
  for (Collider* c : live) boxes.push_back(c->bounds());
  // Only pairs with a trigger count: walk the triggers against everything, then put the pairs
  // in creation order.
  std::vector<std::pair<size_t, size_t>>& found = lists.found;
  found.clear();
  for (size_t i = 0; i < live.size(); ++i) {
    if (!live[i]->trigger) continue;
    for (size_t j = 0; j < live.size(); ++j) {
      // Two triggers would meet twice, so the pair is taken from the lower index only. With 0
      // solid and 1 and 2 triggers all overlapping, the walk finds (0,1), (1,2), (0,2), and the
      // sort gives (0,1), (0,2), (1,2).
      if (j == i || (live[j]->trigger && j < i)) continue;
      if (&live[i]->owner() == &live[j]->owner()) continue;
      if (boxes[i].Intersects(boxes[j])) found.emplace_back(std::min(i, j), std::max(i, j));
    }
  }
  std::sort(found.begin(), found.end());
  auto& now = lists.now;
  now.clear();
  for (auto [a, b] : found) now.emplace_back(live[a], live[b]);
  auto has = [](const auto& list, const auto& p) { return std::find(list.begin(), list.end(), p) != list.end(); };
  auto& ended = lists.ended;
  auto& begun = lists.begun;
  ended.clear();
  begun.clear();
  for (auto& p : contacts_)
    if (!has(now, p)) ended.push_back(p);
  for (auto& p : now)
    if (!has(contacts_, p)) begun.push_back(p);
  // Must come before the callbacks: a collider destroyed in one is removed from contacts_ by
  // Unregister, and the begin check below relies on that. The check compares pointers only, before
  // either is followed.
  contacts_.assign(now.begin(), now.end());
  // A callback may destroy a collider of a later pair: those pairs are skipped.
  auto tell = [this](const std::vector<std::pair<Collider*, Collider*>>& list, bool begin) {
    for (auto& p : list) {
      if (begin && std::find(contacts_.begin(), contacts_.end(), p) == contacts_.end()) continue;
      auto [a, b] = p;
      if (!a->alive() || !b->alive()) continue;
      TellContact(*a, *b, begin);
      // Asked again because the first call may have destroyed either side.
      if (a->alive() && b->alive()) TellContact(*b, *a, begin);
    }
  };
  tell(ended, false);
  tell(begun, true);
}

// ---- agents ----

void NavAgent::Place(Vector3 p) {
  // A surface height replaces y; where the surface has none, y stays as given. With updatePosition
  // off the transform is left alone.
  Physics& ph = physics();
  if (ph.navSurface)
    if (auto y = ph.navSurface(p.x, p.z)) p.y = *y;
  if (updatePosition) transform().SetPosition(p);
}

void NavAgent::Move(Vector3 delta) {
  ++moves_;
  Vector3 p = transform().position() + delta;
  // Without a surface the vertical part of delta is ignored. From y = 2 with delta.y = 5: no
  // surface gives 2, a surface at 3 gives 3, and a surface with no height there gives 7.
  if (!physics().navSurface) p.y = transform().position().y;
  Place(p);
}

void NavAgent::Warp(Vector3 position) {
  ++warps_;
  Place(position);
}

void CharacterController::Move(Vector3 delta) {
  // A disabled controller ignores moves; otherwise delta is added as it is, without consulting
  // colliders or the nav surface.
  if (!enabled()) return;
  transform().SetPosition(transform().position() + delta);
}

}  // namespace engine
