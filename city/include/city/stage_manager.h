#pragma once
// Walk-around stages (least form: the identity of the loaded stage).
#include <cstdint>
#include <memory>
#include <string>

#include "core/singleton.h"
#include "tables/td_stage_common.h"

// The identity of a walk-around stage.
class DefalutStage {
 public:
  int32_t stageId = 0;
  int32_t sceneId = 0;
};

class StageManager : public ManagerTemplate<StageManager> {
  ENGINE_COMPONENT(StageManager, "StageManager", ManagerTemplate<StageManager>)

 public:
  // The loaded stage; stage id 0 and scene id 0 before the first load.
  const DefalutStage& defalutStage() const { return *m_DefalutStage; }
  // Where a stage load writes the identity it read.
  DefalutStage& mutableDefalutStage() { return *m_DefalutStage; }

  // Starts loading the walk-around stage of that id; ids of 0 or less are ignored. (Least form:
  // the stage asked for is remembered; stage descriptions are not read yet.)
  void LoadLevel(int32_t stageID);
  int32_t requestedStageId() const { return m_RequestedStageId; }

  // The model name of a stage object's look by object type (1 hero prototype, 2 army
  // prototype, 3 building NPC, 4 hero instance's prototype, 5 army enemy model); "" otherwise.
  // Reads only the config tables.
  static std::string GetModel(int32_t objectType, int32_t objectId);

 protected:
  void InitManager() override { m_DefalutStage = std::make_unique<DefalutStage>(); }

 private:
  std::unique_ptr<DefalutStage> m_DefalutStage = std::make_unique<DefalutStage>();
  int32_t m_RequestedStageId = 0;
};
