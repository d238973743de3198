/*
 * Keeps the tree of transforms and works out world placement lazily. Setters store local values
 * and call Changed, which marks the subtree dirty; world getters call Update, which rebuilds the
 * matrix and rotation from the parent chain on demand. markedBelow_ records that a whole subtree
 * is already marked, so repeated changes between reads skip the walk. Whatever clears a mark must
 * therefore clear markedBelow_ on that transform and its ancestors. SetParent moves a subtree,
 * then runs hooks and activation, in that order.
 */
#include "engine/transform.h"

#include <cmath>

#include "world_impl.h"

namespace engine {

using HLA = detail::HookListAccess;

namespace {
// A parent scaled to zero on an axis gives 0 there and not infinity. SetParent uses it to keep
// world scale: 2 under a parent scaled 4 becomes a local 0.5.
Vector3 SafeDivide(Vector3 a, Vector3 b) {
  auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

// Clearing the flag must also lift the "all marked" state, or the next Changed would take its
// shortcut and never set the flag again.
ChangeMark& ChangeMark::operator=(bool set) {
  if (!set) owner_->Unmark();
  set_ = set;
  return *this;
}

void Transform::Unmark() {
  // Marked subtrees nest: an unmarked transform has no marked ancestor.
  for (Transform* t = this; t && t->markedBelow_; t = t->parent_) t->markedBelow_ = false;
}

void Transform::Changed() {
  if (World* w = World::TryCurrent()) ++w->internals().placementStamp;
  // Everything below is still dirty and flagged from an earlier change, so only the local
  // notification is due. The stamp above is raised even so.
  if (markedBelow_) {
    LocalChanged();
    return;
  }
  // Every descendant's world placement moves with this one. Depth first on a small stack of
  // its own (no allocation for a change that happens many times a frame); subtrees deeper
  // than that take a growing stack.
  auto mark = [](Transform* t) {
    t->dirty_ = true;
    t->changed.set_ = true;
    t->markedBelow_ = true;
  };
  auto deep = [&mark](Transform* root) {
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      mark(t);
      for (Transform* c : t->children_) stack.push_back(c);
    }
  };
  constexpr int kDepth = 32;
  Transform* path[kDepth];
  size_t next[kDepth];
  int depth = 0;
  mark(this);
  path[0] = this;
  next[0] = 0;
  // path holds the chain from this transform down, next the child to visit at each level. The
  // index moves on before the descent, so a return to the level resumes at the next sibling.
  // Leaves are marked without taking a level.
  while (depth >= 0) {
    Transform* t = path[depth];
    if (next[depth] >= t->children_.size()) {
      --depth;
      continue;
    }
    Transform* c = t->children_[next[depth]++];
    if (c->children_.empty()) {
      mark(c);
    } else if (depth + 1 < kDepth) {
      mark(c);
      ++depth;
      path[depth] = c;
      next[depth] = 0;
    } else {
      // Reached for a child with children of its own when all 32 levels are in use. deep marks
      // that child itself as well, so no mark is needed here.
      deep(c);
    }
  }
  LocalChanged();
}

// Climbs to the nearest clean ancestor and computes on the way back down. A clean transform has
// clean ancestors, since a change higher up would have dirtied it, so the early return is enough.
void Transform::Update() const {
  if (!dirty_) return;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    parent_->Update();
    world_ = parent_->world_ * local;
    // Rotation is carried beside the matrix, because the matrix also holds scale and could not
    // give it back directly.
    worldRotation_ = parent_->worldRotation_ * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
  markedBelow_ = false;  // the ancestors being read were dirty, so they drop theirs too
}

// Writes the fields directly and calls Changed once, where the setters would call it for each
// value. The hint travels with the rotation it describes.
void Transform::CopyLocalFrom(const Transform& o) {
  localPosition_ = o.localPosition_;
  localRotation_ = o.localRotation_;
  localScale_ = o.localScale_;
  eulerHint_ = o.eulerHint_;
  hasEulerHint_ = o.hasEulerHint_;
  Changed();
}

// ---- hierarchy ----

void Transform::SetParent(Transform* parent, bool keepWorld) {
  ENGINE_MAIN_THREAD();
  SceneObject& self = owner();
  World& w = World::Current();
  // A dead transform or an unchanged parent is a silent no-op, while the two refusals below are
  // logged.
  if (!alive() || parent == parent_) return;
  // IsChildOf counts the transform itself, so parenting to oneself is refused here too.
  if (parent && parent->IsChildOf(*this)) {
    w.console().Write(Channel::Error, "[Transform] SetParent would make a cycle: " + self.name(), this);
    return;
  }
  if (parent && parent->owner().isTemplate() != self.isTemplate()) {
    w.console().Write(Channel::Error, "[Transform] Cannot parent across template and scene: " + self.name(), this);
    return;
  }
  // Size changes of the moved rects are told once, after the parent hooks and activation.
  World::Impl::PlacementScope placement(&w);
  Vector3 wp, ws;
  Quaternion wr;
  // World values must be read while the old parent is still attached. Without keepWorld the local
  // values stay and the object moves with its new parent.
  if (keepWorld) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  World::Impl& im = w.internals();
  // Taken before the detach, to be compared after the hooks and so decide whether activation has
  // changed.
  bool wasActive = self.activeInTree();
  Scene* scene = self.scene_;
  im.DetachFromParent(self);
  im.AttachTo(self, parent ? &parent->owner() : nullptr, scene);
  // Runs after AttachTo because the setters convert through parent_, which must already be the new
  // parent.
  if (keepWorld) {
    Vector3 euler = eulerHint_;
    bool hint = hasEulerHint_ && !parent;
    SetPosition(wp);
    SetRotation(wr);
    localScale_ = parent ? SafeDivide(ws, parent->lossyScale()) : ws;
    if (hint) {
      eulerHint_ = euler;
      hasEulerHint_ = true;
    }
  }
  Changed();

  {
    // The world's walk buffers: a re-parenting (a pooled cell's spawn and despawn) allocates
    // nothing once they have grown; a hook that re-parents again takes the next pair.
    World::Impl::WalkLease lease(im);
    std::vector<SceneObject*>& objs = lease.b->objs;
    std::vector<Component*>& comps = lease.b->comps;
    im.PreOrder(self, objs, false);
    for (SceneObject* o : objs) {
      comps.assign(o->components_.begin(), o->components_.end());  // hooks may add or remove components
      for (Component* c : comps)
        if (c->alive() && HLA::created(*c) && c->type().Has(kHookParentChanged))
          im.Guard(*c, "OnParentChanged", [&] { HLA::ParentChanged(*c); });
    }
  }

  // A hook may have destroyed the object or moved it again, so its state is read afresh, from
  // parent_ and not from the `parent` argument.
  if (!self.alive()) return;
  // A root has no parent to ask and follows its scene's activation.
  bool parentActive = parent_ ? parent_->owner().activeInTree() : self.scene_->activated_;
  bool nowActive = self.activeSelf_ && parentActive;
  if (nowActive != wasActive) {
    if (nowActive) im.ActivateSubtree(self);
    else im.DeactivateSubtree(self);
  }
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(index)];
}


// Position among the parent's children or, for a root, among the scene's roots. It is a linear
// search, and 0 is also the answer when the transform is not in the list.
int Transform::siblingIndex() const {
  if (parent_) {
    for (size_t i = 0; i < parent_->children_.size(); ++i)
      if (parent_->children_[i] == this) return static_cast<int>(i);
    return 0;
  }
  const auto& roots = owner().scene_->roots_;
  for (size_t i = 0; i < roots.size(); ++i)
    if (roots[i] == &owner()) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  ENGINE_MAIN_THREAD();
  auto move = [&](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the erase, so the index means the final position. In A B C, moving A to 2
    // leaves B C and inserts at the end, giving B C A; 5 is cut to 2 and ends the same.
    if (index < 0) index = 0;
    if (index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, item);
  };
  if (parent_) {
    move(parent_->children_, this);
    World::Impl::ShapeChanged(&parent_->owner());
  } else {
    move(owner().scene_->roots_, &owner());
  }
  if (World* w = World::TryCurrent()) ++w->internals().structureStamp;
}

void Transform::MoveToFirst() { SetSiblingIndex(0); }
// Relies on the clamp in SetSiblingIndex to turn the huge index into the last place.
void Transform::MoveToLast() { SetSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// Follows names separated by "/", one level per step. Each step takes the first child of that name
// and does not go back: with two children "a", "a/b" is looked for under the first alone. An empty
// path gives null.
Transform* Transform::FindChild(std::string_view path) const {
  if (path.empty()) return nullptr;
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->owner().name() == step) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

// Depth first, excluding this transform: a match deep under the first child wins over the second
// child itself.
Transform* Transform::FindDescendant(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner().name() == name) return c;
    if (Transform* d = c->FindDescendant(name)) return d;
  }
  return nullptr;
}

// ---- placement ----

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  Changed();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q;
  // The remembered angles no longer describe this rotation.
  hasEulerHint_ = false;
  Changed();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  Changed();
}

// Returns the angles as they were set while they are still valid, so 370 reads back as 370. Going
// through the quaternion could give another triple for the same rotation.
Vector3 Transform::localEulerAngles() const {
  return hasEulerHint_ ? eulerHint_ : localRotation_.eulerAngles();
}

void Transform::SetLocalEulerAngles(const Vector3& degrees) {
  localRotation_ = Quaternion::Euler(degrees);
  eulerHint_ = degrees;
  hasEulerHint_ = true;
  Changed();
}

Vector3 Transform::position() const {
  Update();
  return world_.GetPosition();
}

// Converts through the parent, so it depends on the parent's current placement; a root's world and
// local position are the same.
void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->worldToLocal().MultiplyPoint3x4(p) : p;
  Changed();
}

Quaternion Transform::rotation() const {
  Update();
  return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, so local is inverse(parent) * q.
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
  hasEulerHint_ = false;
  Changed();
}

Vector3 Transform::eulerAngles() const {
  // Only a root's local angles are also its world angles, so a child cannot use the hint.
  if (!parent_ && hasEulerHint_) return eulerHint_;
  return rotation().eulerAngles();
}

void Transform::SetEulerAngles(const Vector3& degrees) {
  SetRotation(Quaternion::Euler(degrees));
  if (!parent_) {
    // Must follow SetRotation, which clears the hint.
    eulerHint_ = degrees;
    hasEulerHint_ = true;
  }
}

// Multiplies local scales up the chain, component by component, and ignores rotation: 2 under a
// parent of 3 gives 6.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::forward() const { return rotation() * Vector3::forward; }
Vector3 Transform::right() const { return rotation() * Vector3::right; }
Vector3 Transform::up() const { return rotation() * Vector3::up; }

void Transform::FaceTowards(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // At the same point there is no direction to look in, so the rotation is left alone.
  if (dir.sqrMagnitude() == 0) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::FaceTowards(const Transform& target, const Vector3& worldUp) { FaceTowards(target.position(), worldUp); }

// Multiplying on the right turns about the transform's own axes, on the left about the world's.
void Transform::Turn(const Vector3& axis, float degrees, Space space) {
  if (space == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
  else SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

void Transform::Turn(const Vector3& eulerDegrees, Space space) {
  Quaternion q = Quaternion::Euler(eulerDegrees);
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}

// In Self space the delta is rotated but not scaled, so a shift by 1 covers one world unit
// whatever the scale.
void Transform::Shift(const Vector3& delta, Space space) {
  SetPosition(position() + (space == Space::Self ? DirectionToWorld(delta) : delta));
}

Vector3 Transform::PointToWorld(const Vector3& local) const {
  Update();
  return world_.MultiplyPoint3x4(local);
}
Vector3 Transform::PointToLocal(const Vector3& world) const { return worldToLocal().MultiplyPoint3x4(world); }
// Points take position, rotation and scale; directions rotation alone, keeping their length;
// vectors rotation and scale but no position.
Vector3 Transform::DirectionToWorld(const Vector3& local) const { return rotation() * local; }
Vector3 Transform::DirectionToLocal(const Vector3& world) const { return Quaternion::Inverse(rotation()) * world; }
Vector3 Transform::VectorToWorld(const Vector3& local) const {
  Update();
  return world_.MultiplyVector(local);
}
Vector3 Transform::VectorToLocal(const Vector3& world) const { return worldToLocal().MultiplyVector(world); }

Matrix4x4 Transform::localToWorld() const {
  Update();
  return world_;
}
// The inverse is computed on each call, so keep the result when converting many points.
Matrix4x4 Transform::worldToLocal() const {
  Update();
  return world_.inverse();
}

}  // namespace engine
