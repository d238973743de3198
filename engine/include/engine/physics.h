#pragma once
// Colliders as data: shape, trigger flag and world bounds (enabled is the component's). Ray
// casts, overlaps and trigger contacts come with the physics stage. Shapes are in the object's
// local space; bounds are the world box around the transformed shape.
#include <cstdint>

#include "engine/component.h"
#include "engine/math/bounds.h"
#include "engine/math/vector3.h"

namespace engine {

class Collider : public Component {
  ENGINE_COMPONENT(Collider, "engine.Collider", Component)

 public:
  bool trigger = false;
  virtual Bounds bounds() const = 0;

  static void Describe(TypeBuilder<Collider>& t) { t.Field("trigger", &Collider::trigger); }

 protected:
  Collider() = default;
};

class BoxCollider final : public Collider {
  ENGINE_COMPONENT(BoxCollider, "engine.BoxCollider", Collider)

 public:
  BoxCollider() = default;
  Vector3 center;
  Vector3 size{1, 1, 1};
  Bounds bounds() const override;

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

  static void Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
  }
};

}  // namespace engine
