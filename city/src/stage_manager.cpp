#include "city/stage_manager.h"

#include <string>

#include "engine/console.h"
#include "tables/td_stage_common.h"

std::string StageManager::GetModel(int32_t objectType, int32_t objectId) {
  return Pellon::StageModelLookup::GetModel(objectType, objectId);
}

void StageManager::LoadLevel(int32_t stageID) {
  if (stageID <= 0) return;
  m_RequestedStageId = stageID;
  engine::Console::Current().Write(engine::Channel::Plain, "[StageManager] LoadLevel " + std::to_string(stageID));
}
