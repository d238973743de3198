#pragma once
// The records of a walk-around stage description: one BaseStage per stage object, as the stage
// loader fills them and the entities read them. Plain values; main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"

// One act group of a stage object (kind 1 self act, 2 pre act, 3 last act).
struct StageActFuncData {
  struct ActData {
    int32_t funcType = 0;  // RpgActType: 1 animator, 2 bubble, 3 dialogue
    std::string param;
    int32_t timeType = 0;  // RpgActTimeType: 0 none, 1 forever
  };

  int32_t funcActType = 0;  // RpgFuncActType
  std::vector<ActData> actDataList;
  float time = 0;
  float detectRage = 0;

  bool IsExitsActType(int32_t funcType) const;
  // Replaces the act of that kind in place, or appends a new one.
  void AddActDataHandler(int32_t funcType, std::string param, int32_t timeType);
};

// The act groups of one object, at most one per kind, in the order self, pre, last.
struct StageActFuncDataGroup {
  std::vector<StageActFuncData> actFuncDataList;
  const StageActFuncData* GetStageActFuncData(int32_t kind) const;
  bool IsExits(int32_t kind) const { return GetStageActFuncData(kind) != nullptr; }
};

// Set by a four-part look-up: the object was spawned at a spawn point with its own type and row.
struct StageIndexData {
  int32_t stageID = 0;
  int32_t funcType = 0;
  int32_t id = 0;
  int32_t funcID = 0;
  int32_t isRefresh = 0;  // 1 once set
};

struct ItemStage {
  int32_t dropId = 0;
};

// One entry of an object's "action" array.
struct ActionData {
  int32_t index = 0;  // 1-based
  int32_t maxCount = 0;
  int32_t type = 0;       // RpgActionFuncType: 1 dialogue, 2 animation; 0 without either key
  int32_t condition = 0;  // RpgActionCondition
  int32_t id = 0;
  bool isOver() const { return index == maxCount; }
  // "id,condition": exactly two pieces fill both (a piece that is not a number is 0), else both 0.
  void DataFormat(std::string_view text);
};

// One entry of an object's "triggerLink" array: "type,id,func".
struct TriggerLinkData {
  int32_t index = 0;
  int32_t maxCount = 0;
  int32_t type = 0;  // TriggerLinkType: 1 NPC, 2 main city
  int32_t func = 0;
  int32_t id = 0;
  bool isOver() const { return index == maxCount; }
  void AnalyticalData(std::string_view text, int32_t index, int32_t maxCount);
};

// One stage object's description.
struct BaseStage {
  int32_t funcType = 0;
  std::string modelName;
  std::string npcName;
  int32_t npcNameType = 0;
  std::string dialogueId;
  std::string die;
  int32_t id = 0;
  int32_t funcId = 0;
  engine::Vector3 pos;
  int32_t select = 0;
  int32_t orientation = 0;  // yaw in degrees
  std::string rotation;
  std::string scale;
  std::string animator;
  std::string group;
  std::string area;
  bool isNotEqualRatioScale = false;
  std::vector<ActionData> actionDataList;
  ItemStage itemStage;
  // Rewritten by every four-part look-up of the spawn point it belongs to: objects spawned at one
  // point share it, so the entities copy it when they create the object.
  StageIndexData stageIndexData;
  std::vector<TriggerLinkData> triggerLinkDataList;
  StageActFuncDataGroup actFuncDataGroup;

  const StageActFuncData* GetStageActFuncData(int32_t kind) const { return actFuncDataGroup.GetStageActFuncData(kind); }
  bool IsExits(int32_t kind) const { return actFuncDataGroup.IsExits(kind); }
};
using BaseStagePtr = std::shared_ptr<const BaseStage>;
