#pragma once
// Scene objects: a named node with a Transform and components, in a scene or (for template
// contents) in asset space. Game code keeps Ref<SceneObject>, never raw pointers beyond one call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/value.h"

namespace engine {

class Scene;
class Transform;
class RectTransform;

class SceneObject final : public EngineObject {
 public:
  enum Flags : uint32_t { kStatic = 1u << 0, kNotSaved = 1u << 1 };

  ~SceneObject() override;

  // Active, a root of the active scene (of the scene being built during a scene load).
  static SceneObject& Create(std::string name);
  // The same with a RectTransform: a UI object.
  static SceneObject& CreateWithRect(std::string name);
  // Active objects active in the hierarchy, in creation order.
  static SceneObject* FindByName(std::string_view name);
  static SceneObject* FindByTag(std::string_view tag);
  static std::vector<SceneObject*> FindAllByTag(std::string_view tag);

  Transform& transform() const { return *transform_; }
  RectTransform* rectTransform() const;  // null on objects that are not UI objects
  Scene& scene() const { return *scene_; }

  bool active() const { return activeSelf_; }
  bool activeInTree() const { return follow_ ? follow_->activeInTree_ : activeInTree_; }
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  std::string_view tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  uint32_t flags = 0;

  template <class T, class... A> T& AddComponent(A&&... args);
  // By registered full name ("Pellon.TableMgr"); unknown or abstract: an error, null.
  Component* AddComponentByName(std::string_view fullTypeName);

  // First assignable to T, in add order (the Transform first).
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  // Self, then descendants in pre-order; inactive objects only when asked.
  template <class T> T* GetComponentBelow(bool inactiveToo = false) const;
  template <class T> std::vector<T*> GetComponentsBelow(bool inactiveToo = false) const;
  // Self, then ancestors.
  template <class T> T* GetComponentAbove() const;
  template <class T> std::vector<T*> GetComponentsAbove() const;
  const std::vector<Component*>& components() const { return components_; }

  // Calls `method` on every component whose method table has it, in add order.
  // No receiver: a warning. A bad argument: an error.
  void CallByName(std::string_view method, const Value& arg = {});
  // Whether any component has the method; used by native messages.
  bool HasMethod(std::string_view method) const;

  // True for template contents (asset space: positive ids, no hooks).
  bool isTemplate() const;

  const TypeInfo& type() const override;

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  SceneObject() = default;
  Component& AttachComponent(std::unique_ptr<Component> c, const TypeInfo& type);
  void CollectBelow(std::vector<const SceneObject*>& out, bool inactiveToo) const;
  SceneObject* parentObject() const;

  Transform* transform_ = nullptr;
  // The parent's object, kept with the transform's parent: a show or hide asks for it without
  // reading the transform.
  SceneObject* parentObject_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<Component*> components_;  // add order; owned (freed by the world)
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInTree_ = false;
  bool destroying_ = false;
  // Set on an object of a settled root's kept list: its activity is that root's flag, so a show
  // or hide of the root writes one object. Dropped (the flag written out) before anything could
  // make the two differ: a change of the root's subtree, or a walk that writes the object.
  SceneObject* follow_ = nullptr;
  uint64_t seq_ = 0;
  // The active part of the subtree in walk order, kept by the objects that are shown and hidden
  // as a whole, so a show or hide reads one list instead of chasing the hierarchy. It holds
  // while activeWalkStamp_ equals shapeStamp_, which every change of the subtree's children
  // and of its objects' own active flags advances (here and in every ancestor).
  std::vector<SceneObject*> activeWalk_;
  uint64_t shapeStamp_ = 1;
  uint64_t activeWalkStamp_ = 0;
  // The stamps of the last walk that found every component of that list settled (no enable or
  // disable hook, created, started or needing no start, no routine or timed call): while
  // neither the subtree nor any component changed since, showing or hiding this object sets
  // its objects' activity and leaves the components untouched. Beside the walk's own stamps,
  // so that a show or hide of an object untouched for long reads no other line to tell.
  uint64_t settledShapeStamp_ = 0;
  uint64_t settledComponentStamp_ = 0;
  // Whether the objects of activeWalk_ after this one follow this one's flag.
  bool leads_ = false;
};

// Destroys at phase 12 of this frame, or after `delay` scaled seconds (then at phase 12 of the
// frame the delay runs out). Destroying a Transform is refused.
void Destroy(EngineObject& object, float delay = 0);
// Hooks and empty handles now; memory at phase 12.
void DestroyNow(EngineObject& object);
// Survives single scene loads (applies to the object's root).
void MarkPersistent(SceneObject& object);
// A copy of `original` and its subtree (fields cloned, references into the subtree remapped),
// under `parent` or as a root of the active scene. keepWorld: keep world placement under the
// parent, else local values. An inactive original gives an inactive copy.
Ref<SceneObject> Instantiate(const SceneObject& original, Transform* parent = nullptr, bool keepWorld = false);

// ---- templates ----

namespace detail {
// Attaches a constructed component: owner, registration, and OnCreated/OnEnabled when active.
Component& AddComponentImpl(SceneObject& owner, std::unique_ptr<Component> c, const TypeInfo& type);
void CheckMainThread(const char* file, int line, const char* function);
}  // namespace detail

template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  static_assert(std::is_same_v<typename T::EngineSelf, T>, "declare the type with ENGINE_COMPONENT");
  auto c = std::unique_ptr<T>(new T(std::forward<A>(args)...));
  T* raw = c.get();
  detail::AddComponentImpl(*this, std::move(c), T::StaticType());
  return *raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (Component* c : components_)
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (Component* c : components_)
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentBelow(bool inactiveToo) const {
  std::vector<const SceneObject*> objs;
  CollectBelow(objs, inactiveToo);
  for (const SceneObject* o : objs)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsBelow(bool inactiveToo) const {
  std::vector<const SceneObject*> objs;
  CollectBelow(objs, inactiveToo);
  std::vector<T*> out;
  for (const SceneObject* o : objs)
    for (Component* c : o->components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentAbove() const {
  for (const SceneObject* o = this; o; o = o->parentObject())
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsAbove() const {
  std::vector<T*> out;
  for (const SceneObject* o = this; o; o = o->parentObject())
    for (Component* c : o->components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace engine
