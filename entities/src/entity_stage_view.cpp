// Stage view mirroring: the objects of view 1 whose "Show" is 1 become stage entities while a
// walk-around stage is the scene; objects with a last act leave only once the act has played.
#include "core/const_define.h"
#include "core/helper_parse.h"
#include "engine/scene_object.h"
#include "entity_props.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "entities_log.h"
#include "tables/td_rpg_stage.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"

using namespace entity_props;
using E = GameEventTypes;
using FuncType = ConstDefine::RpgFuncType;

namespace {
constexpr int32_t kStageView = 1;
constexpr int32_t kActSelf = 1, kActPre = 2, kActLast = 3;

// The view may be absent, so callers test the result before using it.
std::shared_ptr<NetView> StageView() { return NetObjectManager::GetView(int64_t{kStageView}); }

// A stage object's "DropId": the first of its "_"-separated ids names the drop row, whose object
// id becomes the object's config id and model name.
void ApplyDrop(std::string* modelName, int32_t* config, NetObject& object) {
  // For example "12_34" selects drop row 12 and ignores 34. On an early return both outputs keep
  // what the caller put in them.
  const std::string dropText = PropertyText(object, "DropId");
  if (dropText.empty()) return;
  std::vector<int32_t> ids = Helper::String2ListInt(dropText, "_");
  if (ids.empty()) return;
  auto drop = Pellon::TDDropTable::GetData(ids[0]);
  if (!drop) return;  // the table logs the missing key; the object keeps its own look
  *modelName = std::to_string(drop->objectId());
  *config = drop->objectId();
  // Keeps the row id on the object, since config and model name now carry the row's object id
  // instead.
  object.SetProperty("DropItemId", engine::Value(ids[0]));
}

void SetText(NetObject& o, std::string_view name, const std::string& v) { o.SetProperty(name, engine::Value(v)); }
void SetInt(NetObject& o, std::string_view name, int32_t v) { o.SetProperty(name, engine::Value(v)); }
void SetBool(NetObject& o, std::string_view name, bool v) { o.SetProperty(name, engine::Value(v)); }
}  // namespace

bool EntityManager::InStageRpg() {
  ISceneSwitch* scenes = sceneSwitch();
  return scenes && scenes->IsStageRpg();
}

// ---- look-ups ----

NetObjectPtr EntityManager::GetNetObject(const BaseStage* stage) const {
  // Matches by stage id: each object in the view is resolved to its stage, and the first whose id
  // agrees is returned.
  auto view = StageView();
  if (!stage || !view || !BaseEntity::stages()) return nullptr;
  NetObjectPtr found;
  view->EnumerateOcuppied(NetViewEnumCallback([&](int32_t, NetObject* o) {
    if (!o) return true;
    BaseStagePtr s = BaseEntity::stages()->GetBaseStage(*o);
    if (s && s->id == stage->id) {
      // Takes shared ownership, so the result stays valid after the enumeration. Returning false
      // ends the walk, true goes on.
      found = o->shared_from_this();
      return false;
    }
    return true;
  }));
  return found;
}

NetObjectPtr EntityManager::GetNetObject(const std::string& stageIndex) const {
  auto view = StageView();
  // An empty index has to be refused: objects without a "StageIndex" read as empty text and would
  // match it.
  if (stageIndex.empty() || !view) return nullptr;
  NetObjectPtr found;
  view->EnumerateOcuppied(NetViewEnumCallback([&](int32_t, NetObject* o) {
    if (o && PropertyText(*o, "StageIndex") == stageIndex) {
      found = o->shared_from_this();
      return false;
    }
    return true;
  }));
  return found;
}

// The remembered object matters in two places: SetModelData leaves its stronghold animator alone,
// and OnCloseLoadingHandler plays its last act. No match stores null, which replaces an earlier
// one.
void EntityManager::BattleResultSaveData(const std::string& stageIndex) { delayLastNetObject = GetNetObject(stageIndex); }

// The entities queued here get their click event when loading closes, in OnCloseLoadingHandler.
void EntityManager::AddDelayBaseEntity(BaseEntity* entity) {
  EntityManager* m = Instance();
  if (m && entity) m->delayBaseEntityList.emplace_back(entity);
}

bool EntityManager::IsExitsDelayNetObject(const NetObject* object) {
  EntityManager* m = Instance();
  if (!m || !object) return false;
  for (auto& o : m->delayNetObjectList)
    if (o && o->ID() == object->ID()) return true;
  return false;
}

// ---- mirroring ----

void EntityManager::OnViewEventHandler(GameEventTypes, const engine::ValueList& args) {
  if (args.empty()) return;
  const int32_t* id = args[0].TryGet<int32_t>();
  // Events for other views, or whose first argument is no int32, are ignored; changes are
  // subscribed to for the stage view alone.
  if (!id || *id != kStageView) return;
  if (auto view = StageView())
    view->RegisterViewChange(NetViewChangeCallback::Bind(this, &EntityManager::OnNetViewChangeCallback));
}

void EntityManager::OnNetViewChangeCallback(NetView*, NetViewChangeTypes change, int32_t index0, int32_t,
                                            NetObject* object) {
  // Changes that arrive in another scene are dropped here. CheckStageViewID can still create
  // entities later for the objects the view holds by then.
  if (!InStageRpg()) return;
  switch (change) {
    case NetViewChangeTypes::Remove: RemoveStageEntity(object); break;
    case NetViewChangeTypes::Add:
      // Stored before the entity is created, so the index is already on the object when the entity
      // is built from it.
      if (object) object->SetProperty("StageViewIndex", engine::Value(index0));
      CreateStageEntity(object);
      break;
    case NetViewChangeTypes::Move: break;
  }
}

void EntityManager::CheckStageViewID() {
  if (auto view = StageView())
    view->EnumerateOcuppied(NetViewEnumCallback::Bind(this, &EntityManager::CreateNetViewEnumCallback));
}

bool EntityManager::CreateNetViewEnumCallback(int32_t, NetObject* object) {
  if (!object) return false;
  CreateStageEntity(object);
  return true;
}

void EntityManager::CreateStageEntity(NetObject* object) {
  if (!object) return;
  const int64_t stageId = object->GetProperty<int64_t>("StageNpcObj", int64_t{0});
  // The stage id doubles as the entity id, so a repeated add does not produce a second entity.
  if (IsExits(stageId)) return;
  // Registered before the "Show" test: a hidden object gets no entity yet, and this callback is
  // what creates it once "Show" turns 1.
  object->RegisterPropertyChange(NetObjectPropChangeCallback::Bind(this, &EntityManager::OnPropertyChange));
  if (PropertyInt(*object, "Show") != 1) return;
  BaseStagePtr stage = BaseEntity::stages() ? BaseEntity::stages()->GetBaseStage(*object) : nullptr;
  if (!stage) return;
  // The order matters. The refresh step reads the config id written by the first step and
  // overrides its model name and function fields, and both have to finish before the entity is
  // made from the object.
  SetModelData(stage.get(), object);
  SetRefreshModelData(stage.get(), object);
  BaseEntity* entity = CreateEntityFromNetObject(object->shared_from_this());
  if (!entity) return;
  // RemoveStageEntity looks the entity up by this same "StageNpcObj" value.
  entity->SetID(stageId);
  entity->SetPosition(stage->pos);
  entity->SetOrient(stage.get());
  AddEntity(entity);
}

void EntityManager::OnPropertyChange(NetObject* object, const std::string& name, const NetValue& oldValue,
                                     const NetValue& newValue) {
  if (name != "Show" || oldValue == newValue) return;
  // Anything but an int32 1 counts as hidden and takes the entity away.
  const int32_t* show = newValue.TryGet<int32_t>();
  if (show && *show == 1) CreateStageEntity(object);
  else RemoveStageEntity(object);
}

void EntityManager::RemoveStageEntity(NetObject* object) {
  if (object) RemoveEntity(object->GetProperty<int64_t>("StageNpcObj", int64_t{0}));
}

// ---- model data ----

void EntityManager::SetModelData(const BaseStage* stage, NetObject* object) {
  if (!stage || !object) return;
  std::string modelName = stage->modelName;
  // Config and model name start from the object and its stage; the cases below may replace them,
  // which is why both are written to the object only at the end.
  int32_t config = PropertyInt32(*object, "StageConfigId");
  switch (static_cast<FuncType>(stage->funcType)) {
    case FuncType::ResourcePoint:
      if (PropertyInt(*object, "State") == 3) modelName = Pellon::TDResourceFieldTable::GetOccupyModel(stage->funcId);
      break;
    case FuncType::StrongHold: {
      EntityManager* m = Instance();
      // The object saved by BattleResultSaveData is exempt from the animator change below, as its
      // last act is still to be played.
      const bool saved = m && m->delayLastNetObject && m->delayLastNetObject->ID() == object->ID();
      // This leaves only the switch; the common properties further down are still written.
      if (PropertyInt(*object, "State") != 2 || saved) break;
      auto row = Pellon::TDStrongHoldTable::GetData(stage->funcId);
      if (row && !row->animatorName().empty()) SetText(*object, "AnimatorDefault", std::string(row->animatorName()));
      break;
    }
    case FuncType::AirWall: {
      int32_t id = 0;
      // Here the model name is a config id in text form. The whole text must parse: "17" gives 17,
      // while "17a" is logged and the object's "StageConfigId" stays in force.
      if (ParseInt(stage->modelName, &id)) config = id;
      else entities_log::Warn("[EntityManager] air wall model name " + stage->modelName + " is no config id");
      break;
    }
    case FuncType::Item: ApplyDrop(&modelName, &config, *object); break;
    default: break;
  }
  SetBool(*object, "IsNotEqualRatioScale", stage->isNotEqualRatioScale);
  SetInt(*object, "RpgFuncType", stage->funcType);
  SetInt(*object, "RpgFuncId", stage->funcId);
  NetObject* player = NetObjectManager::MainPlayer();
  // Without a main player the stage id is written as 0.
  SetInt(*object, "RpgStageId", player ? PropertyInt32(*player, "StageId") : 0);
  SetBool(*object, "IsSelfFuncAct", stage->IsExits(kActSelf));
  SetBool(*object, "IsPreFuncAct", stage->IsExits(kActPre));
  // IsRemoveStageObj reads this flag back to decide whether a removal has to wait for the act.
  SetBool(*object, "IsLastFuncAct", stage->IsExits(kActLast));
  // Empty stage text writes nothing, so an animator or name already on the object survives.
  if (!stage->animator.empty()) SetText(*object, "Animator", stage->animator);
  if (!stage->npcName.empty()) {
    SetText(*object, "NpcName", stage->npcName);
    SetInt(*object, "NpcNameType", stage->npcNameType);
  }
  SetText(*object, "AvatarScale", stage->scale);
  SetText(*object, "AvatarRotation", stage->rotation);
  SetInt(*object, "Selection", stage->select);
  SetInt(*object, "NpcId", stage->id);
  SetText(*object, "RpgDie", stage->die);
  object->SetConfigID(config);
  SetText(*object, "ModelName", modelName);
}

void EntityManager::SetRefreshModelData(const BaseStage* stage, NetObject* object) {
  // Only stages marked as refreshed go further; for others the values from SetModelData stand.
  if (!stage || !object || stage->stageIndexData.isRefresh != 1) return;
  const int32_t type = stage->stageIndexData.funcType;
  const int32_t funcId = stage->stageIndexData.funcID;
  std::string modelName = stage->modelName;
  // Switches model, function id and function type together. The callers run it only after finding
  // the table row, so an unknown id leaves the stage's own model and function in place.
  auto setFunc = [&](std::string model) {
    modelName = std::move(model);
    SetInt(*object, "RpgFuncId", funcId);
    SetInt(*object, "RpgFuncType", type);
  };
  switch (static_cast<FuncType>(type)) {
    case FuncType::Monster:
    case FuncType::Boss:
      if (Pellon::TDRpgMonsterTable::GetData(funcId)) setFunc(Pellon::TDRpgMonsterTable::GetModel(funcId));
      break;
    case FuncType::Item: {
      // Starts from the config id SetModelData wrote, so a failed drop look-up writes the same
      // value back.
      int32_t config = object->ConfigID();
      ApplyDrop(&modelName, &config, *object);
      object->SetConfigID(config);
      SetInt(*object, "RpgFuncType", type);
      break;
    }
    case FuncType::GodStone:
      if (Pellon::TDGodStoneTable::GetData(funcId)) setFunc(Pellon::TDGodStoneTable::GetModel(funcId));
      break;
    case FuncType::Information:
      if (Pellon::TDInformationProTable::GetData(funcId)) {
        setFunc(Pellon::TDInformationProTable::GetModel(funcId));
        // Blanks the name SetModelData may have copied from the stage.
        SetText(*object, "NpcName", std::string());
        SetInt(*object, "NpcNameType", 5);
      }
      break;
    default: break;
  }
  // Written whichever case ran. If none replaced it, this is the stage's plain model name, even
  // where SetModelData had picked another.
  SetText(*object, "ModelName", modelName);
  SetBool(*object, "IsRefresh", true);
}

// ---- last acts ----

void EntityManager::PlayLastAct(const NetObject* object) {
  if (!object) return;
  if (BaseEntity* e = GetEntity(object->ID())) e->OnLastFuncAct();
}

bool EntityManager::IsRemoveStageObj(NetObject* object) {
  // True tells the caller that the object may go now, false that it is held back until its act is
  // done.
  if (!object || !PropertyBool(*object, "IsLastFuncAct")) return true;
  EntityManager* m = Instance();
  if (!m) return true;
  // A repeated removal request keeps one entry (and plays the act once more).
  if (!IsExitsDelayNetObject(object)) m->delayNetObjectList.push_back(object->shared_from_this());
  // Outside the stage the object is only queued; OnCloseLoadingHandler plays the act when loading
  // closes in a stage.
  if (InStageRpg()) PlayLastAct(object);
  return false;
}

void EntityManager::OnRpgRemoveStageObj(GameEventTypes, const engine::ValueList& args) {
  if (args.empty()) return;
  auto* ref = args[0].TryGet<engine::Ref<engine::EngineObject>>();
  // The argument can hold any engine object; the cast yields null for one that is not an entity.
  auto* entity = ref ? dynamic_cast<BaseEntity*>(ref->get()) : nullptr;
  NetObject* entityObject = entity ? entity->GetNetObject() : nullptr;
  if (!entityObject) return;
  auto it = std::find_if(delayNetObjectList.begin(), delayNetObjectList.end(),
                         [&](const NetObjectPtr& o) { return o && o->ID() == entityObject->ID(); });
  if (it == delayNetObjectList.end()) {
    entities_log::Warn("[EntityManager] RpgRemoveStageObj for " + std::to_string(entityObject->ID()) +
                      ", which is not held back: ignored");
    return;
  }
  // This copy has to be taken before the erase, which gives up the list's ownership while the
  // object is still needed below.
  NetObjectPtr held = *it;
  delayNetObjectList.erase(it);
  RemoveStageEntity(held.get());
  // A missing "ObjIndex" reads as 0, which is treated as having no slot.
  const int32_t slot = PropertyInt32(*held, "ObjIndex");
  auto view = StageView();
  // The slot may have been given to another object since; only the held one is taken out.
  if (view && slot != 0 && view->GetViewObject(slot) == held) view->RemoveViewObject(slot);
}

void EntityManager::OnCloseLoadingHandler(GameEventTypes, const engine::ValueList&) {
  if (!InStageRpg()) return;
  // Loops over a copy, so an act that ends at once and erases its entry through
  // OnRpgRemoveStageObj cannot invalidate the iteration.
  for (const NetObjectPtr& o : std::vector<NetObjectPtr>(delayNetObjectList)) PlayLastAct(o.get());
  // As long as the saved object has no entity it stays saved, and the next call tries again.
  if (delayLastNetObject && GetEntity(delayLastNetObject->ID())) {
    // Moved out before the act is played, so a nested or later call does not play it twice.
    NetObjectPtr last = std::move(delayLastNetObject);
    delayLastNetObject.reset();
    PlayLastAct(last.get());
  }
  while (!delayBaseEntityList.empty()) {
    // Taken off the list before the event is raised, so a handler may queue further entities,
    // which this loop then also serves. The last one added goes first, and entities that no longer
    // exist are skipped.
    engine::Ref<BaseEntity> e = delayBaseEntityList.back();
    delayBaseEntityList.pop_back();
    if (BaseEntity* entity = e.get()) GameEventManager::RaiseEvent(E::OnClickEntity, {engine::Value(entity)});
  }
}
