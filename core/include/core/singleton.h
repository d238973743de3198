#pragma once
// Single-instance components: made on first use as a hidden scene object named "_" + the
// type's full name, surviving scene loads. Once the registered instance is destroyed the type
// is quitting: no new instance is ever made (until the world is torn down and reset).
// Main thread only.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Tolvane::detail {
// Registers the class-wide reset of one singleton type with the live world, once per world.
void RegisterSingletonReset(void (*reset)(), bool& registered);
}  // namespace Tolvane::detail

// Derived types declare ENGINE_COMPONENT(T, "Full.Name", ComponentSingleton<T>). A derived type
// that overrides OnCreated or OnDestroyed calls the base's first.
template <class T>
class ComponentSingleton : public engine::Component {
 public:
  // The live instance; made on first use. Null while the type is quitting.
  static T* Instance() {
    if (!instance) CreateInstance();
    return instance;
  }

  // True when a new scene object was made.
  static bool CreateInstance() {
    if (applicationQuiting || instance) return false;
    auto& obj = engine::SceneObject::Create("_" + std::string(T::StaticType().fullName));
    obj.template AddComponent<T>();
    return true;
  }

  static bool IsQuitting() { return applicationQuiting; }

 protected:
  virtual void OnCreateInstance() {}

  void OnCreated() override {
    if (instance) {
      engine::DestroyNow(*this);
      engine::Console::Current().Write(
          engine::Channel::Plain, engine::Format("Duplicated singlton({0}) in scene", T::StaticType().fullName));
      return;
    }
    Tolvane::detail::RegisterSingletonReset(&ComponentSingleton::ResetClassState, resetRegistered);
    instance = static_cast<T*>(this);
    engine::MarkPersistent(owner());
    OnCreateInstance();
  }

  void OnDestroyed() override {
    if (instance == this) {
      instance = nullptr;
      applicationQuiting = true;
    }
  }

 private:
  static void ResetClassState() {
    instance = nullptr;
    applicationQuiting = false;
    resetRegistered = false;
  }

  static inline T* instance = nullptr;
  static inline bool applicationQuiting = false;
  static inline bool resetRegistered = false;
};

// A singleton whose registration runs the manager's one-time set-up.
template <class T>
class ManagerTemplate : public ComponentSingleton<T> {
 protected:
  void OnCreateInstance() override { InitManager(); }
  virtual void InitManager() = 0;
};

namespace Tolvane {

// The persistent parent of the framework's static services; a restart destroys it whole.
class PersistentRoot {
 public:
  PersistentRoot() = delete;
  static engine::SceneObject& Root();
  // Moves `go` under the root, keeping its world placement; null is ignored.
  static void Add(engine::SceneObject* go);
  // Destroys the root with everything under it (deferred) and forgets it.
  static void Destroy();
  static bool Exists() { return static_cast<bool>(root); }

 private:
  friend struct PersistentRootReset;
  static inline engine::Ref<engine::SceneObject> root;
};

}  // namespace Tolvane

// Keeps its object across scene loads and lists every such object.
class DontDestory : public engine::Component {
  ENGINE_COMPONENT(DontDestory, "DontDestory", engine::Component)

 public:
  static std::vector<engine::Ref<engine::SceneObject>> allDontDestoryObjs();

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend struct DontDestoryReset;
  static inline std::vector<engine::Ref<engine::SceneObject>> m_AllDontDestoryObjs;
};
