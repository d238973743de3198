/*
 * Keeps the current RPG run-time type up to date from game events and loads the player's stage on
 * request. InitManager subscribes the handlers, OnRpgRuntime checks the event's argument before
 * storing it in m_Type, and OnDestroyed removes the subscriptions. EnterRpgHandler works apart
 * from the events and hands the stage to StageManager.
 */
#include "city/rpg_ai_manager.h"

#include <string>

#include "city/stage_manager.h"
#include "engine/console.h"
#include "tables/td_lord.h"

using E = GameEventTypes;

void RpgAIManager::InitManager() {
  GameEventManager::RegisterEvent(E::GameRestart, GameEventCallback::Bind(this, &RpgAIManager::OnGameRestart));
  GameEventManager::RegisterEvent(E::RpgRuntime, GameEventCallback::Bind(this, &RpgAIManager::OnRpgRuntime));
}

// The event lists may outlive the manager: a handler of a destroyed manager must not stay.
void RpgAIManager::OnDestroyed() {
  ManagerTemplate<RpgAIManager>::OnDestroyed();
  GameEventManager::UnregisterEvent(E::GameRestart, GameEventCallback::Bind(this, &RpgAIManager::OnGameRestart));
  GameEventManager::UnregisterEvent(E::RpgRuntime, GameEventCallback::Bind(this, &RpgAIManager::OnRpgRuntime));
}

// A restart clears the game-level handlers; the restart handler itself stays.
void RpgAIManager::OnGameRestart(GameEventTypes, const engine::ValueList&) {
  // Removed before being added again, so that a restart does not leave the handler registered
  // twice.
  GameEventManager::UnregisterEvent(E::RpgRuntime, GameEventCallback::Bind(this, &RpgAIManager::OnRpgRuntime));
  GameEventManager::RegisterEvent(E::RpgRuntime, GameEventCallback::Bind(this, &RpgAIManager::OnRpgRuntime));
}

void RpgAIManager::OnRpgRuntime(GameEventTypes, const engine::ValueList& args) {
  if (args.size() != 1) return;
  int64_t type = 0;
  if (const int32_t* i = args[0].TryGet<int32_t>()) type = *i;
  else if (const int64_t* l = args[0].TryGet<int64_t>()) type = *l;
  else {
    engine::Console::Current().Write(engine::Channel::Error,
                                     "[RpgAIManager] RpgRuntime: expected a run-time type, got " + args[0].ToString());
    return;
  }
  // Checked at 64 bits before narrowing: 2147483648 would not fit, so it is logged and m_Type
  // keeps its value.
  if (type < INT32_MIN || type > INT32_MAX) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     "[RpgAIManager] RpgRuntime: run-time type out of range: " + std::to_string(type));
    return;
  }
  m_Type = static_cast<RPG_RUNTIME_TYPE>(static_cast<int32_t>(type));
}

void RpgAIManager::EnterRpgHandler() {
  // A missing StageId reads as 0, which counts as no stage to enter.
  const int32_t stage = Pellon::MainPlayerProps::GetInt("StageId", 0).value_or(0);
  if (stage == 0) return;
  if (StageManager* stages = StageManager::Instance()) stages->LoadLevel(stage);
}
