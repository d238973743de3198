/*
 * Supplies slot numbers for singletons and keeps the objects marked persistent in the current
 * SingletonRegistry. The persistent root is created on first use and becomes the parent of objects
 * passed to Add, while DontDestory components list their owners as they are created and destroyed.
 */
#include "core/singleton.h"

#include "core/world_owned.h"
#include "engine/transform.h"

namespace Tolvane {
namespace detail {

size_t NextSingletonSlot() {
  // Slots run 0, 1, 2 and so on; the atomic counter keeps them distinct across threads.
  static std::atomic<size_t> next{0};
  return next.fetch_add(1);
}

}  // namespace detail

SingletonRegistry& SingletonRegistry::Current() { return CurrentOrWorld<SingletonRegistry>(); }

engine::SceneObject& PersistentRoot::Root() {
  // A reference, so the assignment below updates the registry itself.
  auto& root = SingletonRegistry::Current().persistentRoot;
  if (!root) {
    auto& obj = engine::SceneObject::Create("PersistentRoot");
    engine::MarkPersistent(obj);
    root = &obj;
  }
  return *root;
}

void PersistentRoot::Add(engine::SceneObject* go) {
  if (!go) return;
  go->transform().SetParent(&Root().transform(), true);
}

void PersistentRoot::Destroy() {
  auto& root = SingletonRegistry::Current().persistentRoot;
  if (auto* r = root.get()) engine::Destroy(*r);
  // Emptied so that the next Root() call creates a new root.
  root = {};
}

}  // namespace Tolvane

std::vector<engine::Ref<engine::SceneObject>> DontDestory::allDontDestoryObjs() {
  return Tolvane::SingletonRegistry::Current().dontDestroyObjects;
}

void DontDestory::OnCreated() {
  Tolvane::SingletonRegistry::Current().dontDestroyObjects.emplace_back(&owner());
  engine::MarkPersistent(owner());
}

// The owner may already read as destroyed here, so emptied entries go too.
void DontDestory::OnDestroyed() {
  engine::SceneObject* self = &owner();
  std::erase_if(Tolvane::SingletonRegistry::Current().dontDestroyObjects, [self](const engine::Ref<engine::SceneObject>& r) {
    engine::SceneObject* p = r.get();
    return !p || p == self;
  });
}
