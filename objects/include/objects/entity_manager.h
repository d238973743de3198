#pragma once
// Scene entities (least form: the entity base bound to its server object, with its position
// and facing, the main player, the registry of entities by id, and the entity manager's
// hand-overs to the scene switch).
#include <cstdint>
#include <map>
#include <memory>

#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/routine.h"

class NetObject;
using NetObjectPtr = std::shared_ptr<NetObject>;

// The scene component that stands for one server object.
class BaseEntity : public engine::Component {
  ENGINE_COMPONENT(BaseEntity, "BaseEntity", engine::Component)

 public:
  // The object id, or for stage objects their "StageNpcObj".
  int64_t ID() const { return m_ID; }
  void SetID(int64_t id) { m_ID = id; }
  const NetObjectPtr& netObject() const { return m_NetObject; }

  // Binds the entity to its object and names its scene object "{config id} - {object id}".
  virtual void InitEntity(NetObjectPtr object);
  // Runs the teardown at once: the scene object is destroyed.
  void Remove();

  // World position of the entity.
  engine::Vector3 Position() const;
  void SetPosition(engine::Vector3 position);
  // Faces the direction flattened to y = 0 (a zero direction changes nothing).
  void SetOrient(engine::Vector3 direction, bool immediate);
  // Faces (cos angle, 0, sin angle): radians from the x axis.
  void SetOrient(float angle, bool immediate);
  // Set up and ready to be shown.
  bool Ready() const { return m_Ready; }
  void SetReady(bool ready) { m_Ready = ready; }

 protected:
  virtual void OnRemove();

 private:
  int64_t m_ID = 0;
  NetObjectPtr m_NetObject;
  bool m_Ready = false;
};

class PlayerEntity : public BaseEntity {
  ENGINE_COMPONENT(PlayerEntity, "PlayerEntity", BaseEntity)

 public:
  // Makes this entity the controlled main player (the entity layer attaches the player
  // controller and the follow camera here).
  virtual void SetMainPlayer() { m_IsMainPlayerSet = true; }
  bool IsMainPlayerSet() const { return m_IsMainPlayerSet; }

 private:
  bool m_IsMainPlayerSet = false;
};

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
};

class EntityManager : public ManagerTemplate<EntityManager> {
  ENGINE_COMPONENT(EntityManager, "EntityManager", ManagerTemplate<EntityManager>)

 public:
  // The main player's entity: the one set, else the entity of the main player's object id.
  PlayerEntity* MainPlayer() const;
  void SetMainPlayer(PlayerEntity* entity) { m_MainPlayer = engine::Ref<PlayerEntity>(entity); }

  // A new entity of the class bound to the object's config id, bound to the object; not placed
  // and not registered. Null when no class is bound or it is no entity.
  static BaseEntity* CreateEntityFromNetObject(const NetObjectPtr& object);
  // Registers the entity under its ID. An entity registered under that id already is removed
  // first (a server may show an object twice), so this never fails on network input.
  static void AddEntity(BaseEntity* entity);
  static bool IsExits(int64_t id);
  // Unregisters and removes the entity of the id; nothing when there is none.
  static void RemoveEntity(int64_t id);
  static BaseEntity* GetEntity(int64_t id);
  template <class T>
  static T* GetEntity(int64_t id) {
    return dynamic_cast<T*>(GetEntity(id));
  }
  static size_t EntityCount();
  // Whether a stage object leaving view 1 goes at once; false keeps it for its last act.
  static bool IsRemoveStageObj(NetObject* object);

  // Runs once per frame in a walk-around stage until the main player is ready and a main
  // camera exists, then makes it the controlled main player; ends at once elsewhere.
  engine::Routine WaitForMainPlayer();

  // OnCreateMediator: a popup opened, so the main player stops (RpgStopMove).
  static void OnCreateMediatorHandler(GameEventTypes eventType, const engine::ValueList& args);
  // OnLogout: the scene switch forgets its scene.
  static void OnLogoutHandler(GameEventTypes eventType, const engine::ValueList& args);
  // A stage scene was created: the scene switch loads it.
  static void CreateScene(int32_t sceneID);

  static void SetSceneSwitch(ISceneSwitch* sceneSwitch) { s_sceneSwitch = sceneSwitch; }
  static ISceneSwitch* sceneSwitch() { return s_sceneSwitch; }

 protected:
  void InitManager() override;

 private:
  friend struct EntityManagerReset;
  engine::Ref<PlayerEntity> m_MainPlayer;
  static inline ISceneSwitch* s_sceneSwitch = nullptr;
  static inline std::map<int64_t, engine::Ref<BaseEntity>> entityMap;
};
