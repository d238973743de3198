#pragma once
// Helper: re-parenting, search and layers on the engine's scene graph. An absent (null)
// object or transform makes each operation do nothing, unless a comment says otherwise.
// "Below a node" is the node and all its descendants, inactive ones included, depth first;
// "the active renderers (colliders) below a node" are those of the node and of its descendants
// reached through active objects only.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/event_system.h"
#include "engine/math/vector3.h"
#include "engine/render.h"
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

// Every node below parent whose renderer has a material and that has no particle system: the
// renderer's own material gets the shader. Nothing for a null shader.
void SetShaderRecursively(engine::Transform* parent, const std::shared_ptr<engine::Shader>& s);
// The renderers' own materials, each slot, of every active renderer below trans get the queue.
void SetRenderQ(engine::Transform* trans, int32_t renderQueue);
// Every active renderer below trans gets the value as its sorting order (within its layer).
void SetSortingLayer(engine::Transform* trans, int32_t sortingLayer);
// Every collider of the object and of its active descendants is enabled or disabled.
void SetCollider(engine::SceneObject* go, bool hasColider);

// The UI hits of the pointer tests, one buffer per world so it keeps its capacity; empty
// between calls.
std::vector<engine::RaycastResult>& RaycastResults();

// Whether a finger is down over the UI: false with no touch; true when the event system has
// the first touch over a UI object, else when a pick at the pointer hits any object. Without a
// current event system: an error and false.
bool IsOnGui();
// The first UI hit at the pointer, top first, whose object still exists and is not ignoreGo;
// null when none. A null eventData picks at the current pointer. Without a current event
// system: an error and null.
engine::SceneObject* GetPointerOverSceneObject(const engine::PointerEventData* eventData,
                                               const engine::SceneObject* ignoreGo);

}  // namespace Helper
