/*
 * Finds the model name of a stage object: the type picks the table and the id picks the row. An
 * unknown type or a missing row gives an empty string.
 */
#include "tables/stage_model.h"

#include "tables/td_hero.h"
#include "tables/gen/pending_01.h"  // BuildNpc
#include "tables/td_army.h"
#include "tables/row_cells.h"

namespace Pellon {

std::string GetStageObjectModel(int32_t objectType, int32_t objectId) {
  switch (objectType) {
    case 1:
      if (auto r = TDHeroProTable::GetData(objectId)) return r->modelName();
      return {};
    case 2:
      if (auto r = TDArmyProTable::GetData(objectId)) return PELLON_ROW_STRING(*r, modelName, "ModelName");
      return {};
    case 3:
      if (auto r = TDBuildNpcTable::GetData(objectId)) return PELLON_ROW_STRING(*r, modelName, "ModelName");
      return {};
    case 4:
      // Takes two steps: the instance row gives the prototype id, and that hero row holds the
      // name.
      if (auto inst = TDHeroInstTable::GetData(objectId))
        if (auto r = TDHeroProTable::GetData(inst->prototype())) return r->modelName();
      return {};
    case 5:
      // Same army table as type 2, but the enemy's model column.
      if (auto r = TDArmyProTable::GetData(objectId)) return PELLON_ROW_STRING(*r, enemyModelName, "EnemyModelName");
      return {};
    default:
      return {};
  }
}

}  // namespace Pellon
