// The model lookup reads the hero, army and build-NPC tables; it is the one place that names
// their headers, so a table moving to another header touches only this file.
#include "tables/td_army.h"
#include "tables/td_hero.h"
#include "tables/td_stage_common.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"

namespace Pellon {

std::string StageModelLookup::GetModel(int32_t objectType, int32_t objectId) {
  switch (objectType) {
    case 1:
      if (auto row = TDHeroProTable::GetData(objectId)) return ColumnText(*row, "ModelName");
      return {};
    case 2:
      if (auto row = TDArmyProTable::GetData(objectId)) return ColumnText(*row, "ModelName");
      return {};
    case 3:
      if (auto row = TDBuildNpcTable::GetData(objectId)) return std::string(row->modelName());
      return {};
    case 4: {
      auto inst = TDHeroInstTable::GetData(objectId);
      if (!inst) return {};
      if (auto row = TDHeroProTable::GetData(inst->prototype())) return ColumnText(*row, "ModelName");
      return {};
    }
    case 5:
      if (auto row = TDArmyProTable::GetData(objectId)) return ColumnText(*row, "EnemyModelName");
      return {};
    default:
      return {};
  }
}

}  // namespace Pellon
