#pragma once
// Ids of the game events on the bus. 1 to 38 are connection and server-message events raised
// by the network layer, 40 to 42 restart and scene events, 43 to 90 game-level events.
// Three names are kept as the scripts know them: Inavlid, EngineSetViewPropery, PlotComplate.
#include <cstddef>
#include <cstdint>

#include "core/server_object_messages.h"

enum class GameEventTypes : int32_t {
  Inavlid = 0,
  ConnectedToServer = 1,
  DisconnectedFromServer = 2,
  ConnectServerFailed = 3,
  EngineLoginSuccess = 4,
  // The server-object messages' events (5 to 22, 27 to 29 and 36), numbered in their list.
#define GC_EVENT_ID(Handler, Message, Event, Id, Opcode, CompressedOpcode) Event = Id,
  GC_SERVER_OBJECT_MESSAGES(GC_EVENT_ID)
#undef GC_EVENT_ID
  EngineServerCustom = 23,
  EngineRelocate = 24,
  EngineMove = 25,
  EngineMultiMove = 26,
  EngineServerErrorCode = 30,
  EngineIdle = 31,
  EngineLoginQueue = 32,
  EngineSetLoginString = 33,
  EngineRandomName = 34,
  EngineSyncPlayerDataEnd = 35,
  EngineCreateRoleACK = 37,
  EngineChooseRoleACK = 38,
  GameRestart = 40,
  EnterScene = 41,
  ExitScene = 42,
  AddNetScene = 43,
  RemoveNetScene = 44,
  AddSceneObject = 45,
  RemoveSceneObject = 46,
  CreateView = 47,
  RemoveView = 48,
  EntityCreated = 49,
  EntityDestroyed = 50,
  NetworkError = 51,
  NetworkReconnect = 52,
  TableComplete = 53,
  ClearEffectAll = 54,
  EntityStageCreate = 55,
  OnClickEntity = 56,
  OnClickFloor = 57,
  OnClickGameObj = 58,
  RpgPathfinding = 59,
  RpgStopMove = 60,
  RpgStopped = 61,
  TriggerPlotDialogue = 62,
  Teleporting = 63,
  RpgRuntime = 64,
  RpgSelectEffect = 65,
  RpgRemoveStageObj = 66,
  PlayMusic = 67,
  PlayEntityEffect = 68,
  OnEntityStateChange = 69,
  OnCloseLoading = 70,
  OnCreateMediator = 71,
  OnTableComplete = 72,
  PlotComplate = 73,
  RoleEquipSlotChange = 74,
  RoleEquipReloadAll = 75,
  MainPlayerCreated = 76,
  SyncPlayerDataEnd = 77,
  SyncPlayerDataEndAfter = 78,
  SyncVisualDataEnd = 79,
  OnLogout = 80,
  AddGuideUI = 81,
  StartGuide = 82,
  OnUIPageLoad = 83,
  OnUIPageClose = 84,
  OnGuideGoalLose = 85,
  OnButtonUnlock = 86,
  OnLockButton = 87,
  OnChapterMissionCompleted = 88,
  OnMainHudButtonRegister = 89,
  OnTimeHitZeroOClock = 90,
};

// The list's ids rise from line to line, so none is given twice.
static_assert([] {
  constexpr int32_t ids[] = {
#define GC_EVENT_ID(Handler, Message, Event, Id, Opcode, CompressedOpcode) Id,
      GC_SERVER_OBJECT_MESSAGES(GC_EVENT_ID)
#undef GC_EVENT_ID
  };
  for (size_t i = 1; i < sizeof(ids) / sizeof(ids[0]); ++i)
    if (ids[i] <= ids[i - 1]) return false;
  return true;
}());
