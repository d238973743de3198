/*
 * Keeps name plates and speech bubbles over entities on screen. Events reach WorldUIMediator,
 * which asks WorldUIPage for an overlay; the page has a sub-page clone its template, wraps the
 * clone in a WorldUI and adds it to the plate or bubble list. LateUpdate walks both lists,
 * projecting each target through the main camera into the UI camera's space, or erasing and
 * destroying overlays that report IsRemove. Removal requests only set a flag for that walk. The
 * page must finish loading, and the mediator must create the sub-pages, before overlays can
 * appear.
 */
#include "world/world_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/const_define.h"
#include "core/game_event_manager.h"
#include "core/helper_scene.h"
#include "core/logger.h"
#include "core/updater.h"
#include "core/world_owned.h"
#include "engine/camera.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "entities/entity_manager.h"
#include "tables/td_const_table.h"
#include "tables/td_language_table.h"
#include "tables/td_rpg_stage.h"
#include "tables/td_scene.h"
#include "tables/td_walk_stage_objects.h"
#include "ui/ui_bind.h"
#include "ui/ui_root.h"

namespace {
// The facade of one client: its world's end forgets it.
struct WorldUIFacadeSlot {
  std::shared_ptr<WorldUIFacade> instance;
};

engine::Transform* Child(engine::SceneObject* root, const char* name) {
  if (!root || !name) return nullptr;
  return Pellon::EngineUtils::FindChildRecursively(&root->transform(), name);
}

void SetLabel(engine::SceneObject* root, const char* name, const std::string& text) {
  engine::Transform* t = Child(root, name);
  if (!t) return;
  if (auto* label = t->owner().GetComponent<engine::Text>()) label->text = text;
}

void SetShown(engine::SceneObject* root, const char* name, bool shown) {
  if (engine::Transform* t = Child(root, name)) t->owner().SetActive(shown);
}

engine::SceneObject* SceneObjectOf(BaseEntity& entity) { return &entity.owner(); }

// Bitwise, so a NaN equals itself and 0 differs from -0; the worst case is one needless write.
bool SameBits(const engine::Vector3& a, const engine::Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A write of the value already held would still mark the plate and its children moved and
// invalidate the frame's pick data: plates that stand still are left alone.
void PlaceLocal(engine::Transform& t, const engine::Vector3& position, const engine::Vector3& scale) {
  if (!SameBits(t.localPosition(), position)) t.SetLocalPosition(position);
  if (!SameBits(t.localScale(), scale)) t.SetLocalScale(scale);
}
}  // namespace

// ---- FortressUpdate ----

void FortressUpdate::SetBaseEntity(NetObjectPtr target, engine::SceneObject* noObj, engine::SceneObject* yesObj) {
  // Lets go of the previous object first; otherwise its callback would stay registered and keep
  // switching the images.
  Release();
  m_BaseEntity = std::move(target);
  m_NoObj = engine::Ref<engine::SceneObject>(noObj);
  m_YesObj = engine::Ref<engine::SceneObject>(yesObj);
  if (m_BaseEntity)
    m_BaseEntity->RegisterPropertyChange(NetObjectPropChangeCallback::Bind(this, &FortressUpdate::OnPropertyChange));
}

// The callback must be bound to the same object and method as in SetBaseEntity to be found again.
// Clearing m_BaseEntity makes a second call do nothing.
void FortressUpdate::Release() {
  if (!m_BaseEntity) return;
  m_BaseEntity->UnregisterPropertyChange(NetObjectPropChangeCallback::Bind(this, &FortressUpdate::OnPropertyChange));
  m_BaseEntity.reset();
}

void FortressUpdate::OnPropertyChange(NetObject*, const std::string& name, const NetValue&, const NetValue& newVal) {
  if (name != "State") return;
  // The number may arrive in several integer widths. A value of another type leaves 0 here, which
  // shows m_NoObj.
  int64_t state = 0;
  if (auto* v = newVal.TryGet<int32_t>()) state = *v;
  else if (auto* v64 = newVal.TryGet<int64_t>()) state = *v64;
  else if (auto* v16 = newVal.TryGet<int16_t>()) state = *v16;
  else if (auto* v8 = newVal.TryGet<uint8_t>()) state = *v8;
  if (m_NoObj) m_NoObj->SetActive(state == 0);
  if (m_YesObj) m_YesObj->SetActive(state != 0);
}

// ---- WorldUI ----

WorldUI::WorldUI(engine::SceneObject* ui)
    : transform(ui ? engine::Ref<engine::Transform>(&ui->transform()) : engine::Ref<engine::Transform>()),
      uiObj(engine::Ref<engine::SceneObject>(ui)) {}

// Starts the overlay hidden until an Update places it. A null transform is accepted, but IsRemove
// then reports true and the page drops the overlay.
void WorldUI::BindObject(engine::Transform* trans, engine::Vector3 worldOffset, engine::Vector2 uiOffset) {
  m_InvisibleCDTime = 0;
  m_BindObject = 0;
  m_WorldOffset = worldOffset;
  m_UIOffset = {uiOffset.x, uiOffset.y, 0};
  m_BindMode = BindMode::Object;
  m_IsDirty = true;
  m_ObjectTrans = engine::Ref<engine::Transform>(trans);
  Hide();
}

void WorldUI::BindObject(int64_t objID, engine::Vector3 worldOffset, engine::Vector2 uiOffset) {
  BaseEntity* entity = EntityManager::GetEntity(objID);
  BindObject(entity ? &entity->owner().transform() : nullptr, worldOffset, uiOffset);
  // Set last, because the call above resets it to 0.
  m_BindObject = objID;
}

void WorldUI::BindWorldPos(engine::Vector3 pos, engine::Vector2 uiOffset) {
  m_BindPos = pos;
  m_BindMode = BindMode::Position;
  m_UIOffset = {uiOffset.x, uiOffset.y, 0};
  m_IsDirty = true;
  m_InvisibleCDTime = 0;
  Hide();
}

// Zero scale is the mark of a hidden overlay: LogPlacement reads a scale above 0 as shown. The
// object's active state is not touched.
void WorldUI::Hide() {
  if (engine::Transform* t = transform.get()) PlaceLocal(*t, ConstDefine::invisiblePos, {0, 0, 0});
}

// Overlays under the same parent share one matrix inverse. Entries are matched by the bits of the
// parent's matrix rather than by its address, so a parent that moves gets a new entry.
engine::Vector3 WorldUI::FrameCache::ToLocal(const engine::Transform* parent, const engine::Vector3& world) {
  if (!parent) return world;
  const engine::Matrix4x4 m = parent->localToWorld();
  for (size_t i = 0; i < m_Count; ++i)
    if (std::memcmp(m_Entries[i].world.m, m.m, sizeof m.m) == 0) return m_Entries[i].inverse.MultiplyPoint3x4(world);
  Entry& e = m_Entries[m_Next];
  m_Next = (m_Next + 1) % m_Entries.size();
  // m_Count grows until the ring first wraps and then stays full. With four slots, m_Next runs 1,
  // 2, 3, 0 while m_Count runs 1, 2, 3, 4; later entries overwrite the oldest.
  m_Count = std::max(m_Count, m_Next == 0 ? m_Entries.size() : m_Next);
  e.world = m;
  e.inverse = m.inverse();
  return e.inverse.MultiplyPoint3x4(world);
}

void WorldUI::Update(float deltaTime) {
  UIRoot* root = UIRoot::S();
  Update(deltaTime, engine::Camera::Main(), root ? root->uiCamera() : nullptr);
}

void WorldUI::Update(float deltaTime, engine::Camera* main, engine::Camera* uiCamera) {
  FrameCache cache;
  if (main) cache.cameraPos = main->owner().transform().position();
  Update(deltaTime, main, uiCamera, cache);
}

// Leaves the overlay placed, hidden or untouched. It is untouched while the cooldown runs, nothing
// is bound, or a camera or the transform is missing; a bubble's time does not count down then
// either.
void WorldUI::Update(float deltaTime, engine::Camera* main, engine::Camera* uiCamera, FrameCache& cache) {
  m_InvisibleCDTime -= deltaTime;
  if (m_InvisibleCDTime > 0 || m_BindMode == BindMode::None) return;
  engine::Transform* t = transform.get();
  if (!main || !uiCamera || !t) return;
  if (npcNameType == NpcNameType::Bubble) time -= deltaTime;
  engine::Vector3 p;
  // A followed transform that is gone falls back to invisiblePos until IsRemove takes the overlay
  // away.
  if (m_BindMode == BindMode::Position) p = m_BindPos;
  else if (engine::Transform* followed = m_ObjectTrans.get()) p = followed->position() + m_WorldOffset;
  else p = ConstDefine::invisiblePos;
  m_LastCameraPos = cache.cameraPos;
  m_LastWorldPos = p;
  m_LastViewPos = main->WorldToViewport(p);
  m_IsDirty = false;
  // A point behind the camera projects mirrored into the view: hide it rather than show it
  // on the wrong side of the screen.
  if (!(m_LastViewPos.z > 0)) {
    PlaceLocal(*t, ConstDefine::invisiblePos, {0, 0, 0});
    return;
  }
  // The viewport point goes through the UI camera to a world point and then into the parent's
  // space. Depth is flattened to 0, and m_UIOffset is added afterwards, so it counts in the
  // parent's local units.
  const engine::Vector3 local = cache.ToLocal(t->parent(), uiCamera->ViewportToWorld(m_LastViewPos));
  PlaceLocal(*t, engine::Vector3{local.x, local.y, 0} + m_UIOffset, {1, 1, 1});
}

// An overlay goes when it is flagged, when a bubble's time runs out, or when it has no target and
// is not tied to a fixed position.
bool WorldUI::IsRemove() const {
  if (isRemove) return true;
  // Only RpgActTimeType::None expires by the clock; a bubble with another timeType stays until it
  // is flagged or its target is gone.
  if (npcNameType == NpcNameType::Bubble &&
      timeType == static_cast<int32_t>(ConstDefine::RpgActTimeType::None) && time < 0)
    return true;
  return m_BindMode != BindMode::Position && !m_ObjectTrans;
}

// The property callback is released before the object is destroyed, so it cannot fire on a dead
// component. Clearing uiObj makes a repeated call do nothing.
void WorldUI::Destroy() {
  if (!uiObj) return;
  if (auto* fortress = uiObj->GetComponent<FortressUpdate>()) fortress->Release();
  engine::Destroy(*uiObj);
  uiObj = {};
}

// Orders far overlays before near ones: depth 10 against 12 gives 2000, which places this one
// after the other. Differences under 0.001 count as equal.
int32_t WorldUI::CompareTo(const WorldUI& other) const {
  // Depths are viewport units; clamp before the cast so a far point cannot overflow.
  double d = (static_cast<double>(other.m_LastViewPos.z) - m_LastViewPos.z) * 1000.0;
  // Only NaN differs from itself, as when two infinite depths are subtracted.
  if (!(d == d)) return 0;
  d = std::clamp(d, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(d);
}

// Accepts a margin of 0.2 around the viewport and depths from 2 to 40. With m_NeedFilter set, an
// overlay inside the filter rectangle and farther away than filter.z is rejected.
bool WorldUI::IsInView(const FilterViewPos& filter, WorldUISpace worldSpace) const {
  const engine::Vector3& v = m_LastViewPos;
  if (v.x < -0.2f || v.x > 1.2f || v.y < -0.2f || v.y > 1.2f || v.z < 2 || v.z > 40) return false;
  if (m_NeedFilter && v.z > filter.z && filter.startX < v.x && v.x < filter.endX && filter.startY < v.y &&
      v.y < filter.endY)
    return false;
  return worldSpace == selfSpace;
}

// ---- sub-pages ----

void WorldUISubPage::OnLoadComplete(UIBind* uiBind) {
  AbstractPage::OnLoadComplete(uiBind);
  if (!uiBind) return;
  engine::SceneObject* root = Pellon::EngineUtils::GetGo(uiBind->Find(RootName()));
  m_Root = root ? engine::Ref<engine::Transform>(&root->transform()) : engine::Ref<engine::Transform>();
  m_Prefab = engine::Ref<engine::SceneObject>(Pellon::EngineUtils::GetGo(uiBind->Find(TemplateName())));
}

engine::SceneObject* WorldUISubPage::CloneTemplate() {
  if (!m_Root || !m_Prefab) return nullptr;
  engine::Ref<engine::SceneObject> clone = engine::Instantiate(*m_Prefab);
  if (!clone) return nullptr;
  Helper::SetParent(clone.get(), m_Root.get());
  clone->transform().SetLocalPosition({0, 0, 0});
  clone->transform().SetLocalScale({1, 1, 1});
  return clone.get();
}

// The base plate needs only the name; a page without a NameLabel gets the bare clone. The
// overrides below call this first and then add their own parts.
engine::SceneObject* WorldUISubPage::CreatePlate(BaseEntity&, const std::string& name) {
  engine::SceneObject* clone = CloneTemplate();
  if (clone && NameLabel()) SetLabel(clone, NameLabel(), name);
  return clone;
}

engine::SceneObject* WorldMonsterPage::CreatePlate(BaseEntity& entity, const std::string& name) {
  engine::SceneObject* clone = WorldUISubPage::CreatePlate(entity, name);
  NetObject* obj = entity.GetNetObject();
  if (!clone || !obj) return clone;
  if (auto row = Pellon::TDRpgMonsterTable::GetData(obj->GetProperty<int32_t>("RpgFuncId", 0)))
    SetLabel(clone, "txt_MonsterLevel", std::to_string(row->level()));
  return clone;
}

engine::SceneObject* WorldStrongHoldPage::CreatePlate(BaseEntity& entity, const std::string& name) {
  engine::SceneObject* clone = WorldUISubPage::CreatePlate(entity, name);
  if (!clone) return clone;
  static constexpr const char* kStars[] = {"img_star11", "img_star22", "img_star33"};
  for (const char* star : kStars) SetShown(clone, star, false);
  NetObject* obj = entity.GetNetObject();
  // The clamp also bounds the index into kStars: 2 lights the first two stars, 7 lights all three
  // and -1 none.
  int32_t n = obj ? std::clamp(obj->GetProperty<int32_t>("StarUnlock", 0), 0, 3) : 0;
  for (int32_t i = 0; i < n; ++i) SetShown(clone, kStars[i], true);
  return clone;
}

engine::SceneObject* WorldStatePlatePage::CreatePlate(BaseEntity& entity, const std::string& name) {
  engine::SceneObject* clone = WorldUISubPage::CreatePlate(entity, name);
  NetObject* obj = entity.GetNetObject();
  if (!clone || !obj) return clone;
  engine::Transform* no = Child(clone, NoImage());
  engine::Transform* yes = Child(clone, YesImage());
  // State 0 shows the no image and attaches a FortressUpdate that switches the images when State
  // changes. Another state shows the yes image at once and attaches nothing.
  if (obj->GetProperty<int32_t>("State", 0) == 0) {
    clone->AddComponent<FortressUpdate>().SetBaseEntity(entity.netObject(), no ? &no->owner() : nullptr,
                                                        yes ? &yes->owner() : nullptr);
    if (no) no->owner().SetActive(true);
  } else if (yes) {
    yes->owner().SetActive(true);
  }
  return clone;
}

engine::SceneObject* WorldUIBubblePage::CreateBubble(const std::string& text) {
  engine::SceneObject* clone = CloneTemplate();
  if (clone) SetLabel(clone, NameLabel(), text);
  return clone;
}

// ---- page ----

WorldUIPage::WorldUIPage() {
  type = Pellon::UI::UIType::Fixed;
  mode = Pellon::UI::UIMode(Pellon::UI::UIMode::CanntClose);
}

// The updater holds a delegate bound to this page, so it has to be removed before the page is
// gone.
WorldUIPage::~WorldUIPage() { Unsubscribe(); }

// Uses the updater that was subscribed to, not the current instance, and skips the removal if that
// one is gone.
void WorldUIPage::Unsubscribe() {
  if (Updater* u = m_Updater.get()) u->OnLateUpdate.Remove(Tolvane::Delegate<void(float)>::Bind(this, &WorldUIPage::LateUpdate));
  m_Updater = {};
}

void WorldUIPage::OnLoadComplete(UIBind* uiBind) {
  UIPage::OnLoadComplete(uiBind);
  m_MainPlayer = NetObjectManager::MainPlayer();
  m_PlayerMainEntity = engine::Ref<BaseEntity>(EntityManager::Instance() ? EntityManager::Instance()->MainPlayer() : nullptr);
  m_WorldUIList.clear();
  m_WorldBubbleList.clear();
  // Until this is set, CreateWorldUI and CreateBubble return null.
  m_ListsMade = true;
  m_RootUI = engine::Ref<UIBind>(uiBind);
  rootPage = engine::Ref<engine::SceneObject>(uiBind ? Pellon::EngineUtils::GetGo(uiBind->Find("RootPage")) : nullptr);
  // Keeps a second load from subscribing LateUpdate twice, which would count time down at double
  // speed.
  Unsubscribe();
  if (Updater* u = Updater::Instance()) {
    u->OnLateUpdate.Add(Tolvane::Delegate<void(float)>::Bind(this, &WorldUIPage::LateUpdate));
    m_Updater = engine::Ref<Updater>(u);
  }
}

void WorldUIPage::OnClose() {
  Unsubscribe();
  // The plates' callbacks on their objects go with the page.
  for (auto* list : {&m_WorldUIList, &m_WorldBubbleList})
    for (auto& ui : *list) ui->Destroy();
  m_WorldUIList.clear();
  m_WorldBubbleList.clear();
  m_MainPlayerWorldUI.reset();
}

// Returns null, with no plate made, for an entity without an NpcName property, for a kind not in
// the switch or when its sub-page is missing.
WorldUIPtr WorldUIPage::CreateWorldUI(BaseEntity* entity) {
  if (!entity || !m_ListsMade) return nullptr;
  NetObject* obj = entity->GetNetObject();
  if (!obj || !obj->HasProperty("NpcName")) return nullptr;
  std::string name = obj->GetProperty<std::string>("NpcName", "");
  auto kind = static_cast<NpcNameType>(obj->GetProperty<int32_t>("NpcNameType", 0));
  WorldUISubPage* page = nullptr;
  switch (kind) {
    case NpcNameType::MonsterBoss: page = worldMonsterPage.get(); break;
    case NpcNameType::ResourcePoint: page = worldUIResourcePage.get(); break;
    case NpcNameType::StrongHold: page = worldStrongHoldPage.get(); break;
    case NpcNameType::Infomation: page = worldInfomationPage.get(); break;
    case NpcNameType::Fortress: page = worldUIFortressPage.get(); break;
    case NpcNameType::UnLock: page = worldUnLockPage.get(); break;
    default: return nullptr;
  }
  if (!page) return nullptr;
  engine::SceneObject* plate = page->CreatePlate(*entity, name);
  if (!plate) return nullptr;
  plate->SetActive(true);
  auto ui = std::make_shared<WorldUI>(plate);
  ui->npcNameType = kind;
  ui->logName = "plate \"" + name + "\" (kind " + std::to_string(static_cast<int32_t>(kind)) + ") over " +
                std::to_string(entity->ID());
  // Anchored at the entity's height above its transform and raised 30 UI units; bubbles use 90 and
  // so sit above the plate.
  ui->BindObject(&SceneObjectOf(*entity)->transform(), {0, entity->height(), 0}, {0, 30});
  m_WorldUIList.push_back(ui);
  Tolvane::Logger::Log("[WorldUI] " + ui->logName + " appears");
  return ui;
}

void WorldUIPage::CheckExiteBubbleRemove(BaseEntity* entity) {
  if (!entity) return;
  for (auto& ui : m_WorldBubbleList)
    if (ui->baseEntity && ui->baseEntity->ID() == entity->ID()) {
      // Only flags the old bubble; LateUpdate erases and destroys it on its next walk.
      ui->SetRemove();
      return;
    }
}

// The entity's earlier bubble is flagged before the new one joins the list. In the other order,
// the search by ID would flag the new bubble itself when there is no earlier one.
WorldUIPtr WorldUIPage::CreateBubble(BaseEntity* entity, const std::string& body, float time, int32_t timeType) {
  if (!entity || !m_ListsMade || !worldUIBubblePage) return nullptr;
  CheckExiteBubbleRemove(entity);
  engine::SceneObject* clone = worldUIBubblePage->CreateBubble(body);
  if (!clone) return nullptr;
  clone->SetActive(true);
  auto ui = std::make_shared<WorldUI>(clone);
  ui->npcNameType = NpcNameType::Bubble;
  ui->time = time;
  ui->timeType = timeType;
  ui->baseEntity = engine::Ref<BaseEntity>(entity);
  ui->logName = "bubble \"" + body + "\" over " + std::to_string(entity->ID());
  ui->BindObject(&SceneObjectOf(*entity)->transform(), {0, entity->height(), 0}, {0, 90});
  m_WorldBubbleList.push_back(ui);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(time));
  Tolvane::Logger::Log("[WorldUI] " + ui->logName + " appears for " + seconds + " s");
  return ui;
}

void WorldUIPage::CreateMainPlayerBubble(int32_t bubbleId) {
  BaseEntity* player = EntityManager::Instance() ? EntityManager::Instance()->MainPlayer() : nullptr;
  if (!player) return;
  auto row = Pellon::TDBubbleTable::GetData(bubbleId);
  if (!row) return;
  float seconds = Pellon::TDConstTable::QueryFloat(Pellon::ConstType::MainPlayerBubbleTime, 5);
  // Kept so that RemoveMainPlayerBubble can flag it; a failed creation stores null.
  m_MainPlayerWorldUI = CreateBubble(player, Pellon::TDLanguageTable::Get(row->body()), seconds,
                                     static_cast<int32_t>(ConstDefine::RpgActTimeType::None));
}

void WorldUIPage::RemoveMainPlayerBubble() {
  if (m_MainPlayerWorldUI) m_MainPlayerWorldUI->SetRemove();
}

void WorldUIPage::ForceUpdateWorldUIPos() {
  if (!sceneObject || sceneObject->layer() == 10) return;
  for (auto& ui : m_WorldUIList) ui->SetDirty();
}

// Builds a viewport box around the player from two corners: one at -1 on x at the base, the other
// at +1 on x and height + 2 up. For height 2 the upper corner is 4 units up. The box takes its
// depth from the first corner.
void WorldUIPage::UpdateFilterView() {
  BaseEntity* player = m_PlayerMainEntity.get();
  engine::Camera* main = engine::Camera::Main();
  if (!player || !main) return;
  engine::Vector3 p = player->owner().transform().localPosition();
  float h = player->height();
  engine::Vector3 a = main->WorldToViewport(p + engine::Vector3{-1, 0, 0});
  engine::Vector3 b = main->WorldToViewport(p + engine::Vector3{1, h + 2, 0});
  filterPos = {a.x, b.x, a.y, b.y, a.z};
  m_FilterViewPos = filterPos;
}

void WorldUIPage::OnEnterScene(int32_t sceneId) {
  auto row = Pellon::TDSceneTable::GetData(sceneId);
  if (!row || !rootPage) return;
  rootPage->SetActive(false);
  if (row->type() == 0 || row->type() == 1) rootPage->SetActive(true);
}

// Reuses the last camera while it is still alive, enabled, active in the tree and tagged as main,
// and looks it up again once one of these fails.
engine::Camera* WorldUIPage::MainCamera() {
  engine::Camera* c = m_MainCamera.get();
  if (c && c->alive() && c->enabled() && c->owner().activeInTree() && c->owner().tag() == "MainCamera") return c;
  c = engine::Camera::Main();
  m_MainCamera = engine::Ref<engine::Camera>(c);
  return c;
}

void WorldUIPage::LogPlacement(WorldUI& ui) {
  if (ui.logName.empty()) return;
  const engine::Transform* t = ui.transform.get();
  if (!t) return;
  const bool shown = t->localScale().x > 0;
  const engine::Vector3 p = t->localPosition();
  if (!shown) {
    if (ui.m_LoggedShown) Tolvane::Logger::Log("[WorldUI] " + ui.logName + " hidden");
    ui.m_LoggedShown = false;
    return;
  }
  // Distance is measured from the last logged position, not the last frame, so slow drift adds up:
  // of two moves of 0.6 steps the same way, the second is logged.
  if (ui.m_LoggedShown && (p - ui.m_LoggedPos).magnitude() < kLogMoveStep) return;
  ui.m_LoggedShown = true;
  ui.m_LoggedPos = p;
  Tolvane::Logger::Log("[WorldUI] " + ui.logName + " at (" + std::to_string(static_cast<int64_t>(std::lround(p.x))) +
                       ", " + std::to_string(static_cast<int64_t>(std::lround(p.y))) + ")");
}

void WorldUIPage::LateUpdate(float deltaTime) {
  engine::Camera* main = MainCamera();
  UIRoot* root = UIRoot::S();
  engine::Camera* uiCamera = root ? root->uiCamera() : nullptr;
  WorldUI::FrameCache cache;
  if (main) cache.cameraPos = main->owner().transform().position();
  for (auto* list : {&m_WorldUIList, &m_WorldBubbleList}) {
    // Walks backward so that erasing entry i shifts only entries already visited.
    for (size_t i = list->size(); i-- > 0;) {
      if (i >= list->size()) continue;  // a step may have shortened the list
      WorldUI* ui = (*list)[i].get();
      if (ui->IsRemove()) {
        // The list's hold goes with the erase; the overlay lives on to its end here.
        WorldUIPtr removed = (*list)[i];
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        // Otherwise RemoveMainPlayerBubble would keep flagging an overlay that has left the list.
        if (ui == m_MainPlayerWorldUI.get()) m_MainPlayerWorldUI.reset();
        if (!ui->logName.empty()) Tolvane::Logger::Log("[WorldUI] " + ui->logName + " goes");
        ui->Destroy();
      } else {
        ui->Update(deltaTime, main, uiCamera, cache);
        // A log sink may close the page: the line is written with the overlay held.
        if (!ui->logName.empty()) LogPlacement(*WorldUIPtr((*list)[i]));
      }
    }
  }
}

// ---- mediator ----

WorldUIMediator::~WorldUIMediator() { RemoveHandlers(); }

void WorldUIMediator::OnRegister() {
  // The flag keeps registration and removal paired, so repeated calls, or the destructor after
  // OnRemove, do not register or remove twice.
  if (m_Handlers) return;
  GameEventManager::RegisterEvent(GameEventTypes::EntityCreated, GameEventCallback::Bind(this, &WorldUIMediator::OnEntityCreated));
  GameEventManager::RegisterEvent(GameEventTypes::EnterScene, GameEventCallback::Bind(this, &WorldUIMediator::OnEnterScene));
  m_Handlers = true;
}

void WorldUIMediator::RemoveHandlers() {
  if (!m_Handlers) return;
  GameEventManager::UnregisterEvent(GameEventTypes::EntityCreated, GameEventCallback::Bind(this, &WorldUIMediator::OnEntityCreated));
  GameEventManager::UnregisterEvent(GameEventTypes::EnterScene, GameEventCallback::Bind(this, &WorldUIMediator::OnEnterScene));
  m_Handlers = false;
}

void WorldUIMediator::OnReady(const engine::Value&) {
  if (m_WorldUIPage) return;
  m_WorldUIPage = std::make_shared<WorldUIPage>();
  m_WorldUIPage->holder = std::static_pointer_cast<Pellon::UI::IPageHolder>(
      std::dynamic_pointer_cast<WorldUIMediator>(shared_from_this()));
  SetViewComponent(engine::Value::Payload(m_WorldUIPage));
  m_WorldUIPage->Load(WorldUIPage::ASSET, true);
}

void WorldUIMediator::OnRemove() {
  RemoveHandlers();
  if (m_WorldUIPage) {
    // Moved out before Close, so a call back into this mediator finds no page and returns.
    auto page = std::move(m_WorldUIPage);
    page->Close();
  }
}

void WorldUIMediator::OnLoadComplete() {
  auto& page = m_WorldUIPage;
  if (!page) return;
  // Creates a sub-page of the type the mediator's member points to and shares it with the page. A
  // result of another type casts to null, and the page then makes no overlays from that sub-page.
  auto make = [&](auto& mine, auto& theirs, const char* name) {
    using T = typename std::remove_reference_t<decltype(mine)>::element_type;
    mine = std::dynamic_pointer_cast<T>(page->CreateSubPage(Mevric::Type::Of<T>(name)));
    theirs = mine;
  };
  make(worldUIHeadPage, page->worldUIHeadPage, "WorldUIHeadPage");
  make(worldUIItemPage, page->worldUIItemPage, "WorldUIItemPage");
  make(worldMonsterPage, page->worldMonsterPage, "WorldMonsterPage");
  make(worldStrongHoldPage, page->worldStrongHoldPage, "WorldStrongHoldPage");
  make(worldUIResourcePage, page->worldUIResourcePage, "WorldUIResourcePage");
  make(worldUIBubblePage, page->worldUIBubblePage, "WorldUIBubblePage");
  make(worldInfomationPage, page->worldInfomationPage, "WorldInfomationPage");
  make(worldUIFortressPage, page->worldUIFortressPage, "WorldUIFortressPage");
  make(worldUnLockPage, page->worldUnLockPage, "WorldUnLockPage");
}

void WorldUIMediator::HandleNotification(const Mevric::INotificationPtr& notification) {
  if (!notification || !m_WorldUIPage) return;
  const std::string& name = notification->Name();
  const engine::Value& body = notification->Body();
  if (name == WorldUIEvents::CreateBubbleWorldUI) {
    auto vo = body.PayloadShared<BubbleVO>();
    if (!vo) return;
    auto row = Pellon::TDBubbleTable::GetData(vo->bubbleId);
    if (!row) return;
    // A target already gone becomes null, and CreateBubble then returns without a bubble.
    m_WorldUIPage->CreateBubble(vo->target.get(), Pellon::TDLanguageTable::Get(row->body()), vo->time, vo->timeType);
  } else if (name == WorldUIEvents::CreateBubbleMainPlayer) {
    int64_t id = 0;
    // Takes int32, int64 or a finite double, whose fraction is dropped: 12.9 gives 12. The
    // magnitude test keeps the double in range before the cast. Other types leave 0, which is
    // ignored.
    if (auto* i32 = body.TryGet<int32_t>()) id = *i32;
    else if (auto* i64 = body.TryGet<int64_t>()) id = *i64;
    else if (auto* d = body.TryGet<double>(); d && std::isfinite(*d) && std::fabs(*d) < 2147483648.0) id = static_cast<int64_t>(*d);
    if (id == 0 || id < INT32_MIN || id > INT32_MAX) return;
    m_WorldUIPage->CreateMainPlayerBubble(static_cast<int32_t>(id));
  } else if (name == WorldUIEvents::RemoveBubbleWorldUI) {
    m_WorldUIPage->RemoveMainPlayerBubble();
  }
}

void WorldUIMediator::OnEntityCreated(GameEventTypes, const engine::ValueList& args) {
  if (!m_WorldUIPage || args.empty()) return;
  auto* ref = args[0].TryGet<engine::Ref<engine::EngineObject>>();
  auto* entity = ref ? dynamic_cast<BaseEntity*>(ref->get()) : nullptr;
  if (!entity || entity->ID() == NetObjectManager::MainPlayerID()) return;
  m_WorldUIPage->CreateWorldUI(entity);
}

void WorldUIMediator::OnEnterScene(GameEventTypes, const engine::ValueList& args) {
  if (!m_WorldUIPage || args.empty()) return;
  if (const int32_t* id = args[0].TryGet<int32_t>()) m_WorldUIPage->OnEnterScene(*id);
}

// ---- facade ----

std::shared_ptr<WorldUIFacade> WorldUIFacade::Instance() {
  auto& slot = Tolvane::CurrentOrWorld<WorldUIFacadeSlot>();
  if (!slot.instance) {
    auto facade = std::make_shared<WorldUIFacade>();
    // Stored before Init, so a call to Instance() while the facade sets itself up gets this one
    // instead of making another.
    slot.instance = facade;
    facade->Init(NAME);
  }
  return slot.instance;
}

// Drops only the slot's hold; a caller that still has the pointer keeps the facade alive.
void WorldUIFacade::ClearInstance() {
  if (auto* slot = Tolvane::FindCurrentOrWorld<WorldUIFacadeSlot>()) slot->instance.reset();
}

void WorldUIFacade::InitializeFacade() {
  Facade::InitializeFacade();
  RegisterProxy(WorldUIProxy::NAME, std::make_shared<WorldUIProxy>());
  SetMediatorType("WorldUIMediator", MediatorType::Permanent, "");
  BindMediator("WorldUIMediator", Mevric::Type::Of<WorldUIMediator>("WorldUIMediator"));
  // Comes last, once the mediator's kind and class are registered under this name.
  CreateMediator("WorldUIMediator", {});
}
