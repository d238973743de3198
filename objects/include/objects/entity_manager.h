#pragma once
// Scene entities (least form: the entity base with its position, the main player, and the
// entity manager's hand-overs to the scene switch).
#include <cstdint>

#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/routine.h"

// The scene component that stands for one server object.
class BaseEntity : public engine::Component {
  ENGINE_COMPONENT(BaseEntity, "BaseEntity", engine::Component)

 public:
  // World position of the entity.
  engine::Vector3 Position() const;
  // Set up and ready to be shown.
  bool Ready() const { return m_Ready; }
  void SetReady(bool ready) { m_Ready = ready; }

 private:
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

// Port to the scene switch, which lives above this layer and plugs in here.
class ISceneSwitch {
 public:
  virtual ~ISceneSwitch() = default;
  // Starts the switch to the scene.
  virtual void StartLevel(int32_t sceneID) = 0;
  virtual void OnLogout() = 0;
  // The current scene is a walk-around stage.
  virtual bool IsStageRpg() const = 0;
};

class EntityManager : public ManagerTemplate<EntityManager> {
  ENGINE_COMPONENT(EntityManager, "EntityManager", ManagerTemplate<EntityManager>)

 public:
  // The main player's entity, or null.
  PlayerEntity* MainPlayer() const { return m_MainPlayer.get(); }
  void SetMainPlayer(PlayerEntity* entity) { m_MainPlayer = engine::Ref<PlayerEntity>(entity); }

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
  engine::Ref<PlayerEntity> m_MainPlayer;
  static inline ISceneSwitch* s_sceneSwitch = nullptr;
};
