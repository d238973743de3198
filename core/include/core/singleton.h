#pragma once
// Single-instance components: made on first use as a hidden scene object named "_" + the
// type's full name, surviving scene loads. Once the registered instance is destroyed the type
// is quitting: no new instance is ever made (until the client's registry is made afresh).
// Each client keeps its own registry (its game context's, else its world's). Main thread only.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Tolvane {

// One client's single instances (by type), its persistent root and its kept objects.
class SingletonRegistry {
 public:
  struct Slot {
    engine::Component* instance = nullptr;
    bool quitting = false;
  };
  // The registry the class-wide operations work on: this thread's, else the current world's.
  static SingletonRegistry& Current();

  Slot& slot(size_t index) {
    if (index >= slots_.size()) slots_.resize(index + 1);
    return slots_[index];
  }

  engine::Ref<engine::SceneObject> persistentRoot;
  std::vector<engine::Ref<engine::SceneObject>> dontDestroyObjects;

 private:
  std::vector<Slot> slots_;
};

namespace detail {
// A process-wide index per singleton type, handed out once at start (a type fact, not state).
size_t NextSingletonSlot();
}  // namespace detail

}  // namespace Tolvane

// Derived types declare ENGINE_COMPONENT(T, "Full.Name", ComponentSingleton<T>). A derived type
// that overrides OnCreated or OnDestroyed calls the base's first.
template <class T>
class ComponentSingleton : public engine::Component {
 public:
  // The live instance; made on first use. Null while the type is quitting.
  static T* Instance() {
    if (!Slot().instance) CreateInstance();
    return static_cast<T*>(Slot().instance);
  }

  // Instance() unless the type is quitting (null then), with one registry look-up for the
  // calls many times a frame.
  static T* Live() {
    auto& slot = Slot();
    if (slot.quitting) return nullptr;
    if (slot.instance) return static_cast<T*>(slot.instance);
    CreateInstance();  // may grow the registry: look again
    return static_cast<T*>(Slot().instance);
  }

  // True when a new scene object was made.
  static bool CreateInstance() {
    if (Slot().quitting || Slot().instance) return false;
    auto& obj = engine::SceneObject::Create("_" + std::string(T::StaticType().fullName));
    obj.template AddComponent<T>();
    return true;
  }

  static bool IsQuitting() { return Slot().quitting; }

 protected:
  virtual void OnCreateInstance() {}

  void OnCreated() override {
    auto& slot = Slot();
    if (slot.instance) {
      engine::DestroyNow(*this);
      engine::Console::Current().Write(
          engine::Channel::Plain, engine::Format("Duplicated singlton({0}) in scene", T::StaticType().fullName));
      return;
    }
    slot.instance = static_cast<T*>(this);
    engine::MarkPersistent(owner());
    OnCreateInstance();
  }

  void OnDestroyed() override {
    auto& slot = Slot();
    if (slot.instance == this) {
      slot.instance = nullptr;
      slot.quitting = true;
    }
  }

 private:
  static Tolvane::SingletonRegistry::Slot& Slot() {
    static const size_t index = Tolvane::detail::NextSingletonSlot();
    return Tolvane::SingletonRegistry::Current().slot(index);
  }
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
  static bool Exists() { return static_cast<bool>(SingletonRegistry::Current().persistentRoot); }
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
};
