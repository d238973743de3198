#pragma once
// Placement and hierarchy. Left-handed, y up, +z forward, angles in degrees;
// world = parent × T·R·S. Euler angles (x pitch, y yaw, z roll) compose as qY·qX·qZ and read
// back in [0, 360), except that a rotation last set through Euler angles reads back exactly
// those angles (so 350 → 370 tweens and "keep the other two angles" work).
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

enum class Space : uint8_t { Self, World };

class RectTransform;
class Transform;

// A transform's change mark: reads and is assigned as a bool. Clearing it tells the transform's
// ancestors that their subtrees no longer hold marks everywhere (see Transform::Changed).
class ChangeMark {
 public:
  explicit ChangeMark(Transform& owner) : owner_(&owner) {}
  ChangeMark(const ChangeMark&) = delete;
  ChangeMark& operator=(const ChangeMark&) = delete;
  operator bool() const { return set_; }  // NOLINT: read as the bool it stands for
  ChangeMark& operator=(bool set);

 private:
  friend class Transform;
  Transform* owner_;
  bool set_ = false;
};

class Transform : public Component {
  ENGINE_COMPONENT(Transform, "engine.Transform", Component)

 public:
  Transform* parent() const { return parent_; }
  // keepWorld: keep the world placement (local values recomputed), else keep local values.
  // Fires OnParentChanged and re-evaluates activation. Cycles are refused with an error.
  void SetParent(Transform* parent, bool keepWorld = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;  // null out of range
  const std::vector<Transform*>& children() const { return children_; }
  // Position among the parent's children (or the scene's roots); the last is drawn on top.
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void MoveToFirst();
  void MoveToLast();
  bool IsChildOf(const Transform& ancestor) const;  // self counts
  // A child path ("Graphic/Text"), one name per level; null when a step is missing.
  Transform* FindChild(std::string_view path) const;
  // Depth-first pre-order over descendants, inactive ones included.
  Transform* FindDescendant(std::string_view name) const;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);

  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const;
  Vector3 right() const;
  Vector3 up() const;

  // Rotates so that forward points at `target` (world), up as close to `worldUp` as it can.
  void FaceTowards(const Vector3& target, const Vector3& worldUp);
  void FaceTowards(const Transform& target, const Vector3& worldUp);
  void Turn(const Vector3& axis, float degrees, Space space = Space::Self);
  void Turn(const Vector3& eulerDegrees, Space space = Space::Self);
  void Shift(const Vector3& delta, Space space = Space::Self);

  Vector3 PointToWorld(const Vector3& local) const;
  Vector3 PointToLocal(const Vector3& world) const;
  Vector3 DirectionToWorld(const Vector3& local) const;  // rotation only
  Vector3 DirectionToLocal(const Vector3& world) const;
  Vector3 VectorToWorld(const Vector3& local) const;     // rotation and scale
  Vector3 VectorToLocal(const Vector3& world) const;

  Matrix4x4 localToWorld() const;
  Matrix4x4 worldToLocal() const;

  // Set by every change of this transform or an ancestor; the game clears it.
  ChangeMark changed{*this};

 protected:
  Transform() = default;

 private:
  friend class World;
  friend class SceneObject;
  friend class RectTransform;
  friend class ChangeMark;

  void Changed();  // this transform's local values changed
  // This transform and those above it no longer have every transform below them marked.
  void Unmark();
  void Update() const;
  // Copies local values (Instantiate).
  virtual void CopyLocalFrom(const Transform& other);
  // After every change of this transform's local values or parent (rect transforms follow).
  virtual void LocalChanged() {}

  // Every transform of this subtree, this one included, is dirty and marked changed: a change
  // finds nothing left to mark below (a subtree placed again and again while nobody reads it,
  // as a pooled holder is, touches its root only). Reading a placement or clearing a change
  // mark in the subtree, or a child joining it, drops the bit here and above.
  mutable bool markedBelow_ = false;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
  Vector3 eulerHint_;
  bool hasEulerHint_ = false;
  mutable bool dirty_ = true;
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
};

}  // namespace engine
