#pragma once
// The registry of scene entities: one entity per server object shown in the current scene,
// keyed by a 64-bit id. Entities come from objects added to the active scene (the network
// manager), from the main player's arrival in a walk-around stage (CreateMainPlayer) and from
// a role-icon switch; they leave with their object, on scene exit, logout and reconnect.
// Searches walk the map in id order. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "entities/base_entity.h"
#include "entities/entity_kinds.h"
#include "entities/entity_services.h"
#include "objects/net_object.h"
#include "objects/object_entities.h"

namespace Pellon {
class TDGuide;
class TDScene;
}

// Port to the scene layer (scene switch and stages), which lives above this layer and plugs in
// here.
class ISceneSwitch {
 public:
  virtual ~ISceneSwitch() = default;
  // Starts the switch to the scene.
  virtual void StartLevel(int32_t sceneID) = 0;
  virtual void OnLogout() = 0;
  // The current scene is a walk-around stage.
  virtual bool IsStageRpg() const = 0;
  // The type of the current scene row; -1 without a row.
  virtual int32_t SceneType() const = 0;
  // Starts loading the walk-around stage of that id (ids of 0 or less are ignored).
  virtual void LoadStage(int32_t stageID) = 0;
  // The scene id of the loaded stage's default stage; 0 when no stage is loaded.
  virtual int32_t DefaultStageSceneId() const { return 0; }
  // The current scene's row id; 0 without a scene.
  virtual int32_t CurrentSceneId() const { return 0; }
};


class EntityManager : public ManagerTemplate<EntityManager> {
  ENGINE_COMPONENT(EntityManager, "EntityManager", ManagerTemplate<EntityManager>)

 public:
  // The tutorial step in progress, set by the scripts; an entity whose "NpcId" equals the
  // step's npcId shows the guide marker.
  std::shared_ptr<const Pellon::TDGuide> tdGuideData;

  // The main player's entity: the one set, else the entity of the main player's object id.
  PlayerEntity* MainPlayer() const;
  void SetMainPlayer(PlayerEntity* entity) { m_MainPlayer = engine::Ref<PlayerEntity>(entity); }
  static PlayerEntity* MainPlayerEntity();

  // A new entity of the class bound to the object's config id, bound to the object and
  // setting itself up; not placed and not registered. Null when no class is bound or it is no
  // entity (no scene object is left behind).
  static BaseEntity* CreateEntityFromNetObject(const NetObjectPtr& object);
  // Registers the entity under its ID. An entity registered under that id already is removed
  // first (a server may show an object twice), so this never fails on network input.
  static void AddEntity(BaseEntity* entity);
  static bool IsExits(int64_t id);
  // Unregisters and removes the entity of the id; nothing when there is none.
  static void RemoveEntity(int64_t id);
  // Removes every entity and empties the map.
  static void RemoveAll();
  static BaseEntity* GetEntity(int64_t id);
  template <class T>
  static T* GetEntity(int64_t id) {
    return dynamic_cast<T*>(GetEntity(id));
  }
  // First entity of type T whose object's "NpcId" is the id.
  template <class T>
  static T* GetEntityByNpcId(int32_t npcId) {
    return FindEntity<T>([npcId](BaseEntity& e) { return NpcIdOf(e) == npcId; });
  }
  // Entities of type T whose object's text property equals the value.
  template <class T>
  static std::vector<BaseEntity*> GetEntityList(std::string_view property, std::string_view value) {
    std::vector<T*> found;
    FindEntities<T>(found, [&](BaseEntity& e) { return TextPropertyIs(e, property, value); }, 0);
    return {found.begin(), found.end()};
  }
  template <class T>
  static T* FindEntity(const std::function<bool(BaseEntity&)>& predicate) {
    std::vector<T*> found;
    FindEntities<T>(found, predicate, 1);
    return found.empty() ? nullptr : found.front();
  }
  // Appends matches in map order, at most maxCount when it is positive; returns how many.
  template <class T>
  static int32_t FindEntities(std::vector<T*>& list, const std::function<bool(BaseEntity&)>& predicate, int32_t maxCount) {
    int32_t added = 0;
    EntityServices* services = EntityServices::Get();
    if (!services) return 0;
    for (auto& [id, ref] : services->entities()) {
      T* e = dynamic_cast<T*>(ref.get());
      if (!e || !predicate(*e)) continue;
      list.push_back(e);
      if (++added == maxCount) break;
    }
    return added;
  }
  template <class T>
  static T* FindEntityByConfigID(int32_t configId) {
    return FindEntity<T>([configId](BaseEntity& e) { return ConfigIdIs(e, configId); });
  }
  template <class T>
  static int32_t FindEntitiesByConfigID(std::vector<T*>* list, int32_t configId, int32_t maxCount) {
    if (!list) return 0;
    return FindEntities<T>(*list, [configId](BaseEntity& e) { return ConfigIdIs(e, configId); }, maxCount);
  }
  static size_t EntityCount();
  static bool IsMainPlayer(const BaseEntity* entity);
  static bool IsMainPlayer(const engine::SceneObject* object);
  // Shows the selected entity's marker again (the selection stays).
  static void CancelSelectEffect();
  // Re-creates the main player's entity at the position and orientation angle.
  static void SwitchMainPlayerEntity(engine::Vector3 position, float orient);
  // Whether a stage object leaving view 1 goes at once; false keeps it for its last act.
  static bool IsRemoveStageObj(NetObject* object);
  // A stage view object whose removal waits for its entity's last act (same object id).
  static bool IsExitsDelayNetObject(const NetObject* object);

  // ---- stage view mirroring ----
  // The object of the stage index plays its last act when the loading screen closes.
  void BattleResultSaveData(const std::string& stageIndex);
  // A trigger entered during loading, reported when the loading screen closes.
  static void AddDelayBaseEntity(BaseEntity* entity);
  // First stage view object whose stage description has the stage's id; null without view 1.
  NetObjectPtr GetNetObject(const BaseStage* stage) const;
  // First stage view object whose "StageIndex" is the text; null for an empty text.
  NetObjectPtr GetNetObject(const std::string& stageIndex) const;
  bool CreateNetViewEnumCallback(int32_t index, NetObject* object);
  const std::vector<NetObjectPtr>& delayNetObjects() const { return delayNetObjectList; }
  const NetObjectPtr& delayLastObject() const { return delayLastNetObject; }
  size_t delayBaseEntityCount() const { return delayBaseEntityList.size(); }

  // The main player of the walk-around stage, placed by the born-position rules.
  void CreateMainPlayer();
  // Runs once per frame in a walk-around stage until the main player is ready and a main
  // camera exists, then makes it the controlled main player; ends at once elsewhere.
  engine::Routine WaitForMainPlayer();

  // OnCreateMediator: a popup opened, so the main player stops (RpgStopMove).
  static void OnCreateMediatorHandler(GameEventTypes eventType, const engine::ValueList& args);
  // OnLogout: the scene switch forgets its scene, then every entity goes.
  static void OnLogoutHandler(GameEventTypes eventType, const engine::ValueList& args);
  static void OnExitScene(GameEventTypes eventType, const engine::ValueList& args);
  // A stage scene was created: the scene switch loads it.
  static void CreateScene(int32_t sceneID);

  // The scene layer plugged into this thread's entity services (EntityServices::SetSceneSwitch).
  static ISceneSwitch* sceneSwitch();

  std::shared_ptr<const Pellon::TDScene> sceneData() const { return m_SceneData; }
  void SetSceneData(std::shared_ptr<const Pellon::TDScene> row) { m_SceneData = std::move(row); }
  BaseEntity* selectedEntity() const { return m_SelectBaseEntity.get(); }

  // Empty without a world.
  static const std::map<int64_t, engine::Ref<BaseEntity>>& entities();

 protected:
  void InitManager() override;
  void OnDestroyed() override;

 private:
  // What the server-object messages ask of the entities.
  class ObjectPort final : public IObjectEntities {
   public:
    int32_t SceneType() const override;
    void CreateScene(int32_t sceneConfigId) override { EntityManager::CreateScene(sceneConfigId); }
    void LoadStage(int32_t stageId) override;
    bool IsRemoveStageObj(NetObject* object) override { return EntityManager::IsRemoveStageObj(object); }
    void RemoveEntity(int64_t id) override { EntityManager::RemoveEntity(id); }
    bool ShowObject(const NetObjectPtr& object, engine::Vector3 position, float orient) override;
  };

  static int32_t NpcIdOf(BaseEntity& e);
  static bool ConfigIdIs(BaseEntity& e, int32_t configId);
  static bool TextPropertyIs(BaseEntity& e, std::string_view property, std::string_view value);
  void RegisterHandlers();
  void OnGameRestartHandler(GameEventTypes, const engine::ValueList&);
  void OnEnterSceneHandler(GameEventTypes, const engine::ValueList&);
  void OnSelectEffect(GameEventTypes, const engine::ValueList& args);
  void OnEntityStageCreateHandler(GameEventTypes, const engine::ValueList&);
  void MainPlayerCreatedHandler(GameEventTypes, const engine::ValueList& args);
  void OnViewEventHandler(GameEventTypes, const engine::ValueList& args);
  void OnCloseLoadingHandler(GameEventTypes, const engine::ValueList&);
  void OnRpgRemoveStageObj(GameEventTypes, const engine::ValueList& args);
  void OnNetViewChangeCallback(NetView* view, NetViewChangeTypes change, int32_t index0, int32_t index1,
                               NetObject* object);
  void OnPropertyChange(NetObject* object, const std::string& name, const NetValue& oldValue, const NetValue& newValue);
  void CheckStageViewID();
  void CreateStageEntity(NetObject* object);
  static void RemoveStageEntity(NetObject* object);
  static void SetModelData(const BaseStage* stage, NetObject* object);
  static void SetRefreshModelData(const BaseStage* stage, NetObject* object);
  static bool InStageRpg();
  // The entity of the held-back object plays its last act (when it exists).
  static void PlayLastAct(const NetObject* object);
  engine::Routine WaitForSwitchMainPlayer() { return WaitForMainPlayer(); }

  engine::Ref<PlayerEntity> m_MainPlayer;
  engine::Ref<BaseEntity> m_SelectBaseEntity;
  std::vector<NetObjectPtr> delayNetObjectList;
  NetObjectPtr delayLastNetObject;
  std::vector<engine::Ref<BaseEntity>> delayBaseEntityList;
  std::shared_ptr<const Pellon::TDScene> m_SceneData;
  ObjectPort objectPort_;
};
