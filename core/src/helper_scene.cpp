#include "core/helper_scene.h"

#include "engine/math/quaternion.h"

namespace Helper {
namespace {

template <class Fn>
void ForEachBelow(engine::Transform& node, Fn&& fn) {
  fn(node);
  for (engine::Transform* c : std::vector<engine::Transform*>(node.children())) ForEachBelow(*c, fn);
}

bool Ignored(int32_t layer, int32_t mask) {
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) & (1u << layer)) != 0;
}

}  // namespace

void SetLocalPosition(engine::Transform& tran, float x, float y, float z) { tran.SetLocalPosition({x, y, z}); }
void SetLocalPosition(engine::Transform& tran, engine::Vector3 vec3) { tran.SetLocalPosition(vec3); }

void SetParent(engine::Transform* objTrans, engine::Transform* parent, bool resetPosition) {
  if (!objTrans) return;
  objTrans->SetParent(parent, true);
  if (resetPosition) ResetTransform(*objTrans);
}

void SetParent(engine::SceneObject* go, engine::SceneObject* parent) {
  if (!go || !parent) return;
  SetParent(&go->transform(), &parent->transform(), true);
}

void SetParent(engine::SceneObject* go, engine::Transform* parent) {
  if (!go) return;
  SetParent(&go->transform(), parent, true);
}

void ResetTransform(engine::Transform& t) {
  t.SetLocalPosition(engine::Vector3::zero);
  t.SetLocalScale(engine::Vector3::one);
  t.SetLocalRotation(engine::Quaternion::identity);
}

void DestroyChildren(engine::Transform* parent) {
  if (!parent) return;
  for (int i = parent->childCount() - 1; i >= 0; --i) engine::Destroy(parent->child(i)->owner());
}

bool IsMyChild(const engine::Transform* parent, const engine::Transform* child) {
  if (!parent || !child) return false;
  for (const engine::Transform* t = child->parent(); t; t = t->parent())
    if (t == parent) return true;
  return false;
}

engine::Transform* FindChildRecursively(engine::Transform* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (engine::Transform* c : parent->children()) {
    if (c->owner().name() == name) return c;
    if (engine::Transform* hit = FindChildRecursively(c, name)) return hit;
  }
  return nullptr;
}

std::vector<engine::Transform*> FindChildrenRecursively(engine::Transform* parent, std::string_view name) {
  std::vector<engine::Transform*> out;
  if (!parent) return out;
  ForEachBelow(*parent, [&](engine::Transform& t) {
    if (t.owner().name() == name) out.push_back(&t);
  });
  return out;
}

void PassLayer(engine::SceneObject* templateObject, engine::SceneObject* go, int32_t ignoreLayerMask) {
  if (!templateObject || !go) return;
  SetLayerRecursively(&go->transform(), templateObject->layer(), ignoreLayerMask);
}

void SetLayerRecursively(engine::Transform* parent, int32_t layer, int32_t ignoreLayerMask) {
  if (!parent) return;
  ForEachBelow(*parent, [&](engine::Transform& t) {
    if (!Ignored(t.owner().layer(), ignoreLayerMask)) t.owner().SetLayer(layer);
  });
}

void SwitchLayerRecursively(engine::Transform* parent, int32_t newLayer, int32_t originalLayer) {
  if (!parent || newLayer == originalLayer || parent->owner().layer() != originalLayer) return;
  ForEachBelow(*parent, [&](engine::Transform& t) {
    if (t.owner().layer() == originalLayer) t.owner().SetLayer(newLayer);
  });
}

}  // namespace Helper
