#pragma once
// Stage objects: air walls, drops with their nested groups, god stones, god springs and
// fortresses. The air-wall and drop tables bind their object ids to entity classes at load.
#include <cstdint>
#include <string>
#include <vector>

#include "tables/gen/stage-object-tables.h"

namespace Pellon {

// Air walls name their object id as text; a text that is no number binds nothing.
struct TDAirWallNpcBindTraits : TDAirWallNpcTraits {
  static void Bind(const TDAirWallNpcCols& row);
};

class TDAirWallNpcTable : public GeneratedTable<TDAirWallNpcTable, TDAirWallNpc, TDAirWallNpcBindTraits> {
 public:
  // The row's ObjectId text; "" when there is no row.
  static std::string GetModel(int32_t id);
};

class TDDropTable : public GeneratedTable<TDDropTable, TDDrop, TDDropTraits> {
 public:
  class DropItem {
   public:
    int32_t itemID = 0;
    int32_t count = 0;
    int32_t weight = 0;
  };

  // The row's ObjectId as decimal text; "" when there is no row.
  static std::string GetModel(int32_t id);
  // The item entries of a group with its nested groups flattened, breadth first.
  static std::vector<DropItem> GetDropItem(int32_t groupId);
  // Rows of the group in file order.
  static std::vector<RowPtr> GetGroupList(int32_t groupId);
};

class TDGodStoneTable : public GeneratedTable<TDGodStoneTable, TDGodStone, TDGodStoneTraits> {
 public:
  static std::string GetModel(int32_t id);
  // The first row of each HeroValueId, in file order.
  static std::vector<RowPtr> EveryPropertyData();
  static RowPtr GetGodStoneByItemId(int32_t itemId);
};

class TDGodSpringTable : public GeneratedTable<TDGodSpringTable, TDGodSpring, TDGodSpringTraits> {
 public:
  static std::string GetModel(int32_t id);
};

class TDFortressTable : public GeneratedTable<TDFortressTable, TDFortress, TDFortressTraits> {
 public:
  static std::string GetModel(int32_t id);
  // The language text of the row's TopName.
  static std::string GetNpcName(int32_t id);
};

}  // namespace Pellon
