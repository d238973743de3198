#include "core/helper_scene.h"

#include "core/logger.h"
#include "core/world_owned.h"
#include "engine/input.h"
#include "engine/math/quaternion.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/world.h"

namespace Helper {

namespace {

struct UiHits {
  std::vector<engine::RaycastResult> results;
};

template <class Fn>
void ForEachBelow(engine::Transform& node, Fn&& fn) {
  fn(node);
  for (engine::Transform* c : std::vector<engine::Transform*>(node.children())) ForEachBelow(*c, fn);
}

// The node, then its descendants through active objects only.
template <class Fn>
void ForEachActiveBelow(engine::Transform& node, Fn&& fn) {
  fn(node);
  for (engine::Transform* c : std::vector<engine::Transform*>(node.children()))
    if (c->owner().active()) ForEachActiveBelow(*c, fn);
}

// Where the pointer is: the first finger when one is down, else the mouse.
engine::Vector2 PointerPosition() {
  const engine::Input& in = engine::World::Current().input();
  return in.touchCount() > 0 ? in.GetTouch(0).position : in.mousePosition();
}

engine::EventSystem* CurrentEventSystem(const char* op) {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) Tolvane::Logger::LogError(std::string("[Helper] ") + op + ": no current event system");
  return es;
}

// Clears the shared results on every way out.
struct ResultsScope {
  ResultsScope() = default;
  ResultsScope(const ResultsScope&) = delete;
  ResultsScope& operator=(const ResultsScope&) = delete;
  ~ResultsScope() { RaycastResults().clear(); }
};

bool Ignored(int32_t layer, int32_t mask) {
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) & (1u << layer)) != 0;
}

}  // namespace

std::vector<engine::RaycastResult>& RaycastResults() { return Tolvane::CurrentOrWorld<UiHits>().results; }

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

void SetShaderRecursively(engine::Transform* parent, const std::shared_ptr<engine::Shader>& s) {
  if (!parent || !s) return;
  ForEachBelow(*parent, [&](engine::Transform& t) {
    engine::SceneObject& o = t.owner();
    engine::Renderer* r = o.GetComponent<engine::Renderer>();
    if (!r || !r->sharedMaterial() || o.GetComponent<engine::ParticleSystem>()) return;
    r->material()->SetShader(s);
  });
}

void SetRenderQ(engine::Transform* trans, int32_t renderQueue) {
  if (!trans) return;
  ForEachActiveBelow(*trans, [&](engine::Transform& t) {
    for (engine::Renderer* r : t.owner().GetComponents<engine::Renderer>())
      for (const auto& m : r->materials())
        if (m) m->SetRenderQueue(renderQueue);
  });
}

void SetSortingLayer(engine::Transform* trans, int32_t sortingLayer) {
  if (!trans) return;
  ForEachActiveBelow(*trans, [&](engine::Transform& t) {
    for (engine::Renderer* r : t.owner().GetComponents<engine::Renderer>()) r->sortingOrder = sortingLayer;
  });
}

void SetCollider(engine::SceneObject* go, bool hasColider) {
  if (!go) return;
  ForEachActiveBelow(go->transform(), [&](engine::Transform& t) {
    for (engine::Collider* c : t.owner().GetComponents<engine::Collider>()) c->SetEnabled(hasColider);
  });
}

bool IsOnGui() {
  const engine::Input& in = engine::World::Current().input();
  if (in.touchCount() == 0) return false;
  engine::EventSystem* es = CurrentEventSystem("IsOnGui");
  if (!es) return false;
  if (es->PointerOverUi(in.GetTouch(0).fingerId)) return true;
  ResultsScope clear;
  engine::PointerEventData pointer;
  pointer.position = PointerPosition();
  es->PickAll(pointer, RaycastResults());
  for (const auto& hit : RaycastResults())
    if (hit.object) return true;
  return false;
}

engine::SceneObject* GetPointerOverSceneObject(const engine::PointerEventData* eventData,
                                               const engine::SceneObject* ignoreGo) {
  engine::EventSystem* es = CurrentEventSystem("GetPointerOverSceneObject");
  if (!es) return nullptr;
  ResultsScope clear;
  engine::PointerEventData pointer;
  if (eventData) pointer = *eventData;
  else pointer.position = PointerPosition();
  es->PickAll(pointer, RaycastResults());
  for (const auto& hit : RaycastResults())
    if (engine::SceneObject* o = hit.object.get(); o && o != ignoreGo) return o;
  return nullptr;
}

}  // namespace Helper
