/*
 * Answers lookups for objects placed in stages: model names, display names, drop contents and god
 * stones. Most methods fetch one row by id and give an empty string when it is missing. Air walls
 * are also bound to their entity class by config id, and drop groups are unfolded through nested
 * groups into a flat item list.
 */
#include "tables/td_stage_objects.h"

#include <deque>
#include <memory>
#include <set>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_stage_common.h"
#include "tables/td_language_table.h"

namespace Pellon {

namespace {
// The model of the row's look, named by its ObjectType and ObjectId.
template <class Table>
std::string ModelOfRow(int32_t id) {
  auto r = Table::GetData(id);
  return r ? StageModelLookup::GetModel(r->objectType(), r->objectId()) : std::string();
}
}  // namespace

void TDAirWallNpcBindTraits::Bind(const TDAirWallNpcCols& row) {
  int32_t configId = 0;
  if (!Helper::TryParseInt32(row.objectId(), configId)) {
    // One bad wall must not stop the walls after it from loading.
    engine::Console::Current().Write(
        engine::Channel::Warning,
        engine::Format("TDAirWallNpc: ObjectId '{0}' of row {1} is not a number; not bound", row.objectId(), row.id()));
    return;
  }
  EntityBinder::Bind(configId, EntityClass::AirWallEntity);
}

// ObjectId is returned as it stands, without the StageModelLookup step that ModelOfRow takes.
std::string TDAirWallNpcTable::GetModel(int32_t id) {
  auto r = GetData(id);
  return r ? std::string(r->objectId()) : std::string();
}

std::string TDDropTable::GetModel(int32_t id) {
  auto r = GetData(id);
  return r ? std::to_string(r->objectId()) : std::string();
}

std::vector<TDDropTable::RowPtr> TDDropTable::GetGroupList(int32_t groupId) {
  std::vector<RowPtr> out;
  for (const auto& r : dataList())
    if (r->groupId() == groupId) out.push_back(r);
  return out;
}

// Expands breadth first, so a group's own items come before those of its nested groups. If group 1
// holds item 10, group 2 and item 11, and group 2 holds item 20, the result is 10, 11, 20. Weights
// and numbers are passed on as they stand, not multiplied along the nesting.
std::vector<TDDropTable::DropItem> TDDropTable::GetDropItem(int32_t groupId) {
  // Each work item carries the chain of groups it was expanded through, so a group that
  // names itself (directly or further down) is cut there instead of looping forever.
  struct Work {
    RowPtr row;
    std::shared_ptr<const std::set<int32_t>> chain;
  };
  std::vector<DropItem> out;
  std::deque<Work> work;
  auto root = std::make_shared<const std::set<int32_t>>(std::set<int32_t>{groupId});
  for (auto& r : GetGroupList(groupId)) work.push_back({r, root});
  while (!work.empty()) {
    Work w = std::move(work.front());
    work.pop_front();
    // For rewardType 0 the dropId is an item; for any other value it is the id of a further group.
    if (w.row->rewardType() != 0) {
      int32_t nested = w.row->dropId();
      // Only groups on this row's own path count, so a group reached through two separate branches
      // is expanded twice, not cut.
      if (w.chain->count(nested)) {
        engine::Console::Current().Write(
            engine::Channel::Error,
            engine::Format("TDDrop: drop group {0} names group {1} in a cycle (row {2}); cut there", groupId, nested,
                           w.row->id()));
        continue;
      }
      // Copied because sibling rows share the parent's set; adding to that one would make a
      // sibling naming the same group look like a cycle.
      auto chain = std::make_shared<std::set<int32_t>>(*w.chain);
      chain->insert(nested);
      for (auto& r : GetGroupList(nested)) work.push_back({r, chain});
    } else {
      out.push_back(DropItem{w.row->dropId(), w.row->number(), w.row->weight()});
    }
  }
  return out;
}

std::string TDGodStoneTable::GetModel(int32_t id) { return ModelOfRow<TDGodStoneTable>(id); }

std::vector<TDGodStoneTable::RowPtr> TDGodStoneTable::EveryPropertyData() {
  std::vector<RowPtr> out;
  std::set<int32_t> seen;
  // insert reports true only for an id not seen before, so the first row of each heroValueId is
  // kept, in table order.
  for (const auto& r : dataList())
    if (seen.insert(r->heroValueId()).second) out.push_back(r);
  return out;
}

TDGodStoneTable::RowPtr TDGodStoneTable::GetGodStoneByItemId(int32_t itemId) {
  for (const auto& r : dataList())
    if (r->itemId() == itemId) return r;
  return nullptr;
}

std::string TDGodSpringTable::GetModel(int32_t id) { return ModelOfRow<TDGodSpringTable>(id); }

std::string TDFortressTable::GetModel(int32_t id) { return ModelOfRow<TDFortressTable>(id); }

std::string TDFortressTable::GetNpcName(int32_t id) {
  auto r = GetData(id);
  return r ? TDLanguageTable::Get(r->topName()) : std::string();
}

}  // namespace Pellon
