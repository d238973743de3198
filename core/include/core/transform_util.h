#pragma once
// Small operations on the engine's scene graph shared by entities, avatars, cameras,
// effects, pages and the scripts. They need present arguments (no guard); Helper's forms in
// helper_scene.h ignore absent ones.
#include <string>
#include <string_view>

#include "engine/scene_object.h"
#include "engine/transform.h"

class TransformUtil {
 public:
  TransformUtil() = delete;

  // Local position zero, rotation identity, scale one.
  static void ResetPRS(engine::Transform& trans);
  // Depth-first from trans itself: the first node of that name, or null.
  static engine::Transform* Search(engine::Transform& trans, std::string_view name);
  // Children startIndex .. startIndex + length - 1 active, every other child inactive.
  static void SetChildActive(engine::Transform& trans, int32_t startIndex, int32_t length);
  // Children from startIndex on active, the others inactive.
  static void SetChildActive(engine::Transform& trans, int32_t startIndex);
  // The names below root down to node joined by "/"; a top object's own name is left out,
  // so a null root gives the path below node's top object. "" when node is root.
  static std::string GetTransformPath(const engine::Transform* root, const engine::Transform& node);
  // Destroys every child's object, last child first (now when immediate).
  static void RemoveAllChildren(engine::Transform& root, bool immediate);
};

class SceneObjectUtil {
 public:
  SceneObjectUtil() = delete;

  // Re-parents keeping local values, then local position zero, scale one, active.
  static void SetParentNormalized(engine::SceneObject& go, engine::Transform* parent);
  // Re-parents keeping local values, then scale one, active.
  static void SetParentAndActive(engine::SceneObject& go, engine::Transform* parent);

  // The existing component of T, else a new one; never a second.
  template <class T>
  static T& SafeAddComponent(engine::SceneObject& go) {
    if (T* c = go.GetComponent<T>()) return *c;
    return go.AddComponent<T>();
  }
  template <class T>
  static void SafeRemoveComponent(engine::SceneObject& go) {
    if (T* c = go.GetComponent<T>()) engine::Destroy(*c);
  }
};

namespace utils {

class SceneObjectUtils {
 public:
  SceneObjectUtils() = default;

  // child under parent keeping local values, last among its siblings, on the parent's layer.
  static void addChild(engine::SceneObject& parent, engine::SceneObject& child);
  // The object's layer, then each child's, recursively.
  static void SetLayer(engine::SceneObject& _go, int32_t _layer);
  static void removeChild(engine::SceneObject& child);
  static void Scale(engine::SceneObject& go, float scaleX, float scaleY, float scaleZ);
  // Local scale (scaleX, scaleY, 0).
  static void Scale(engine::SceneObject& go, float scaleX, float scaleY);
};

}  // namespace utils

