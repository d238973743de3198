#pragma once
// Helper: re-parenting, search and layers on the engine's scene graph. An absent (null)
// object or transform makes each operation do nothing, unless a comment says otherwise.
// "Below a node" is the node and all its descendants, inactive ones included, depth first.
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace Helper {

void SetLocalPosition(engine::Transform& tran, float x, float y, float z);
void SetLocalPosition(engine::Transform& tran, engine::Vector3 vec3);
// Re-parents keeping world values (a null parent detaches), then ResetTransform when asked.
void SetParent(engine::Transform* objTrans, engine::Transform* parent, bool resetPosition);
// Under the parent's transform and reset; nothing when either is null.
void SetParent(engine::SceneObject* go, engine::SceneObject* parent);
// Re-parents (a null parent detaches) and resets.
void SetParent(engine::SceneObject* go, engine::Transform* parent);
// Local position zero, scale one, rotation identity.
void ResetTransform(engine::Transform& objTrans);
// Destroys every child's object, last child first.
void DestroyChildren(engine::Transform* parent);
// parent is a proper ancestor of child.
bool IsMyChild(const engine::Transform* parent, const engine::Transform* child);
// Descendants only (parent excluded), each child tested before its own subtree.
engine::Transform* FindChildRecursively(engine::Transform* parent, std::string_view name);
// Every node below parent, parent included, of that name.
std::vector<engine::Transform*> FindChildrenRecursively(engine::Transform* parent, std::string_view name);

template <class T>
std::vector<T*> FindChildrenRecursively(engine::Transform* parent, std::string_view name) {
  std::vector<T*> out;
  for (engine::Transform* t : FindChildrenRecursively(parent, name))
    if (T* c = t->owner().GetComponent<T>()) out.push_back(c);
  return out;
}

// The component on the node at a child name or "a/b" path under parent; null when missing.
template <class T>
T* FindChildComponent(engine::Transform* parent, std::string_view childName) {
  if (!parent || childName.empty()) return nullptr;
  engine::Transform* t = parent->FindChild(childName);
  return t ? t->owner().GetComponent<T>() : nullptr;
}

template <class T>
T& AddComponent(engine::SceneObject& go) {
  if (T* c = go.GetComponent<T>()) return *c;
  return go.AddComponent<T>();
}

// go's hierarchy takes the template's layer (see SetLayerRecursively).
void PassLayer(engine::SceneObject* templateObject, engine::SceneObject* go, int32_t ignoreLayerMask);
// Every node below parent whose layer's bit is not in ignoreLayerMask gets the layer.
void SetLayerRecursively(engine::Transform* parent, int32_t layer, int32_t ignoreLayerMask);
// Only when newLayer differs and parent is on originalLayer: parent and every node below it
// still on originalLayer move to newLayer.
void SwitchLayerRecursively(engine::Transform* parent, int32_t newLayer, int32_t originalLayer);

}  // namespace Helper
