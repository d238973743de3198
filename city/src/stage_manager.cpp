#include "city/stage_manager.h"

#include <string>

#include "engine/console.h"
#include "tables/stage_model.h"

std::string StageManager::GetModel(int32_t objectType, int32_t objectId) {
  return Pellon::GetStageObjectModel(objectType, objectId);
}

void StageManager::LoadLevel(int32_t stageID) {
  if (stageID <= 0) return;
  m_RequestedStageId = stageID;
  engine::Console::Current().Write(engine::Channel::Plain, "[StageManager] LoadLevel " + std::to_string(stageID));
}
