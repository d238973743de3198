/*
 * Finds things for UI code: bound objects and sprites by name, and children, layers, ray hits and
 * pointer targets in the scene. A bind builds its name map on the first Find and hooks its own
 * buttons at the same time, so that a click on one disables them all for btnCDTime seconds. Sprite
 * lookups go from UISpritesData to its atlases, and an atlas builds its own map when first asked.
 * The remaining helpers keep no state of their own.
 */
#include "ui/ui_bind.h"

#include "engine/console.h"
#include "engine/input.h"
#include "engine/routine.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"

// ---- bindings ----

engine::EngineObject* UIBind::Find(const std::string& uiName) {
  // The map is built once, so names bound after the first Find are not seen.
  if (!m_UIComponents) Build();
  auto it = m_UIComponents->find(uiName);
  return it == m_UIComponents->end() ? nullptr : it->second.value();
}

void UIBind::Build() {
  m_UIComponents.emplace();
  // Starts with this bind, so a nested bind that points back here does not walk it again.
  std::set<const UIBind*> visited{this};
  if (!multiBtnClick) {
    // Only this bind's own buttons get the cool-down; a name met again is skipped entirely.
    for (const BindVariable& v : bindVariables) {
      if (m_UIComponents->count(v.name)) continue;
      m_UIComponents->emplace(v.name, v);
      if (auto* button = dynamic_cast<engine::Button*>(v.value())) {
        // The listener holds a reference instead of this, so a click after the bind is gone does
        // nothing.
        engine::Ref<UIBind> self(this);
        int id = button->onClick.AddListener([self] {
          if (auto* b = self.get()) b->CoolDown();
        });
        listeners_.push_back({engine::Ref<engine::Button>(button), id});
        buttons_.push_back(engine::Ref<engine::Button>(button));
      }
    }
  }
  AddNames(*this, visited);
}

// Works in two passes, so a bind's own names win over those nested in it: with the same name in
// both, Find gives the outer one. Among nested binds the earlier in the list wins, along with all
// that it nests.
void UIBind::AddNames(UIBind& bind, std::set<const UIBind*>& visited) {
  for (const BindVariable& v : bind.bindVariables)
    if (!m_UIComponents->count(v.name)) m_UIComponents->emplace(v.name, v);
  for (const BindVariable& v : bind.bindVariables)
    if (auto* nested = dynamic_cast<UIBind*>(v.value()))
      // A bind reachable from itself would recurse forever: each is walked once.
      if (visited.insert(nested).second) AddNames(*nested, visited);
}

namespace {
// The vector is taken by value because the coroutine outlives the caller's arguments while it
// waits; a reference could dangle. Buttons destroyed meanwhile are skipped.
engine::Routine ReEnable(std::vector<engine::Ref<engine::Button>> buttons, float seconds) {
  co_await engine::Seconds{seconds};
  for (auto& b : buttons)
    if (auto* button = b.get()) button->SetEnabled(true);
}
}  // namespace

// One click disables the whole set, not just the clicked button. multiBtnClick is tested again, so
// switching it on later turns hooks already attached into no-ops.
void UIBind::CoolDown() {
  if (multiBtnClick) return;
  for (auto& b : buttons_)
    if (auto* button = b.get()) button->SetEnabled(false);
  if (owner().activeInTree()) StartRoutine(ReEnable(buttons_, btnCDTime));
}

void UIBind::OnDestroyed() {
  // Only the cool-down listeners go: other code's listeners on these buttons stay.
  for (auto& [b, id] : listeners_)
    if (auto* button = b.get()) button->onClick.RemoveListener(id);
  listeners_.clear();
  buttons_.clear();
  m_UIComponents.reset();
  bindVariables.clear();
}

// ---- sprites ----

namespace Tolvane {

// The map is built on the first lookup, so later changes to spriteList go unnoticed. Of two
// sprites with one name the later wins; null entries are skipped.
std::shared_ptr<engine::Sprite> Atlas::GetShared(const std::string& spriteName) {
  if (!spriteDict) {
    spriteDict.emplace();
    for (const auto& s : spriteList)
      if (s) (*spriteDict)[s->name()] = s;
  }
  auto it = spriteDict->find(spriteName);
  return it == spriteDict->end() ? nullptr : it->second;
}

std::shared_ptr<Atlas> Atlas::From(const engine::SpriteList& list) {
  auto a = std::make_shared<Atlas>();
  a->spriteList = list.sprites;
  return a;
}

}  // namespace Tolvane

// Searched from the back, so the last atlas in the list overrides earlier ones that hold the same
// sprite name.
engine::Sprite* UISpritesData::GetSprite(const std::string& spriteName) {
  for (auto it = m_SpritesData.rbegin(); it != m_SpritesData.rend(); ++it)
    if (*it)
      if (engine::Sprite* s = (*it)->GetSprite(spriteName)) return s;
  return nullptr;
}

// False leaves two different states: with no atlases at all the image keeps its sprite, but a name
// that none of them holds clears it.
bool UISpritesData::SetSprite(engine::Image* image, const std::string& spriteName) {
  if (!image) {
    engine::Console::Current().Write(engine::Channel::Warning, "Image is null");
    return false;
  }
  if (m_SpritesData.empty()) return false;
  for (auto it = m_SpritesData.rbegin(); it != m_SpritesData.rend(); ++it)
    if (*it)
      if (auto s = (*it)->GetShared(spriteName)) {
        image->sprite = engine::AssetRef<engine::Sprite>(std::move(s));
        return true;
      }
  image->sprite = {};
  return false;
}

// ---- finders and helpers ----

namespace Pellon {

engine::Transform* UIFinder::FindTransform(engine::Transform* parent, std::string_view name) {
  return parent ? parent->FindChild(name) : nullptr;
}

// Outside play mode the object goes at once and t is ignored.
void EngineUtils::ObjectDestroy(engine::EngineObject* obj, float t) {
  if (!obj || !obj->alive()) return;
  if (!engine::World::Current().app().isPlaying) engine::DestroyNow(*obj);
  else if (t > 0) engine::Destroy(*obj, t);
  else engine::Destroy(*obj);
}

// Tries the direct lookup at this level before going down, then takes the children in order, depth
// first. aParent itself is not tested.
engine::Transform* EngineUtils::FindChildRecursively(engine::Transform* aParent, std::string_view aName) {
  if (!aParent) return nullptr;
  if (engine::Transform* t = aParent->FindChild(aName)) return t;
  for (engine::Transform* c : aParent->children())
    if (engine::Transform* t = FindChildRecursively(c, aName)) return t;
  return nullptr;
}

bool EngineUtils::CheckIsChild(engine::SceneObject* goChild, engine::SceneObject* goParent) {
  if (!goChild || !goParent) return false;
  if (goChild == goParent) return true;
  return FindChildRecursively(&goParent->transform(), goChild->name()) != nullptr;
}

// Reaches 1,000 units. hit may be null, and on a miss it is left as it was.
bool EngineUtils::RayCast(const engine::Ray& ray, int32_t layerMask, engine::RayHit* hit) {
  auto h = engine::physics().CastRay(ray, 1000, layerMask);
  if (h && hit) *hit = *h;
  return h.has_value();
}

bool EngineUtils::RayCastBySegment(const engine::Vector3& s, const engine::Vector3& e, int32_t layerMask, engine::RayHit* hit) {
  return RayCast(engine::Ray(s, (e - s).normalized()), layerMask, hit);
}

// Starts 5 units above p and looks straight down, so a surface slightly above p is found too: for
// p.y = 2 the ray starts at 7.
bool EngineUtils::RayCast(const engine::Vector3& p, int32_t layerMask, engine::RayHit* hit) {
  return RayCast(engine::Ray(p + engine::Vector3(0, 5, 0), engine::Vector3(0, -1, 0)), layerMask, hit);
}

// Layer 5 gives 32. The & 31 keeps the shift within the type's width, and the unsigned 1 lets
// layer 31 use the top bit.
int32_t EngineUtils::GetLayerMask(std::string_view layerName) {
  int layer = engine::World::Current().layers().NameToLayer(layerName);
  return static_cast<int32_t>(1u << (static_cast<unsigned>(layer) & 31u));
}

int32_t EngineUtils::GetLayersMask(const std::vector<std::string>& layersName) {
  uint32_t mask = 0;
  for (const auto& n : layersName) mask |= static_cast<uint32_t>(GetLayerMask(n));
  return static_cast<int32_t>(mask);
}

// Meets the screen ray with the plane y = 0: from a height of 10 with a direction y of -0.5, t is
// 20. A null camera means the main one; with none at all the result is the zero vector.
engine::Vector3 EngineUtils::GetWorldPos(engine::Vector2 screenPos, engine::Camera* camera) {
  if (!camera) camera = engine::Camera::Main();
  if (!camera) return {};
  engine::Ray ray = camera->ScreenRay(screenPos);
  // No miss check: a ray parallel to the ground gives its origin.
  float t = ray.direction.y != 0 ? -ray.origin.y / ray.direction.y : 0;
  return ray.GetPoint(t);
}

engine::Vector3 EngineUtils::GetCameraLookAt(engine::Camera* cam) { return cam ? cam->transform().position() : engine::Vector3(); }

// Hides by moving the whole subtree to another layer, so the objects stay active. layer is where
// they go when shown.
void EngineUtils::SetVisible(engine::SceneObject* go, bool visible, std::string_view layer) {
  SetLayer(go, visible ? layer : std::string_view("Invisible"), {});
}

void EngineUtils::SetLayer(engine::SceneObject* go, std::string_view layerName, std::string_view ignoreTag) {
  int layer = engine::World::Current().layers().NameToLayer(layerName);
  if (layer < 0) return;  // no such layer: nothing to set
  SetLayer(go, layer, ignoreTag);
}

// An object with the ignored tag keeps its layer, but its children are still visited.
void EngineUtils::SetLayer(engine::SceneObject* go, int layer, std::string_view ignoreTag) {
  if (!go || layer < 0 || layer > 31) return;
  if (ignoreTag.empty() || go->tag() != ignoreTag) go->SetLayer(layer);
  for (engine::Transform* c : go->transform().children()) SetLayer(&c->owner(), layer, ignoreTag);
}

void EngineUtils::QuitGame() { engine::World::Current().app().Quit(); }

bool EngineUtils::IsMouseOnUI() {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) return false;
  const engine::Input& input = engine::World::Current().input();
  // The first touch decides; the mouse is asked only when nothing touches the screen.
  if (input.touchCount() > 0) return es->PointerOverUi(input.GetTouch(0).fingerId);
  return es->PointerOverUi(engine::kMousePointerId);
}

bool EngineUtils::IsScreenPositionOnUI(engine::EventSystem* es, engine::Vector2 sPos) {
  return es && !es->PickAll(sPos).empty();
}

// Takes a scene object or a component, which gives its owner; null, dead or other objects give
// null.
engine::SceneObject* EngineUtils::GetGo(engine::EngineObject* obj) {
  if (!obj || !obj->alive()) return nullptr;
  if (auto* go = dynamic_cast<engine::SceneObject*>(obj)) return go;
  if (auto* c = dynamic_cast<engine::Component*>(obj)) return &c->owner();
  return nullptr;
}

void EngineUtils::SetActive(engine::EngineObject* obj, bool value) {
  if (engine::SceneObject* go = GetGo(obj)) go->SetActive(value);
}

}  // namespace Pellon

void UITools::SetCanvasState(engine::SceneObject* root, bool state) {
  if (!root) return;
  for (auto* c : root->GetComponentsBelow<engine::Canvas>(true)) c->SetEnabled(state);
}

void UITools::SetGraphicRaycasterState(engine::SceneObject* root, bool state) {
  if (!root) return;
  for (auto* c : root->GetComponentsBelow<engine::GraphicRayCaster>(true)) c->SetEnabled(state);
}

void UITools::SetSceneObjectLayer(engine::SceneObject* root, int layer) {
  Pellon::EngineUtils::SetLayer(root, layer, {});
}
