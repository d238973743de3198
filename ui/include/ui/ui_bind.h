#pragma once
// Named bindings of a UI asset (UIBind: names to objects, components or nested binds; the
// outer name wins; its own buttons share a click cool-down), the finders and helpers page code
// uses beside it (Pellon::UIFinder, UITools, Pellon::EngineUtils), and the sprite lists
// (Tolvane::Atlas, UISpritesData). Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/event_system.h"
#include "engine/math/ray.h"
#include "engine/physics.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"

class UIBind;

// One binding: a scene object, a component or a nested UIBind (a component too).
struct BindVariable {
  std::string name;
  engine::Ref<engine::SceneObject> object;
  engine::Ref<engine::Component> component;
  int32_t objType = 0;  // authoring only

  engine::EngineObject* value() const {
    if (auto* c = component.get()) return c;
    return object.get();
  }
};

// Asset form of a binding: {"name": "...", "value": {"obj": N[, "comp": "Type"]}, "objType": K}.
// A value naming a component binds the component, one naming only an object binds the object.
namespace engine {
template <>
struct FieldTraits<::BindVariable> {
  static bool Read(BindVariable& v, const FieldReader& r) {
    if (!r.isObject()) return false;
    BindVariable out;
    if (r.Has("name") && !FieldTraits<std::string>::Read(out.name, r.Member("name"))) return false;
    if (r.Has("objType") && !FieldTraits<int32_t>::Read(out.objType, r.Member("objType"))) return false;
    if (r.Has("value")) {
      EngineObject* o = nullptr;
      if (!detail::ReadObjectRef(r.Member("value"), o)) return false;
      if (auto* c = dynamic_cast<Component*>(o)) out.component = Ref<Component>(c);
      else if (auto* go = dynamic_cast<SceneObject*>(o)) out.object = Ref<SceneObject>(go);
      else if (o) return false;
    }
    v = std::move(out);
    return true;
  }
  static void Clone(const BindVariable& s, BindVariable& d, CloneContext& ctx) {
    d.name = s.name;
    d.objType = s.objType;
    FieldTraits<Ref<SceneObject>>::Clone(s.object, d.object, ctx);
    FieldTraits<Ref<Component>>::Clone(s.component, d.component, ctx);
  }
  static Value ToValue(const BindVariable&) { return {}; }
  static bool FromValue(BindVariable&, const Value&) { return false; }
};
}  // namespace engine

class UIBind : public engine::Component {
  ENGINE_COMPONENT(UIBind, "UIBind", engine::Component)

 public:
  std::vector<BindVariable> bindVariables;
  bool multiBtnClick = false;
  float btnCDTime = 0.3f;

  // The value bound under the name (the outer bind first, then nested ones depth first); null
  // when unbound. The first lookup builds the map and protects this bind's own buttons; later
  // additions to bindVariables are not seen.
  engine::EngineObject* Find(const std::string& uiName);
  template <class T>
  T* Find(const std::string& uiName) {
    return dynamic_cast<T*>(Find(uiName));
  }
  const std::vector<engine::Ref<engine::Button>>& buttons() const { return buttons_; }

  static void Describe(engine::TypeBuilder<UIBind>& t) {
    t.Field("bindVariables", &UIBind::bindVariables)
        .Field("multiBtnClick", &UIBind::multiBtnClick)
        .Field("btnCDTime", &UIBind::btnCDTime);
  }

 protected:
  void OnDestroyed() override;

 private:
  void Build();
  // Adds the names of this bind and its nested binds; a bind met twice is walked once.
  void AddNames(UIBind& bind, std::set<const UIBind*>& visited);
  void CoolDown();

  std::optional<std::map<std::string, BindVariable>> m_UIComponents;
  std::vector<engine::Ref<engine::Button>> buttons_;
  std::vector<std::pair<engine::Ref<engine::Button>, int>> listeners_;  // our cool-down listeners
};

namespace Tolvane {

// A named sprite list; lookups by sprite name, a later sprite of a name replacing an earlier.
class Atlas {
 public:
  std::vector<std::shared_ptr<engine::Sprite>> spriteList;
  engine::Sprite* GetSprite(const std::string& spriteName) { return GetShared(spriteName).get(); }
  engine::Sprite* operator[](const std::string& spriteName) { return GetSprite(spriteName); }
  std::shared_ptr<engine::Sprite> GetShared(const std::string& spriteName);
  // The list of a ".atlas.json" asset.
  static std::shared_ptr<Atlas> From(const engine::SpriteList& list);

 private:
  std::optional<std::map<std::string, std::shared_ptr<engine::Sprite>>> spriteDict;
};

}  // namespace Tolvane

// A sprite source over several atlases: the later atlas wins.
class UISpritesData : public engine::Component {
  ENGINE_COMPONENT(UISpritesData, "UISpritesData", engine::Component)

 public:
  std::vector<std::shared_ptr<Tolvane::Atlas>> m_SpritesData;
  // Puts the sprite on the image; false (the image's sprite cleared) when no atlas has it.
  bool SetSprite(engine::Image* image, const std::string& spriteName);
  engine::Sprite* GetSprite(const std::string& spriteName);
};

namespace Pellon {

struct UIFinder {
  static engine::Transform* FindTransform(engine::Transform* parent, std::string_view name);
  template <class T>
  static T* Find(engine::Transform* parent, std::string_view name) {
    engine::Transform* t = FindTransform(parent, name);
    return t ? t->owner().GetComponent<T>() : nullptr;
  }
  template <class T>
  static T* Find(engine::SceneObject* parent, std::string_view name) {
    return Find<T>(parent ? &parent->transform() : nullptr, name);
  }
  template <class T>
  static T* FindInChild(engine::Transform* parent, std::string_view childName, std::string_view nodeName) {
    return Find<T>(FindTransform(parent, childName), nodeName);
  }
  template <class T>
  static T* FindInChildChildren(engine::Transform* parent, std::string_view childName, bool includeInactive) {
    engine::Transform* t = FindTransform(parent, childName);
    return t ? t->owner().GetComponentBelow<T>(includeInactive) : nullptr;
  }
};

class EngineUtils {
 public:
  static void ObjectDestroy(engine::EngineObject* obj, float t = 0);
  static bool CheckIsChild(engine::SceneObject* goChild, engine::SceneObject* goParent);
  static engine::Transform* FindChildRecursively(engine::Transform* aParent, std::string_view aName);
  // Up to 1000 units; -1 casts against the default layers.
  static bool RayCast(const engine::Ray& ray, int32_t layerMask, engine::RayHit* hit);
  static bool RayCastBySegment(const engine::Vector3& s, const engine::Vector3& e, int32_t layerMask, engine::RayHit* hit);
  static bool RayCast(const engine::Vector3& p, int32_t layerMask, engine::RayHit* hit);
  // 1 << layer, the shift taken modulo 32 (an unknown name gives bit 31).
  static int32_t GetLayerMask(std::string_view layerName);
  static int32_t GetLayersMask(const std::vector<std::string>& layersName);
  static engine::Vector3 GetWorldPos(engine::Vector2 screenPos, engine::Camera* camera);
  static engine::Vector3 GetCameraLookAt(engine::Camera* cam);
  static void SetVisible(engine::SceneObject* go, bool visible, std::string_view layer);
  static void SetLayer(engine::SceneObject* go, std::string_view layerName, std::string_view ignoreTag = {});
  static void SetLayer(engine::SceneObject* go, int layer, std::string_view ignoreTag = {});
  template <class T>
  static T* GetComponetSafty(engine::SceneObject* go) {
    if (!go) return nullptr;
    if (T* c = go->GetComponent<T>()) return c;
    return &go->AddComponent<T>();
  }
  template <class T>
  static T* GetComponentInParent(engine::Transform* root) {
    for (engine::Transform* t = root; t; t = t->parent())
      if (T* c = t->owner().GetComponent<T>()) return c;
    return nullptr;
  }
  static void QuitGame();
  static bool IsMouseOnUI();
  static bool IsScreenPositionOnUI(engine::EventSystem* es, engine::Vector2 sPos);
  static engine::SceneObject* GetGo(engine::EngineObject* obj);
  static void SetActive(engine::EngineObject* obj, bool value);
};

}  // namespace Pellon

// Switches for a whole hierarchy, inactive parts included.
struct UITools {
  static void SetCanvasState(engine::SceneObject* root, bool state);
  static void SetGraphicRaycasterState(engine::SceneObject* root, bool state);
  static void SetSceneObjectLayer(engine::SceneObject* root, int layer);
};
