// Scene entities as scripts reach them: found by id, by config id or by a property, the main
// player's entity, an entity's id, server object, position and state, the kinds' own
// operations, the scene parts prepared objects carry and the body of a stage object's act.
#include "entity_bindings.h"

#include <string>
#include <vector>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "city/stage_manager.h"
#include "entities/base_entity.h"
#include "entities/entity_kinds.h"
#include "entities/entity_manager.h"
#include "entities/scene_components.h"
#include "tables/td_guide.h"

// The types listed here are those the bindings below take or return as raw engine pointers; the
// stage descriptions travel as shared_ptr and appear only in the name list that follows.
TOLVANE_SCRIPT_ENGINE_OBJECT(EntityManager)
TOLVANE_SCRIPT_ENGINE_OBJECT(PlayerEntity)
TOLVANE_SCRIPT_ENGINE_OBJECT(TrapEntity)
TOLVANE_SCRIPT_ENGINE_OBJECT(TriggerEntity)
TOLVANE_SCRIPT_ENGINE_OBJECT(AnimatorAirWall)
TOLVANE_SCRIPT_ENGINE_OBJECT(ArrayObj)
TOLVANE_SCRIPT_ENGINE_OBJECT(ArrayPos)
TOLVANE_SCRIPT_ENGINE_OBJECT(LocalSceneObject)

namespace Tolvane::Script {
// The strings follow the names given to t.Class below, DefalutStage included, so the two spellings
// are best changed together. A C++ namespace is written with a dot, as in Pellon.TDGuide.
TOLVANE_SCRIPT_TYPE_NAME(EntityManager, "EntityManager")
TOLVANE_SCRIPT_TYPE_NAME(PlayerEntity, "PlayerEntity")
TOLVANE_SCRIPT_TYPE_NAME(TrapEntity, "TrapEntity")
TOLVANE_SCRIPT_TYPE_NAME(TriggerEntity, "TriggerEntity")
TOLVANE_SCRIPT_TYPE_NAME(AnimatorAirWall, "AnimatorAirWall")
TOLVANE_SCRIPT_TYPE_NAME(ArrayObj, "ArrayObj")
TOLVANE_SCRIPT_TYPE_NAME(ArrayPos, "ArrayPos")
TOLVANE_SCRIPT_TYPE_NAME(LocalSceneObject, "LocalSceneObject")
TOLVANE_SCRIPT_TYPE_NAME(BaseStage, "BaseStage")
TOLVANE_SCRIPT_TYPE_NAME(FuncActDataVO, "FuncActDataVO")
TOLVANE_SCRIPT_TYPE_NAME(StageActFuncData, "StageActFuncData")
TOLVANE_SCRIPT_TYPE_NAME(Pellon::TDGuide, "Pellon.TDGuide")
TOLVANE_SCRIPT_TYPE_NAME(DefalutStage, "DefalutStage")
TOLVANE_SCRIPT_TYPE_NAME(ActionData, "ActionData")
TOLVANE_SCRIPT_TYPE_NAME(PathGridSize, "PathGridSize")
}  // namespace Tolvane::Script

namespace {

// Picked for one-argument calls on a BaseEntity; the template below takes a second argument that
// says what was missing. Both turn a nil from the script into a script error before the reference
// is used.
BaseEntity& Need(BaseEntity* e) {
  if (!e) throw script::BindingError("the entity is null");
  return *e;
}

// Wraps each pointer as an engine object handle, keeping the order and the duplicates of the
// input. An empty input gives an empty list, not nil, so a script can loop over the result without
// a check.
engine::ValueList Handles(const std::vector<BaseEntity*>& list) {
  engine::ValueList out;
  for (BaseEntity* e : list) out.push_back(engine::Value(engine::Ref<engine::EngineObject>(e)));
  return out;
}

// The text in `what` goes to NeedObject along with the pointer. It serves engine components and
// the raw pointers taken from shared_ptr arguments alike; in the second case the caller's
// shared_ptr keeps the object alive for the call.
template <class T>
T& Need(T* c, const char* what) {
  return Tolvane::Script::NeedObject(c, what);
}

}  // namespace

namespace {

// The manager is looked up on every call and never kept, so these bindings can be registered
// before it exists and follow it if it is replaced. The static operations bound below do not come
// through here and so do not raise this error.
StageManager& Stages() {
  StageManager* m = StageManager::Instance();
  if (!m) throw script::BindingError("StageManager: no instance (call StageManager.CreateInstance first)");
  return *m;
}

// Only the const is dropped: the result shares ownership of the same stage object and a null stays
// null. The BaseStage functions bound below only read, so the cast opens no way for them to alter
// the description.
std::shared_ptr<BaseStage> ForScripts(BaseStagePtr stage) { return std::const_pointer_cast<BaseStage>(std::move(stage)); }

// The stage descriptions: the loader and its look-ups, and what a stage object holds.
void BindStages(Tolvane::Script::BindingTable& t) {
  // The two GetBaseStageData forms differ in their number of arguments, (id) or (type, id).
  // defalutStage hands out a copy. GetBaseStage answers nil for a nil object before it asks for
  // the manager, so that case raises no error even when there is no StageManager.
  t.Class("StageManager")
      .Function("LoadLevel", [](int32_t stageId) { Stages().LoadLevel(stageId); })
      .Function("defalutStage", [] { return std::make_shared<DefalutStage>(Stages().defalutStage()); })
      .Overloads(
          "GetBaseStageData", [](int32_t id) { return ForScripts(Stages().GetBaseStageData(id)); },
          [](int32_t type, int32_t id) { return ForScripts(Stages().GetBaseStageData(type, id)); })
      .Function("GetBaseStage",
                [](std::shared_ptr<NetObject> o) { return o ? ForScripts(Stages().GetBaseStage(o.get())) : nullptr; })
      .Function("GetActionData",
                [](int32_t type, int32_t id, int32_t index) -> std::shared_ptr<ActionData> {
                  // The manager returns a plain pointer that it still owns. The script gets its
                  // own copy, which stays valid whatever happens to the original but does not show
                  // later changes to it.
                  const ActionData* a = Stages().GetActionData(type, id, index);
                  return a ? std::make_shared<ActionData>(*a) : nullptr;
                })
      .Function("GetModel", [](int32_t type, int32_t id) { return StageManager::GetModel(type, id); })
      .Function("IsUnLock", [](int32_t stageId) { return StageManager::IsUnLock(stageId); })
      .Function("IsClearance", [](int32_t npcId) { return StageManager::IsClearance(npcId); })
      .Function("GetPathGridSize", []() -> std::shared_ptr<PathGridSize> {
        // No grid comes out as nil rather than as a grid of zero sizes, so a script can tell the
        // two apart.
        auto g = StageManager::GetPathGridSize();
        return g ? std::make_shared<PathGridSize>(*g) : nullptr;
      });
  // These read the copy made by StageManager's defalutStage, so a script that holds on to it keeps
  // the ids of that moment and has to ask again for newer ones.
  t.Class("DefalutStage")
      .Function("stageId", [](std::shared_ptr<DefalutStage> d) { return Need(d.get(), "the stage").stageId; })
      .Function("sceneId", [](std::shared_ptr<DefalutStage> d) { return Need(d.get(), "the stage").sceneId; });
  // The stage object is shared, not copied, so each getter reads the field as it stands at the
  // time of the call.
  t.Class("BaseStage")
      .Function("pos", [](std::shared_ptr<BaseStage> s) { return Need(s.get(), "the stage object").pos; })
      .Function("id", [](std::shared_ptr<BaseStage> s) { return Need(s.get(), "the stage object").id; })
      .Function("funcType", [](std::shared_ptr<BaseStage> s) { return Need(s.get(), "the stage object").funcType; })
      .Function("funcId", [](std::shared_ptr<BaseStage> s) { return Need(s.get(), "the stage object").funcId; })
      .Function("modelName", [](std::shared_ptr<BaseStage> s) { return Need(s.get(), "the stage object").modelName; })
      .Function("GetStageActFuncData",
                [](std::shared_ptr<BaseStage> s, int32_t kind) -> std::shared_ptr<StageActFuncData> {
                  // Copied because the result can be changed through AddActDataHandler: an act
                  // added by the script lands in its copy and leaves the shared stage description
                  // as it was. A kind the stage does not have gives nil.
                  const StageActFuncData* a = Need(s.get(), "the stage object").GetStageActFuncData(kind);
                  return a ? std::make_shared<StageActFuncData>(*a) : nullptr;
                });
  // The first four read stored fields of the script's copy; isOver is a method, worked out anew on
  // each call.
  t.Class("ActionData")
      .Function("id", [](std::shared_ptr<ActionData> a) { return Need(a.get(), "the action").id; })
      .Function("type", [](std::shared_ptr<ActionData> a) { return Need(a.get(), "the action").type; })
      .Function("condition", [](std::shared_ptr<ActionData> a) { return Need(a.get(), "the action").condition; })
      .Function("index", [](std::shared_ptr<ActionData> a) { return Need(a.get(), "the action").index; })
      .Function("isOver", [](std::shared_ptr<ActionData> a) { return Need(a.get(), "the action").isOver(); });
  t.Class("PathGridSize")
      .Function("mapNodeWidth", [](std::shared_ptr<PathGridSize> g) { return Need(g.get(), "the grid").mapNodeWidth; })
      .Function("mapNodeHeight", [](std::shared_ptr<PathGridSize> g) { return Need(g.get(), "the grid").mapNodeHeight; })
      .Function("mapNodeSize", [](std::shared_ptr<PathGridSize> g) { return Need(g.get(), "the grid").mapNodeSize; });
}

}  // namespace

// Stages are bound first, then the entity manager, the entity kinds, the scene components and the
// act types. None of the functions captures anything: they find their managers when a script calls
// them, so registration itself needs no manager to exist.
void RegisterEntityBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  Tolvane::Script::BindingTable t(domain);
  BindStages(t);
  // MainPlayerEntity spells out its return type so that the script receives a BaseEntity, whatever
  // type the look-up itself returns.
  t.Class("EntityManager")
      .Function("GetEntity", [](int64_t id) { return EntityManager::GetEntity(id); })
      .Function("MainPlayerEntity", []() -> BaseEntity* { return EntityManager::MainPlayerEntity(); })
      .Function("IsMainPlayer", [](BaseEntity* e) { return EntityManager::IsMainPlayer(e); })
      .Function("GetEntityList", [](std::string property, std::string value) {
        // Asking for BaseEntity leaves the kind of entity open. Both the property name and the
        // value to match arrive as strings.
        return Handles(EntityManager::GetEntityList<BaseEntity>(property, value));
      })
      .Function("FindEntitiesByConfigID", [](int32_t configId, int32_t maxCount) {
        // The look-up fills a list passed by pointer; a fresh one per call keeps earlier results
        // out of the answer. maxCount is handed on as the script gave it.
        std::vector<BaseEntity*> list;
        EntityManager::FindEntitiesByConfigID<BaseEntity>(&list, configId, maxCount);
        return Handles(list);
      })
      .Function("Instance", [] { return EntityManager::Instance(); })
      // The stage view object of a stage description.
      .Function("GetNetObject",
                [](EntityManager* m, std::shared_ptr<BaseStage> stage) {
                  // The manager is argument 1 and the stage argument 2, hence the number in the
                  // message. The checks run in that order, so with both nil the manager is the one
                  // reported.
                  EntityManager& manager = Need(m, "the manager");
                  if (!stage) throw script::BindingError("bad argument #2 (BaseStage expected, got nil)");
                  return manager.GetNetObject(stage.get());
                })
      .Function("BattleResultSaveData",
                [](EntityManager* m, std::string stageIndex) { Need(m, "the manager").BattleResultSaveData(stageIndex); })
      .Function("tdGuideData",
                [](EntityManager* m) {
                  // The row is shared with the manager, not copied; only its const is dropped to
                  // suit the type scripts know.
                  return std::const_pointer_cast<Pellon::TDGuide>(Need(m, "the manager").tdGuideData);
                })
      .Function("set_tdGuideData", [](EntityManager* m, std::shared_ptr<Pellon::TDGuide> row) {
        // The manager takes a share in the script's row. A nil is accepted here and leaves the
        // manager with no row.
        Need(m, "the manager").tdGuideData = std::move(row);
      });
  // These go through the one-argument Need, so a nil entity gives the same "the entity is null"
  // error whichever function was called.
  t.Class("BaseEntity")
      .Function("ID", [](BaseEntity* e) { return Need(e).ID(); })
      .Function("Ready", [](BaseEntity* e) { return Need(e).Ready(); })
      .Function("GetNetObject", [](BaseEntity* e) { return Need(e).GetNetObject(); })
      .Function("Position", [](BaseEntity* e) { return Need(e).Position(); })
      .Function("Orient", [](BaseEntity* e) { return Need(e).Orient(); })
      .Function("IsMoving", [](BaseEntity* e) { return Need(e).IsMoving(); })
      .Function("SetSelectEffect", [](BaseEntity* e, bool show) { Need(e).SetSelectEffect(show); });
  t.Class("PlayerEntity").Function("ActivationController", [](PlayerEntity* e, bool on) {
    Need(e, "the entity").ActivationController(on);
  });
  // The callback is required: the trap calls it once it is open.
  t.Class("TrapEntity").Function("PlayOpen", [](TrapEntity* e, Tolvane::Script::Action<> done) {
    // The entity is checked before the callback, so the error names the first argument that is
    // wrong and PlayOpen is reached only with both in place.
    TrapEntity& trap = Need(e, "the entity");
    if (!done) throw script::BindingError("bad argument #2 (a function expected, got nil)");
    // `done` is moved into the std::function, which then keeps the script's callback for as long
    // as the trap holds it.
    trap.PlayOpen(std::function<void()>(std::move(done)));
  });
  t.Class("TriggerEntity").Function("PlayEffect", [](TriggerEntity* e) { Need(e, "the entity").PlayEffect(); });
  t.Class("AnimatorAirWall").Function("Play", [](AnimatorAirWall* c, std::string state) {
    Need(c, "the component").Play(state);
  });
  t.Class("ArrayObj")
      .Function("Show", [](ArrayObj* c) { Need(c, "the component").Show(); })
      .Function("Hide", [](ArrayObj* c) { Need(c, "the component").Hide(); })
      .Function("objectArray", [](ArrayObj* c) {
        engine::ValueList out;
        // An empty slot is kept as an empty value so that positions still match the component's
        // array: {A, null, B} gives three values with the second one empty, not two.
        for (const auto& o : Need(c, "the component").objectArray())
          out.push_back(o ? engine::Value(engine::Ref<engine::EngineObject>(o.get())) : engine::Value());
        return out;
      });
  t.Class("ArrayPos")
      .Function("GetShowNpcName", [](ArrayPos* c) { return Need(c, "the component").GetShowNpcName(); })
      .Function("GetPos", [](ArrayPos* c) { return Need(c, "the component").GetPos(); });
  t.Class("LocalSceneObject").Function("SetNetObject", [](LocalSceneObject* c, std::shared_ptr<NetObject> o) {
    // Both the component and the object are checked before the call, so a nil never reaches
    // SetNetObject and cannot be used to clear the object.
    LocalSceneObject& local = Need(c, "the component");
    if (!o) throw script::BindingError("bad argument #2 (NetObject expected, got nil)");
    local.SetNetObject(std::move(o));
  });
  // The body of "RpgSelfFuncActEvent".
  t.Class("FuncActDataVO")
      .Function("New",
                [](std::shared_ptr<StageActFuncData> act, BaseEntity* entity) {
                  // Only the act is required, since it is dereferenced for the copy; the entity is
                  // passed on as it comes.
                  if (!act) throw script::BindingError("bad argument #1 (StageActFuncData expected, got nil)");
                  // The body holds its own copy of the act: what a script adds to `act` afterwards
                  // does not reach a body already made. The entity is stored as a component
                  // reference, which baseEntity below casts back.
                  return std::make_shared<FuncActDataVO>(FuncActDataVO{*act, engine::Ref<engine::Component>(entity)});
                })
      .Function("stageActfuncData",
                [](std::shared_ptr<FuncActDataVO> body) {
                  // Each call returns a new copy, so changing the result does not change the body.
                  return std::make_shared<StageActFuncData>(Need(body.get(), "the body").stageActfuncData);
                })
      .Function("baseEntity", [](std::shared_ptr<FuncActDataVO> body) {
        // The stored reference is typed as a component, so the cast checks that it really is a
        // BaseEntity; a component of another kind comes back as nil, not as an error.
        return dynamic_cast<BaseEntity*>(Need(body.get(), "the body").baseEntity.get());
      });
  // New gives the script an act of its own to pass to AddActDataHandler and then to
  // FuncActDataVO's New, which copies it.
  t.Class("StageActFuncData")
      .Function("New", []() { return std::make_shared<StageActFuncData>(); })
      .Function("funcActType", [](std::shared_ptr<StageActFuncData> act) { return Need(act.get(), "the act").funcActType; })
      .Function("time", [](std::shared_ptr<StageActFuncData> act) { return Need(act.get(), "the act").time; })
      .Function("detectRage", [](std::shared_ptr<StageActFuncData> act) { return Need(act.get(), "the act").detectRage; })
      .Function("actCount",
                [](std::shared_ptr<StageActFuncData> act) {
                  // The count sets the range for actData: with a count of 2 the valid indexes are
                  // 0 and 1.
                  return static_cast<int32_t>(Need(act.get(), "the act").actDataList.size());
                })
      // {funcType, param, timeType} of the act at `index` (from 0); nil past the end.
      .Function("actData",
                [](std::shared_ptr<StageActFuncData> act, int32_t index) -> engine::Value {
                  // The reference into the act stays good for the whole call because the by-value
                  // shared_ptr parameter keeps the act alive.
                  const auto& list = Need(act.get(), "the act").actDataList;
                  // A negative index gives nil too. With two acts, index 1 passes, while 2 and -1
                  // return an empty value. A nil act is different: it has already raised an error
                  // above.
                  if (index < 0 || static_cast<size_t>(index) >= list.size()) return {};
                  const StageActFuncData::ActData& a = list[static_cast<size_t>(index)];
                  // Scripts get the three fields by position, not by name, so their order here is
                  // part of what scripts rely on.
                  return engine::Value(engine::ValueList{engine::Value(a.funcType), engine::Value(a.param),
                                                         engine::Value(a.timeType)});
                })
      .Function("IsExitsActType", [](std::shared_ptr<StageActFuncData> act,
                                     int32_t funcType) { return Need(act.get(), "the act").IsExitsActType(funcType); })
      .Function("AddActDataHandler",
                [](std::shared_ptr<StageActFuncData> act, int32_t funcType, std::string param, int32_t timeType) {
                  // This works on the very act the script passed, without a copy, so every script
                  // variable that refers to that act sees the change.
                  Need(act.get(), "the act").AddActDataHandler(funcType, std::move(param), timeType);
                });
}
