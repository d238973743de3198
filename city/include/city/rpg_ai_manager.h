#pragma once
// The walk-around stage's run-time type (normal play or a plot) and the reload of the main
// player's stage on the scripts' request.
#include <cstdint>

#include "core/game_event_manager.h"
#include "core/singleton.h"

class RpgAIManager : public ManagerTemplate<RpgAIManager> {
  ENGINE_COMPONENT(RpgAIManager, "RpgAIManager", ManagerTemplate<RpgAIManager>)

 public:
  enum class RPG_RUNTIME_TYPE : int32_t { Normal = 0, Plot = 1 };

  RPG_RUNTIME_TYPE rpgRuntimeType() const { return m_Type; }
  // Loads the main player's stage ("StageId"); nothing without a main player or with stage 0.
  void EnterRpgHandler();

 protected:
  void InitManager() override;
  void OnDestroyed() override;

 private:
  void OnGameRestart(GameEventTypes, const engine::ValueList& args);
  void OnRpgRuntime(GameEventTypes, const engine::ValueList& args);

  RPG_RUNTIME_TYPE m_Type = RPG_RUNTIME_TYPE::Normal;
};
