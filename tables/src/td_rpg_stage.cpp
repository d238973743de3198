/*
 * Selects stage content from several tables, mostly by scanning rows for a stage, group or
 * function id. Some lookups cross tables: the group list goes through the chapter map to turn a
 * stage into its group, and the monster helpers use the model and language lookups. The arrow
 * guide builds its result in a shared list that its duplicate check reads at the same time.
 */
#include "tables/td_rpg_stage.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "tables/td_language_table.h"
#include "tables/td_lord.h"
#include "tables/td_scene.h"
#include "tables/td_stage_common.h"

namespace Pellon {

const std::vector<TDRpgArrowGuideTable::RowPtr>& TDRpgArrowGuideTable::GetRpgLevelDataList() {
  // The list is table state handed out by reference, so each call overwrites what an earlier
  // caller still refers to.
  Ext().s_list.clear();
  const std::optional<int32_t> stage = MainPlayerProps::GetInt("StageId", 0);
  if (!stage) return Ext().s_list;
  // IsExits looks at the list built so far, so the first row of each group wins: groups 5, 5, 7
  // give two entries.
  for (const auto& r : dataList())
    if (r->stageId() == *stage && !IsExits(*r)) Ext().s_list.push_back(r);
  return Ext().s_list;
}

bool TDRpgArrowGuideTable::IsExits(const TDRpgArrowGuide& row) {
  return std::any_of(Ext().s_list.begin(), Ext().s_list.end(), [&](const RowPtr& r) { return r->groupId() == row.groupId(); });
}

std::vector<TDRpgArrowGuideTable::RowPtr> TDRpgArrowGuideTable::GetGroup(const TDRpgArrowGuide& row) {
  return FindAll(dataList(), [&](const TDRpgArrowGuide& r) {
    return r.stageId() == row.stageId() && r.groupId() == row.groupId();
  });
}

// Compares instead of subtracting, which could overflow for ids far apart.
int32_t TDRpgGroupTable::SortHandler(const TDRpgGroup& a, const TDRpgGroup& b) {
  return a.groupId() < b.groupId() ? -1 : a.groupId() > b.groupId() ? 1 : 0;
}

std::vector<TDRpgGroupTable::RowPtr> TDRpgGroupTable::GetRpgGroupList(int32_t stageId) {
  std::vector<RowPtr> out;
  auto chapter = TDChapterMapTable::GetChapterMapData(stageId);
  if (!chapter) return out;
  // Rows are tied to the chapter's group, not the stage, so stages of one chapter group get the
  // same list.
  out = FindAll(dataList(), [&](const TDRpgGroup& r) { return r.stageGroup() == chapter->groupId(); });
  // Stable, so groups of one GroupId keep their file order.
  std::stable_sort(out.begin(), out.end(), [](const RowPtr& a, const RowPtr& b) { return SortHandler(*a, *b) < 0; });
  return out;
}

std::string TDRpgMonsterTable::GetModel(int32_t id) {
  auto row = GetData(id);
  return row ? StageModelLookup::GetModel(row->objectType(), row->objectId()) : std::string();
}

std::string TDRpgMonsterTable::GetNpcName(int32_t id) {
  auto row = GetData(id);
  return row ? TDLanguageTable::Get(row->topName()) : std::string();
}

bool TDRpgNpcTable::Has(int32_t key) {
  return std::any_of(dataList().begin(), dataList().end(), [&](const RowPtr& r) { return r->id() == key; });
}

std::unique_ptr<RpgStageIndexData> TDRpgNpcTable::GetStageIndexData(int32_t id) {
  if (!Has(id)) return nullptr;
  auto row = GetData(id);
  if (!row || row->key().empty()) return nullptr;
  std::vector<int32_t> pieces = Helper::String2IntArray(row->key(), "_");
  // A key must have exactly four pieces. "3_2_15_1" gives stageId 3, funcType 2 and funcId 15; the
  // fourth piece is not stored, and id comes from the row.
  if (pieces.size() != 4) return nullptr;
  auto out = std::make_unique<RpgStageIndexData>();
  out->tdData = row;
  out->stageId = pieces[0];
  out->funcType = pieces[1];
  out->funcId = pieces[2];
  out->id = row->id();
  return out;
}

bool TDRpgPlayIndexTable::IsShow(int32_t functionId) {
  return FindFirst(dataList(), [&](const TDRpgPlayIndex& r) { return r.functionId() == functionId; }) != nullptr;
}

std::vector<TDRpgSceneEffectTable::RowPtr> TDRpgSceneEffectTable::GetSceneEffect(int32_t stageId) {
  return FindAll(dataList(), [&](const TDRpgSceneEffect& r) { return r.stageId() == stageId; });
}

}  // namespace Pellon
