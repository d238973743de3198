#pragma once
// Walk-around stage tables: arrow guides, node groups, monsters, the NPC index, the play index
// and scene effects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/gen/walk-around-stage-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDRpgArrowGuideTable : public GeneratedTable<TDRpgArrowGuideTable, TDRpgArrowGuide, TDRpgArrowGuideTraits> {
 public:
  // The kept list, refilled with the first guide of each group of the main player's stage
  // ("StageId", default 0); empty without a main player.
  static const std::vector<RowPtr>& GetRpgLevelDataList();
  // Whether the kept list holds a guide of the row's group.
  static bool IsExits(const TDRpgArrowGuide& row);
  // The guides of the row's stage and group, in file order.
  static std::vector<RowPtr> GetGroup(const TDRpgArrowGuide& row);
  static void ClearExtend() { Ext().s_list.clear(); }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::vector<RowPtr> s_list;
  };

 private:
};

class TDRpgGroupTable : public GeneratedTable<TDRpgGroupTable, TDRpgGroup, TDRpgGroupTraits> {
 public:
  // The node groups of the stage's chapter group, by GroupId ascending (equal ids in file order).
  static std::vector<RowPtr> GetRpgGroupList(int32_t stageId);
  static int32_t SortHandler(const TDRpgGroup& a, const TDRpgGroup& b);
};

class TDRpgMonsterTable : public GeneratedTable<TDRpgMonsterTable, TDRpgMonster, TDRpgMonsterTraits> {
 public:
  static std::string GetModel(int32_t id);
  static std::string GetNpcName(int32_t id);
};

class TDRpgNpc;
// A stage NPC's index entry, from its row's Key "stage_funcType_funcId_x".
class RpgStageIndexData {
 public:
  std::shared_ptr<const TDRpgNpc> tdData;
  std::shared_ptr<const TDRpgGroup> tdRpgGroup;
  int32_t stageId = 0;
  int32_t funcType = 0;
  int32_t funcId = 0;
  int32_t id = 0;
  bool isRefresh = false;
};

class TDRpgNpcTable : public GeneratedTable<TDRpgNpcTable, TDRpgNpc, TDRpgNpcTraits> {
 public:
  static bool Has(int32_t key);
  // Null (no log line) for a missing id, an empty Key or one of other than four pieces.
  static std::unique_ptr<RpgStageIndexData> GetStageIndexData(int32_t id);
};

class TDRpgPlayIndexTable : public GeneratedTable<TDRpgPlayIndexTable, TDRpgPlayIndex, TDRpgPlayIndexTraits> {
 public:
  static bool IsShow(int32_t functionId);
};

class TDRpgSceneEffectTable
    : public GeneratedTable<TDRpgSceneEffectTable, TDRpgSceneEffect, TDRpgSceneEffectTraits> {
 public:
  static std::vector<RowPtr> GetSceneEffect(int32_t stageId);
};

}  // namespace Pellon
