#pragma once
// Walk-around stages (least form: the identity of the loaded stage).
#include <cstdint>
#include <memory>

#include "core/singleton.h"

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

 protected:
  void InitManager() override { m_DefalutStage = std::make_unique<DefalutStage>(); }

 private:
  std::unique_ptr<DefalutStage> m_DefalutStage = std::make_unique<DefalutStage>();
};
