#include "core/singleton.h"

#include "engine/transform.h"

namespace Tolvane {
namespace detail {

void RegisterSingletonReset(void (*reset)(), bool& registered) {
  if (registered) return;
  registered = true;
  engine::World::Current().OnReset(reset);
}

}  // namespace detail

struct PersistentRootReset {
  static void Reset() { PersistentRoot::root = {}; }
};
ENGINE_RESET_HOOK(&PersistentRootReset::Reset);

engine::SceneObject& PersistentRoot::Root() {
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
  if (auto* r = root.get()) engine::Destroy(*r);
  root = {};
}

}  // namespace Tolvane

struct DontDestoryReset {
  static void Reset() { DontDestory::m_AllDontDestoryObjs.clear(); }
};
ENGINE_RESET_HOOK(&DontDestoryReset::Reset);

std::vector<engine::Ref<engine::SceneObject>> DontDestory::allDontDestoryObjs() { return m_AllDontDestoryObjs; }

void DontDestory::OnCreated() {
  m_AllDontDestoryObjs.emplace_back(&owner());
  engine::MarkPersistent(owner());
}

// The owner may already read as destroyed here, so emptied entries go too.
void DontDestory::OnDestroyed() {
  engine::SceneObject* self = &owner();
  std::erase_if(m_AllDontDestoryObjs, [self](const engine::Ref<engine::SceneObject>& r) {
    engine::SceneObject* p = r.get();
    return !p || p == self;
  });
}
