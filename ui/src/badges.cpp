/*
 * Shows small marker badges on scene objects and reuses them through a pool kept per badge type. A
 * show request drops stale entries, stops if the carrier already has a live badge of that type,
 * and otherwise takes a pooled badge or instantiates the template, places it under the carrier and
 * records it in the shown table. Hiding takes the entry out of that table and parks the badge
 * under an inactive pool object. Both tables hold handles, so objects destroyed elsewhere read as
 * null and are dropped later. Badges loaded by the manager carry a hook that removes them from the
 * tables when they are destroyed, and it has to be cleared before the manager goes.
 */
#include "ui/badges.h"

#include <algorithm>
#include <cctype>

#include "core/logger.h"
#include "core/transform_util.h"
#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/rect_transform.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "resources/resource_manager.h"

namespace Assets::Scripts::utils {

namespace {
void Error(std::string_view text) { engine::Console::Current().Write(engine::Channel::Error, std::string(text)); }
void Plain(std::string_view text) { engine::Console::Current().Write(engine::Channel::Plain, std::string(text)); }
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

// ---- RedDot ----

engine::Image* RedDot::image() {
  // The lookup result is cached and repeated only while the handle is empty, so a destroyed image
  // is searched for again.
  if (!m_image) m_image = owner().GetComponentBelow<engine::Image>(true);
  return m_image.get();
}

void RedDot::Attach(engine::SceneObject* carrier) {
  engine::SceneObject* o = Obj ? Obj.get() : &owner();
  if (carrier && o) ::utils::SceneObjectUtils::addChild(*carrier, *o);
}

void RedDot::Show(engine::SceneObject* carrier, engine::Vector3 localPosition) {
  m_carrier = carrier;
  Attach(carrier);
  SetSize();
  // Anchoring comes first because the anchored position below is measured from the anchors.
  // Middle_Center adds no offset, so an offsetValue left by an earlier display of a pooled badge
  // has no effect here.
  SetPosition(RedPosition::Middle_Center);
  if (auto* rt = owner().rectTransform()) {
    rt->SetAnchoredPosition({localPosition.x, localPosition.y});
    // The anchored position covers x and y only; depth goes through the local position, read back
    // after the move so that x and y are kept.
    auto p = rt->localPosition();
    p.z = localPosition.z;
    rt->SetLocalPosition(p);
  }
  owner().SetActive(true);
}

void RedDot::Show(engine::SceneObject* carrier, RedPosition redPosition, engine::Vector2 offset) {
  m_carrier = carrier;
  offsetValue = offset;
  // Only logged: Attach falls back to the badge's own object, so the badge is still shown.
  if (!Obj) Error("111111111111--------Obj = null ");
  Attach(carrier);
  SetSize();
  SetPosition(redPosition);
  if (auto* rt = owner().rectTransform()) {
    rt->SetAnchoredPosition({0, 0});
    auto p = rt->localPosition();
    p.z = 0;
    rt->SetLocalPosition(p);
  }
  owner().SetActive(true);
}

void RedDot::SetSize() {
  if (auto* img = image()) img->SetNativeSize();
}

// Sets pivot and both anchors to one point, so the rect does not stretch with its parent. The
// offset is a fraction of the parent's size, not pixels, and positive values move inwards from the
// named edge: Top_Right with offset (0.1, 0.2) gives pivot (1, 1) and anchors (0.9, 0.8). On a
// centred axis the offset is ignored. A value outside the nine positions leaves the rect as it
// was.
void RedDot::SetPosition(RedPosition redPosition) {
  engine::Image* img = image();
  engine::RectTransform* rt = img ? img->rectTransform() : owner().rectTransform();
  if (!rt) return;
  const float ox = offsetValue.x, oy = offsetValue.y;
  engine::Vector2 point, add;
  switch (redPosition) {
    case RedPosition::Top_Left: point = {0, 1}, add = {ox, -oy}; break;
    case RedPosition::Top_Center: point = {0.5f, 1}, add = {0, -oy}; break;
    case RedPosition::Top_Right: point = {1, 1}, add = {-ox, -oy}; break;
    case RedPosition::Middle_Left: point = {0, 0.5f}, add = {ox, 0}; break;
    case RedPosition::Middle_Center: point = {0.5f, 0.5f}, add = {0, 0}; break;
    case RedPosition::Middle_Right: point = {1, 0.5f}, add = {-ox, 0}; break;
    case RedPosition::Bottom_Left: point = {0, 0}, add = {ox, oy}; break;
    case RedPosition::Bottom_Center: point = {0.5f, 0}, add = {0, oy}; break;
    case RedPosition::Bottom_Right: point = {1, 0}, add = {-ox, oy}; break;
    default: return;
  }
  rt->SetPivot(point);
  rt->SetAnchorMin(point + add);
  rt->SetAnchorMax(point + add);
}

// Touches the badge alone; the manager's tables are updated by RedDotCreater::HideRedDot and
// RecycleRedDot.
void RedDot::Hide() {
  m_carrier = nullptr;
  owner().SetActive(false);
}

void RedDot::Dispose() {
  m_isInitiative = true;
  onDestroy = nullptr;  // the manager forgets it itself
  engine::Destroy(owner());
}

void RedDot::OnDestroyed() {
  // The hook is moved into a local first, so it stays alive while it runs even if the call changes
  // onDestroy.
  if (auto hook = std::move(onDestroy)) hook(this);
}

// ---- RedDotCreater ----

RedDotCreater& RedDotCreater::Instance() { return Tolvane::CurrentOrWorld<RedDotCreater>(); }

// Destroys no badge, it only cuts their hooks, which capture this manager; Dispose is the call
// that destroys them.
RedDotCreater::~RedDotCreater() {
  // Badges outliving the manager must not call back into it.
  for (auto& [type, byCarrier] : m_showRedDotDic)
    for (auto& [key, entry] : byCarrier)
      if (RedDot* d = entry.second.get()) d->onDestroy = nullptr;
  for (auto& [type, list] : m_hideRedDotList)
    for (auto& r : list)
      if (RedDot* d = r.get()) d->onDestroy = nullptr;
}

// Slot and generation together identify one object: a new object that reuses a dead carrier's slot
// has another generation and does not inherit its entry.
RedDotCreater::Key RedDotCreater::KeyOf(engine::SceneObject* o) {
  engine::Ref<engine::SceneObject> r(o);
  return {r.slot(), r.generation()};
}

void RedDotCreater::PurgeDead() {
  // An entry goes when either its carrier or its badge is dead; the map for the type itself stays,
  // perhaps empty.
  for (auto& [type, byCarrier] : m_showRedDotDic)
    std::erase_if(byCarrier, [](const auto& kv) { return !kv.second.first || !kv.second.second; });
}

void RedDotCreater::SetRedDotState(bool value, engine::SceneObject* carrier, engine::Vector3 localPosition, RedDotType type) {
  if (value)
    ShowRedDot(carrier, localPosition, type);
  else
    HideRedDot(carrier, type);
}

void RedDotCreater::SetRedDotState(bool value, engine::SceneObject* carrier, RedPosition pos, RedDotType type) {
  SetRedDotState(value, carrier, pos, engine::Vector2{}, type);
}

void RedDotCreater::SetRedDotState(bool value, engine::SceneObject* carrier, RedPosition pos, engine::Vector2 offset,
                                   RedDotType type) {
  if (value)
    ShowRedDot(carrier, pos, offset, type);
  else
    HideRedDot(carrier, type);
}

void RedDotCreater::ShowRedDot(engine::SceneObject* carrier, engine::Vector3 localPosition, RedDotType type) {
  if (!carrier) return Error("carrier不能为空");
  PurgeDead();
  if (GetShowRedDot(type, carrier)) return;
  engine::Ref<engine::SceneObject> c(carrier);
  GetRedDot(type, [this, c, localPosition, type](RedDot* d) {
    if (!d || !c) return;
    // Looked up again because getting the badge may have loaded an asset since the first check. If
    // the carrier has a badge by now, the extra one goes to the pool, which keeps one badge per
    // type and carrier.
    if (GetShowRedDot(type, c.get())) return RecycleRedDot(d);
    d->Show(c.get(), localPosition);
    AddShowRedDot(c.get(), d);
  });
}

void RedDotCreater::ShowRedDot(engine::SceneObject* carrier, RedPosition pos, engine::Vector2 offset, RedDotType type) {
  if (!carrier) return Error("carrier不能为空");
  PurgeDead();
  if (GetShowRedDot(type, carrier)) return;
  engine::Ref<engine::SceneObject> c(carrier);
  GetRedDot(type, [this, c, pos, offset, type](RedDot* d) {
    if (!d || !c) return;
    if (GetShowRedDot(type, c.get())) return RecycleRedDot(d);
    d->Show(c.get(), pos, offset);
    AddShowRedDot(c.get(), d);
  });
}

void RedDotCreater::HideRedDot(engine::SceneObject* carrier, RedDotType type) {
  if (!carrier) return Error("carrier参数不能为空");
  PurgeDead();
  RedDot* d = GetShowRedDot(type, carrier);
  if (!d) return;
  // Unlisted before it is pooled, so that a badge is not in both tables at once.
  RemoveShowRedDot(type, carrier);
  RecycleRedDot(d);
}

// Null also when an entry exists but its badge has been destroyed, so the caller may then show a
// new one.
RedDot* RedDotCreater::GetShowRedDot(RedDotType type, engine::SceneObject* carrier) {
  auto t = m_showRedDotDic.find(type);
  if (t == m_showRedDotDic.end() || !carrier) return nullptr;
  auto it = t->second.find(KeyOf(carrier));
  return it == t->second.end() ? nullptr : it->second.second.get();
}

bool RedDotCreater::RemoveShowRedDot(RedDotType type, engine::SceneObject* carrier) {
  auto t = m_showRedDotDic.find(type);
  if (t == m_showRedDotDic.end() || !carrier) return false;
  return t->second.erase(KeyOf(carrier)) > 0;
}

void RedDotCreater::AddShowRedDot(engine::SceneObject* carrier, RedDot* redDot) {
  if (!carrier || !redDot) return;
  // Filed under the badge's own type, which must equal the type asked for or later lookups miss
  // it. It does, since loading sets redDotType and the pool is split by it.
  m_showRedDotDic[redDot->redDotType][KeyOf(carrier)] = {engine::Ref<engine::SceneObject>(carrier), engine::Ref<RedDot>(redDot)};
}

// Takes the oldest pooled badge, else loads one. A dead handle at the front is dropped and
// replaced by a fresh load, without trying the handles behind it. When loading fails the callback
// is not run.
void RedDotCreater::GetRedDot(RedDotType type, const std::function<void(RedDot*)>& callback) {
  auto& list = m_hideRedDotList[type];
  if (!list.empty()) {
    if (!callback) return;
    if (RedDot* d = list.front().get()) {
      list.erase(list.begin());
      callback(d);
      return;
    }
    Plain(" redDot==null ------------------------- 000");
    list.erase(list.begin());
    // Capturing the callback by reference relies on AsyncLoadRedDot running it before it returns;
    // a load that finished later would need a copy.
    AsyncLoadRedDot(type, [this, &callback](RedDot* d) {
      d->onDestroy = [this](RedDot* x) { OnDestroyRedDot(x); };
      Plain(d->owner().name() + " ------------------------- 111");
      callback(d);
    });
    return;
  }
  AsyncLoadRedDot(type, [this, &callback](RedDot* d) {
    d->onDestroy = [this](RedDot* x) { OnDestroyRedDot(x); };
    if (callback) callback(d);
  });
}

std::string RedDotCreater::GetRedPath(RedDotType type) {
  const char* name = type == RedDotType::NormalGreen ? kGreenTemplateName : kTemplateName;
  return Lower(engine::Format("{0}/misc/{1}.prefab", "assets/ui/panelui", name));
}

// Despite its name it completes within the call. On failure it returns without running the
// callback, so callers must not count on getting a badge.
void RedDotCreater::AsyncLoadRedDot(RedDotType type, const std::function<void(RedDot*)>& callback) {
  const std::string path = GetRedPath(type);
  if (path.empty()) return;
  auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(Tolvane::ResourceManager::LoadAsset(path, engine::AssetKind::Template));
  if (!asset || !asset->root()) {
    Tolvane::Debugger::LogError("Load  RED HOT  Error " + path);
    return;
  }
  auto inst = engine::Instantiate(*asset->root());
  // Released only after the instance has been made from the asset.
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(path);
  engine::SceneObject* o = inst.get();
  if (!o) return;
  RedDot* d = o->GetComponent<RedDot>();
  if (!d) d = &o->AddComponent<RedDot>();
  d->Obj = o;
  // Set before the callback, because the shown table and the pool both file the badge by this
  // type.
  d->redDotType = type;
  if (callback) callback(d);
}

void RedDotCreater::RecycleRedDot(RedDot* redDot) {
  if (!redDot) return;
  m_hideRedDotList[redDot->redDotType].emplace_back(*redDot);
  redDot->transform().SetParent(&goContainer().transform(), false);
  redDot->Hide();
}

engine::SceneObject& RedDotCreater::goContainer() {
  // Made on first use, and again if the pool object was destroyed. It is inactive, so badges
  // parked under it are inactive in the hierarchy too.
  if (!m_goContainer) {
    auto& o = engine::SceneObject::Create("RedDotPool");
    o.SetActive(false);
    m_goContainer = o;
  }
  return *m_goContainer;
}

void RedDotCreater::OnDestroyRedDot(RedDot* redDot) {
  if (!redDot) return;
  // Searched by badge across all types, since the carrier's key is not at hand; entries whose
  // badge handle is already null go in the same pass.
  for (auto& [type, byCarrier] : m_showRedDotDic)
    std::erase_if(byCarrier, [redDot](const auto& kv) {
      return kv.second.second.get() == redDot || !kv.second.second;
    });
  auto& list = m_hideRedDotList[redDot->redDotType];
  std::erase_if(list, [redDot](const engine::Ref<RedDot>& r) { return r.get() == redDot; });
}

void RedDotCreater::Dispose() {
  // The tables are moved out and emptied before any badge is destroyed, so nothing can alter the
  // maps being walked. The pool object stays for later use.
  auto shown = std::move(m_showRedDotDic);
  m_showRedDotDic.clear();
  for (auto& [type, byCarrier] : shown)
    for (auto& [key, entry] : byCarrier)
      if (RedDot* d = entry.second.get()) d->Dispose();
  auto pooled = std::move(m_hideRedDotList);
  m_hideRedDotList.clear();
  for (auto& [type, list] : pooled)
    for (auto& r : list)
      if (RedDot* d = r.get()) d->Dispose();
}

size_t RedDotCreater::shownCount() const {
  size_t n = 0;
  for (auto& [type, byCarrier] : m_showRedDotDic)
    for (auto& [key, entry] : byCarrier) n += entry.first && entry.second ? 1 : 0;
  return n;
}

// Counts handles, including those of pooled badges destroyed since, whereas shownCount counts only
// pairs with both ends alive.
size_t RedDotCreater::pooledCount(RedDotType type) const {
  auto it = m_hideRedDotList.find(type);
  return it == m_hideRedDotList.end() ? 0 : it->second.size();
}

}  // namespace Assets::Scripts::utils

void RegisterBadgeTypes(engine::TypeRegistry& registry) { registry.Add<Assets::Scripts::utils::RedDot>(); }
