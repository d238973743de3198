/*
 * Creates volumes from arrow-guide table rows when a scene of type 0 or 1 is entered, and shows
 * the arrows of the highest eligible group the player has entered and not left. Contacts travel
 * from the model's colliders through a relay to the volume, which reports entry and exit to the
 * manager. The manager keeps these in two lists and chooses from them in PlayMax. Playing the
 * chosen volume calls back into the manager, which stops the arrows of other groups. That volume
 * stays current after the player leaves it, until another is chosen or the lists are cleared.
 */
#include "city/trigger_manager.h"

#include <algorithm>
#include <string>

#include "city/stage_manager.h"
#include "core/helper_parse.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "resources/resource_manager.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/math/quaternion.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "tables/td_lord.h"
#include "tables/td_scene.h"

using E = GameEventTypes;

namespace {
void Log(const std::string& line) { engine::Console::Current().Write(engine::Channel::Plain, line); }

// The physics tells a collider's own object; the volume's shape sits on its model below the
// volume's object, so the model's colliders hand their contacts up to the volume.
class TriggerShapeRelay final : public engine::Component {
  ENGINE_COMPONENT(TriggerShapeRelay, "TriggerShapeRelay", engine::Component)

 public:
  TriggerShapeRelay() = default;
  engine::Ref<TriggerObject> volume;

 protected:
  void OnContactBegin(engine::Collider& other) override {
    if (TriggerObject* v = volume.get()) v->OnContactBegin(other);
  }
  void OnContactEnd(engine::Collider& other) override {
    if (TriggerObject* v = volume.get()) v->OnContactEnd(other);
  }
};

// Walks the whole model tree, since colliders may sit on any node. An object that already has a
// relay is passed over, because a second one would report its contacts twice.
void RelayShapes(engine::SceneObject& model, TriggerObject& volume) {
  if (model.GetComponent<engine::Collider>() && !model.GetComponent<TriggerShapeRelay>())
    model.AddComponent<TriggerShapeRelay>().volume = engine::Ref<TriggerObject>(&volume);
  for (engine::Transform* child : model.transform().children()) RelayShapes(child->owner(), volume);
}
}  // namespace

// ---- TriggerObject ----

void TriggerObject::InitEntity(RowPtr row) {
  m_TDData = std::move(row);
  m_RpgArrowGuide.clear();
  m_ShowNpcIdList.reset();
  m_HideNpcIdList.reset();
  if (!m_TDData) return;
  m_RpgArrowGuide = Pellon::TDRpgArrowGuideTable::GetGroup(*m_TDData);
  // The list stays unset when the column holds no valid text. IsRun reads an unset list as no
  // condition, which is not the same as a list that is set but empty.
  if (Helper::IsConfigStringValid(m_TDData->showNpcId()))
    m_ShowNpcIdList = Helper::String2ListInt(m_TDData->showNpcId(), ",");
  if (Helper::IsConfigStringValid(m_TDData->hideNpcId()))
    m_HideNpcIdList = Helper::String2ListInt(m_TDData->hideNpcId(), ",");
  // The model carries the trigger shape; without a model name the volume has no body and never
  // fires.
  if (m_TDData->prefab().empty()) return;
  std::string name(m_TDData->prefab());
  // The lambda takes an unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!Tolvane::ResourceManager::IsInitialized()) {
    FinishModelLoad();
    return;
  }
  m_ModelLoad = Tolvane::ResourceManager::LoadAssetAsync(engine::Format("characters/{0}", name), name,
                                                         engine::AssetKind::Template);
  // Detached at once: the volume polls it, and the bundle manager still steps it to the end.
  Tolvane::ResourceManager::UnloadAsyncLoadedBundle(m_ModelLoad.get());
  // A load that is already complete is used at once; otherwise OnStep polls it.
  if (m_ModelLoad && m_ModelLoad->IsAllDone()) FinishModelLoad();
}

void TriggerObject::OnStep() {
  if (m_ModelLoad && m_ModelLoad->IsAllDone()) FinishModelLoad();
}

void TriggerObject::OnDestroyed() {
  // A volume destroyed in mid-load still gives its load back.
  if (m_ModelLoad) m_ModelLoad->Unload();
  m_ModelLoad.reset();
}

// Dropping m_ModelLoad here is what keeps OnStep from finishing the same load again. The asset is
// fetched before that, while the load still exists. With no asset the volume gets no model, but
// the kinematic body is added all the same.
void TriggerObject::FinishModelLoad() {
  std::shared_ptr<engine::TemplateAsset> tmpl = m_ModelLoad ? m_ModelLoad->GetAsset<engine::TemplateAsset>() : nullptr;
  if (m_ModelLoad) m_ModelLoad->Unload();
  m_ModelLoad.reset();
  if (tmpl && tmpl->root() && m_TDData) {
    m_Model = engine::Instantiate(*tmpl->root(), &transform(), false);
    if (m_Model) {
      engine::Transform& t = m_Model->transform();
      t.SetLocalPosition(Helper::String2Vector3(m_TDData->triggerPos()));
      t.SetLocalRotation(engine::Quaternion::Euler(0, m_TDData->triggerAngle(), 0));
      t.SetLocalScale(Helper::String2Vector3(m_TDData->triggerScale()));
      RelayShapes(*m_Model, *this);
    }
  }
  if (!owner().GetComponent<engine::RigidBody>()) owner().AddComponent<engine::RigidBody>().kinematic = true;
}

// True without a list or when every listed id is cleared; a single uncleared id makes it false.
bool TriggerObject::IsHideRun() const {
  if (!m_HideNpcIdList) return true;
  auto* m = TriggerManager::Instance();
  return std::all_of(m_HideNpcIdList->begin(), m_HideNpcIdList->end(), [&](int32_t id) { return m->IsClearance(id); });
}

bool TriggerObject::IsShowRun() const {
  if (!m_ShowNpcIdList) return true;
  auto* m = TriggerManager::Instance();
  return std::all_of(m_ShowNpcIdList->begin(), m_ShowNpcIdList->end(), [&](int32_t id) { return m->IsClearance(id); });
}

// The volume runs once all hide ids are cleared and as long as at least one show id is not. With
// hide ids 3 and 4 and show id 7, it runs after both 3 and 4 are cleared and stops being eligible
// when 7 is.
bool TriggerObject::IsRun() const {
  if (!m_ShowNpcIdList && !m_HideNpcIdList) return true;
  if (!m_ShowNpcIdList) return IsHideRun();
  if (!m_HideNpcIdList) return !IsShowRun();
  return IsHideRun() && !IsShowRun();
}

void TriggerObject::Play() {
  if (!IsRun()) return;
  // The callback comes before the arrows, so other groups are cleared first. It spares this
  // volume's own group.
  if (OnEnterTrigger) OnEnterTrigger(GetGroupId());
  PlayArrowEffect();
}

void TriggerObject::PlayArrowEffect() {
  for (const auto& row : m_RpgArrowGuide) {
    EffectObjectPtr effect = EffectManager::Play(row->arrowEffectId(), Helper::String2Vector3(row->arrowPos()));
    if (!effect) continue;
    effect->SetScale(row->arrowScale());
    effect->SetAngle(row->arrowAngle());
    // The kept handles serve twice: ClearEffect stops the arrows through them, and PlayerEntered
    // takes a non-empty list to mean that the arrows are showing.
    m_EffectObjectList.push_back(std::move(effect));
  }
  Log("[TriggerManager] arrow group " + std::to_string(GetGroupId()) + " shows " +
      std::to_string(m_EffectObjectList.size()) + " of " + std::to_string(m_RpgArrowGuide.size()) + " arrows");
}

void TriggerObject::ClearEffect() {
  for (const auto& effect : m_EffectObjectList)
    if (effect) effect->StopImmediate();
  m_EffectObjectList.clear();
}

// Forgetting the rows means a later Play has no arrows to show. The volume's object stays alive.
void TriggerObject::GC() {
  ClearEffect();
  m_RpgArrowGuide.clear();
}

void TriggerObject::PlayerEntered() {
  auto* m = TriggerManager::Instance();
  if (!m) return;
  // Re-entering the volume that shows its arrows replays nothing, but it is no longer left: a
  // lower group must not win while the player stands in this one.
  if (!m_EffectObjectList.empty()) {
    m->ReenterTriggerObject(this);
    return;
  }
  m->EnterTriggerObject(this);
}

void TriggerObject::PlayerLeft() {
  if (auto* m = TriggerManager::Instance()) m->ExitTriggerObject(this);
}

void TriggerObject::OnContactBegin(engine::Collider& other) {
  if (other.owner().CompareTag("MainPlayer")) PlayerEntered();
}

void TriggerObject::OnContactEnd(engine::Collider& other) {
  if (other.owner().CompareTag("MainPlayer")) PlayerLeft();
}

// ---- TriggerManager ----

std::vector<engine::Ref<TriggerObject>> TriggerManager::triggerObjects() {
  TriggerManager* m = Instance();
  // Returns a copy, so a caller can walk it while volumes are created or cleared.
  return m ? m->m_TriggerObjects : List{};
}

void TriggerManager::InitManager() {
  m_Port.isStageCleared = [](int32_t stageId) { return StageManager::IsUnLock(stageId); };
  m_Port.isClearance = [](int32_t npcId) { return StageManager::IsClearance(npcId); };
  // GameRestart is registered apart from RegisterHandlers, because its own handler takes that
  // group off and puts it on again.
  GameEventManager::RegisterEvent(E::GameRestart, GameEventCallback::Bind(this, &TriggerManager::OnGameRestart));
  RegisterHandlers();
}

// The event lists may outlive the manager: a handler of a destroyed manager must not stay.
void TriggerManager::OnDestroyed() {
  ManagerTemplate<TriggerManager>::OnDestroyed();
  GameEventManager::UnregisterEvent(E::GameRestart, GameEventCallback::Bind(this, &TriggerManager::OnGameRestart));
  UnregisterHandlers();
}

void TriggerManager::RegisterHandlers() {
  GameEventManager::RegisterEvent(E::EnterScene, GameEventCallback::Bind(this, &TriggerManager::OnEnterScene));
  GameEventManager::RegisterEvent(E::ExitScene, GameEventCallback::Bind(this, &TriggerManager::OnExitScene));
  GameEventManager::RegisterEvent(E::OnEntityStateChange,
                                  GameEventCallback::Bind(this, &TriggerManager::OnEntityStateChange));
}

void TriggerManager::UnregisterHandlers() {
  GameEventManager::UnregisterEvent(E::EnterScene, GameEventCallback::Bind(this, &TriggerManager::OnEnterScene));
  GameEventManager::UnregisterEvent(E::ExitScene, GameEventCallback::Bind(this, &TriggerManager::OnExitScene));
  GameEventManager::UnregisterEvent(E::OnEntityStateChange,
                                    GameEventCallback::Bind(this, &TriggerManager::OnEntityStateChange));
}

// A restart clears the game-level handlers: register them once again (never twice).
void TriggerManager::OnGameRestart(GameEventTypes, const engine::ValueList&) {
  UnregisterHandlers();
  RegisterHandlers();
  ClearTrigger();
}

void TriggerManager::OnEnterScene(GameEventTypes, const engine::ValueList& args) {
  if (args.size() != 1) return;
  const int32_t* sceneId = args[0].TryGet<int32_t>();
  if (!sceneId) return;
  auto scene = Pellon::TDSceneTable::GetData(*sceneId);
  // An unknown scene id or another type creates nothing.
  if (scene && (scene->type() == 0 || scene->type() == 1)) CreateTrigger();
}

void TriggerManager::OnExitScene(GameEventTypes, const engine::ValueList&) { ClearTrigger(); }

// Switching every volume off and on again makes the physics report the player anew.
void TriggerManager::OnEntityStateChange(GameEventTypes, const engine::ValueList&) {
  // Walks a copy, because switching objects can run callbacks that change the member list. The
  // reference is tested again after switching off, as the volume may be gone by then.
  for (const auto& t : List(m_TriggerObjects)) {
    if (!t) continue;
    t->owner().SetActive(false);
    if (t) t->owner().SetActive(true);
  }
}

// Creates nothing when the player has no stage id or the stage is already cleared. An unset port
// function counts as not cleared.
void TriggerManager::CreateTrigger() {
  const std::optional<int32_t> stage = Pellon::MainPlayerProps::GetInt("StageId", 0);
  if (!stage) return;
  if (m_Port.isStageCleared && m_Port.isStageCleared(*stage)) return;
  // A copy: the table refills its kept list on the next call.
  const std::vector<TriggerObject::RowPtr> rows = Pellon::TDRpgArrowGuideTable::GetRpgLevelDataList();
  for (const auto& row : rows) CreateTrigger(row);
  Log("[TriggerManager] stage " + std::to_string(*stage) + ": " + std::to_string(rows.size()) + " arrow-guide volumes");
}

// A null row gives a null result. The object's name joins row id and group id, so row 12 of group
// 3 becomes Trigger_12_3.
TriggerObject* TriggerManager::CreateTrigger(const TriggerObject::RowPtr& row) {
  if (!row) return nullptr;
  auto& go = engine::SceneObject::Create(engine::Format("Trigger_{0}_{1}", row->id(), row->groupId()));
  auto& trigger = go.AddComponent<TriggerObject>();
  trigger.InitEntity(row);
  trigger.OnEnterTrigger = [this](int32_t groupId) { OnGroupEntered(groupId); };
  m_TriggerObjects.emplace_back(&trigger);
  return &trigger;
}

// The arrows of every other group stop at once.
void TriggerManager::OnGroupEntered(int32_t groupId) {
  // Volumes sharing the group keep their arrows: for group 4, another volume of 4 is spared and
  // one of 7 is cleared.
  for (const auto& t : List(m_TriggerObjects))
    if (t && t->GetGroupId() != groupId) t->ClearEffect();
}

// The volumes are told to stop before the list is emptied, since the manager reaches them only
// through it. Their objects are not destroyed here.
void TriggerManager::ClearTrigger() {
  TriggerManager* m = Instance();
  if (!m) return;
  for (const auto& t : List(m->m_TriggerObjects))
    if (t) t->GC();
  m->m_TriggerObjects.clear();
  m->ClearListData();
}

void TriggerManager::ClearListData() {
  m_EnterTriggerObjList.clear();
  m_ExitTriggerObjList.clear();
  // A leftover current volume would make PlayMax refuse to play it when it is picked again.
  m_CurTriggerObject = {};
}

// Compares group ids, not objects, so any live volume of the same group counts as a match. The
// trigger must not be null.
bool TriggerManager::IsExits(const TriggerObject* trigger, const List& list) {
  return std::any_of(list.begin(), list.end(),
                     [&](const engine::Ref<TriggerObject>& t) { return t && t->GetGroupId() == trigger->GetGroupId(); });
}

// Keeps at most one live entry per group; a second volume of a listed group is not added.
bool TriggerManager::TriggerObjAdd(TriggerObject* trigger, List& list) {
  if (IsExits(trigger, list)) return false;
  list.emplace_back(trigger);
  return true;
}

// Withdraws the exit record of this very object, unlike IsExits, which goes by group. Returns
// whether there was one.
bool TriggerManager::IsDeleteExit(TriggerObject* trigger) {
  auto it = std::find_if(m_ExitTriggerObjList.begin(), m_ExitTriggerObjList.end(),
                         [&](const engine::Ref<TriggerObject>& t) { return t.get() == trigger; });
  if (it == m_ExitTriggerObjList.end()) return false;
  m_ExitTriggerObjList.erase(it);
  return true;
}

// The exit record must go before PlayMax runs, or a volume just entered again would still be ruled
// out as left.
void TriggerManager::EnterTriggerObject(TriggerObject* trigger) {
  if (!trigger) return;
  TriggerObjAdd(trigger, m_EnterTriggerObjList);
  IsDeleteExit(trigger);
  PlayMax();
}

// Only withdraws the exit; there is no new choice, because the arrows are already showing.
void TriggerManager::ReenterTriggerObject(TriggerObject* trigger) {
  if (trigger) IsDeleteExit(trigger);
}

// The volume stays in the entered list and is merely marked as left. If no other volume qualifies,
// its arrows remain visible.
void TriggerManager::ExitTriggerObject(TriggerObject* trigger) {
  if (!trigger) return;
  TriggerObjAdd(trigger, m_ExitTriggerObjList);
  PlayMax();
}

// Puts the higher group first: 5 against 2 gives -1, 2 against 5 gives 1.
int32_t TriggerManager::SortHandler(const TriggerObject& left, const TriggerObject& right) {
  if (left.GetGroupId() > right.GetGroupId()) return -1;
  if (left.GetGroupId() < right.GetGroupId()) return 1;
  return 0;
}

// Removes volumes that were both entered and left, from both lists at once. Walking from the back
// keeps the indexes still to be visited valid after an erase.
void TriggerManager::DeleteObj() {
  for (size_t i = m_EnterTriggerObjList.size(); i-- > 0;) {
    TriggerObject* t = m_EnterTriggerObjList[i].get();
    if (IsDeleteExit(t)) m_EnterTriggerObjList.erase(m_EnterTriggerObjList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Chooses the highest group that may run and is not marked as left. For example, with groups 5 and
// 2 entered and both able to run, 5 plays; when the player leaves 5, 2 is picked, 5 drops out of
// both lists and its arrows stop. Leaving 2 as well yields no pick, so nothing changes.
void TriggerManager::PlayMax() {
  // Volumes destroyed with their scene leave the lists first.
  auto gone = [](const engine::Ref<TriggerObject>& t) { return !t; };
  std::erase_if(m_EnterTriggerObjList, gone);
  std::erase_if(m_ExitTriggerObjList, gone);
  // The comparison dereferences both references, so dead ones must already be erased.
  std::stable_sort(m_EnterTriggerObjList.begin(), m_EnterTriggerObjList.end(),
                   [](const engine::Ref<TriggerObject>& a, const engine::Ref<TriggerObject>& b) {
                     return SortHandler(*a, *b) < 0;
                   });
  TriggerObject* pick = nullptr;
  for (const auto& t : m_EnterTriggerObjList)
    if (t->IsRun() && !IsExits(t.get(), m_ExitTriggerObjList)) {
      pick = t.get();
      break;
    }
  // Stopping here also leaves the lists untouched, so exit records wait until a different volume
  // is picked.
  if (!pick || pick == m_CurTriggerObject.get()) return;
  DeleteObj();
  // Set before Play, so the manager already names the new volume when the callback reaches it.
  m_CurTriggerObject = pick;
  pick->Play();
}

// Returns the first live volume of the row's group in creation order, or null when there is none.
TriggerObject* TriggerManager::GetExits(const Pellon::TDRpgArrowGuide& row) const {
  for (const auto& t : m_TriggerObjects)
    if (t && t->GetGroupId() == row.groupId()) return t.get();
  return nullptr;
}
