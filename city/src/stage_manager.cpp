#include "city/stage_manager.h"

#include <string>

#include "engine/console.h"

void StageManager::LoadLevel(int32_t stageID) {
  if (stageID <= 0) return;
  m_RequestedStageId = stageID;
  engine::Console::Current().Write(engine::Channel::Plain, "[StageManager] LoadLevel " + std::to_string(stageID));
}
