#pragma once
// Colliders, kinematic bodies, ray casts, overlaps and trigger contacts; the navigation agent
// and the character controller. Shapes are in the object's local space; bounds are the world
// box around the transformed shape. Queries read the current transforms.
//
// Trigger contacts are found at every fixed step, after OnFixedStep: pairs of enabled colliders
// on active objects of which at least one is a trigger and whose bounds overlap. Ended
// contacts are reported before new ones, each list in creation order of the pair, to both
// objects (OnContactEnd / OnContactBegin with the other collider). A collider disabled or
// deactivated while touching ends its contacts at the next step; one destroyed while touching
// ends them as it goes (its partner hears of it while the collider is still readable).
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace engine {

class Collider;
class World;

struct RayHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
};

// A collider's shape fixed in world space as it stood when taken: casts against it read no
// transform, so job workers can cast while the scene moves on. `collider` only names the
// collider for hits; it may be gone by the time a job reads the result.
struct ColliderSnapshot {
  enum class Shape : uint8_t { Box, Sphere, Capsule };
  Shape shape = Shape::Box;
  Collider* collider = nullptr;
  int32_t layer = 0;
  // Box: its transform and local box. Sphere: centre `a`, radius `r`. Capsule: ends `a`, `b`.
  Matrix4x4 localToWorld, worldToLocal;
  Quaternion rotation;
  Vector3 center, size;
  Vector3 a, b;
  float r = 0;

  std::optional<RayHit> Raycast(const Ray& ray, float maxDistance) const;
};

class Collider : public Component {
  ENGINE_COMPONENT(Collider, "engine.Collider", Component)

 public:
  bool trigger = false;
  virtual Bounds bounds() const = 0;
  // The nearest entry of the ray into the shape, within maxDistance (a ray starting inside
  // hits at distance 0 with the reversed direction as normal).
  std::optional<RayHit> Raycast(const Ray& ray, float maxDistance) const {
    return Snapshot().Raycast(ray, maxDistance);
  }
  virtual ColliderSnapshot Snapshot() const = 0;
  // Enabled, on an object active in the hierarchy, and live in the world.
  bool participating() const;

  static void Describe(TypeBuilder<Collider>& t) { t.Field("trigger", &Collider::trigger); }

 protected:
  Collider() = default;
  void OnCreated() override;
  void OnDestroyed() override;
};

class BoxCollider final : public Collider {
  ENGINE_COMPONENT(BoxCollider, "engine.BoxCollider", Collider)

 public:
  BoxCollider() = default;
  Vector3 center;
  Vector3 size{1, 1, 1};
  Bounds bounds() const override;
  ColliderSnapshot Snapshot() const override;

  static void Describe(TypeBuilder<BoxCollider>& t) {
    t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
  }
};

class SphereCollider final : public Collider {
  ENGINE_COMPONENT(SphereCollider, "engine.SphereCollider", Collider)

 public:
  SphereCollider() = default;
  Vector3 center;
  float radius = 0.5f;  // scaled by the largest axis of the world scale
  Bounds bounds() const override;
  ColliderSnapshot Snapshot() const override;

  static void Describe(TypeBuilder<SphereCollider>& t) {
    t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
  }
};

class CapsuleCollider final : public Collider {
  ENGINE_COMPONENT(CapsuleCollider, "engine.CapsuleCollider", Collider)

 public:
  enum Direction : int32_t { X = 0, Y = 1, Z = 2 };
  CapsuleCollider() = default;
  Vector3 center;
  float radius = 0.5f;
  float height = 2;  // end to end, caps included; never less than the diameter
  Direction direction = Y;
  Bounds bounds() const override;
  ColliderSnapshot Snapshot() const override;

  static void Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
  }
};

// A body the game moves by hand; only the kinematic flag is kept.
class RigidBody final : public Component {
  ENGINE_COMPONENT(RigidBody, "engine.RigidBody", Component)

 public:
  RigidBody() = default;
  bool kinematic = false;

  static void Describe(TypeBuilder<RigidBody>& t) { t.Field("kinematic", &RigidBody::kinematic); }
};

// The world's physics: queries and trigger contacts (made on first use).
class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Nearest hit of a participating collider whose object's layer is in the mask.
  std::optional<RayHit> CastRay(const Ray& ray, float maxDistance = kInfinity, int32_t layerMask = -1) const;
  // Every hit, by distance, then collider creation order.
  std::vector<RayHit> CastRayAll(const Ray& ray, float maxDistance = kInfinity, int32_t layerMask = -1) const;
  // Snapshots of the participating colliders whose object's layer is in the mask, in
  // creation order (main thread).
  std::vector<ColliderSnapshot> Snapshot(int32_t layerMask = -1) const;
  // Participating colliders whose bounds reach into the ball, in creation order.
  std::vector<Collider*> OverlapBall(Vector3 center, float radius, int32_t layerMask = -1) const;

  // Height of the walkable surface under (x, z), or none off the mesh; without a surface the
  // navigation agents keep their height.
  std::function<std::optional<float>(float x, float z)> navSurface;

  // The number of trigger contacts now touching (tests).
  size_t contactCount() const { return contacts_.size(); }

  // Engine sources only.
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Step();

 private:
  std::vector<Collider*> colliders_;                    // creation order
  std::vector<std::pair<Collider*, Collider*>> contacts_;  // pairs in creation order
};
// The live world's physics.
Physics& physics();

// Moves its object on the navigation surface. Rotation and position updates are flags the
// game sets; the stand-in moves the transform when position updates are on.
class NavAgent final : public Component {
  ENGINE_COMPONENT(NavAgent, "engine.NavAgent", Component)

 public:
  NavAgent() = default;
  bool updateRotation = true;
  bool updatePosition = true;
  int32_t areaMask = -1;
  float speed = 3.5f;

  // Moves by delta, held on the navigation surface (the vertical part follows the surface).
  void Move(Vector3 delta);
  // Puts the agent at the position at once.
  void Warp(Vector3 position);
  int moveCount() const { return moves_; }
  int warpCount() const { return warps_; }

  static void Describe(TypeBuilder<NavAgent>& t) {
    t.Field("updateRotation", &NavAgent::updateRotation)
        .Field("updatePosition", &NavAgent::updatePosition)
        .Field("areaMask", &NavAgent::areaMask)
        .Field("speed", &NavAgent::speed);
  }

 private:
  void Place(Vector3 p);
  int moves_ = 0;
  int warps_ = 0;
};

// A capsule moved by hand; the stand-in moves the transform without collisions.
class CharacterController final : public Component {
  ENGINE_COMPONENT(CharacterController, "engine.CharacterController", Component)

 public:
  CharacterController() = default;
  float height = 2;
  float radius = 0.5f;
  Vector3 center;

  // Does nothing while disabled.
  void Move(Vector3 delta);

  static void Describe(TypeBuilder<CharacterController>& t) {
    t.Field("height", &CharacterController::height)
        .Field("radius", &CharacterController::radius)
        .Field("center", &CharacterController::center);
  }
};

}  // namespace engine
