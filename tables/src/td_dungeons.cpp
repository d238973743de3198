/*
 * Turns text cells of dungeon tables into number lists and answers a few filtered queries over
 * their rows. TDDungeonTeam parses leniently: Ids and Pairs both run cells through Numbers, which
 * replaces bad pieces with 0 and raises a flag, and ReportMalformed then logs the cell. The table
 * queries scan dataList() on every call.
 */
#include "tables/td_dungeons.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"

namespace Pellon {

namespace {
// The pieces as numbers, 0 for one that is not a number; `bad` tells whether one was not.
std::vector<int32_t> Numbers(std::string_view cell, char sep, bool& bad) {
  return Helper::StringSplit(
      cell,
      [&](std::string_view piece) {
        int32_t v = 0;
        if (!Helper::TryParseInt32(piece, v)) bad = true;
        return v;
      },
      sep);
}
}  // namespace

void TDDungeonTeam::ReportMalformed(const char* column, const std::string& cell) const {
  // One flag serves the whole row, so after the first bad cell later ones, even in other columns,
  // are not logged.
  if (m_reported) return;
  m_reported = true;
  engine::Console::Current().Write(
      engine::Channel::Error,
      engine::Format("TDDungeonTeam {0}: {1} '{2}' is not a list of whole numbers; bad pieces read 0", m_Id, column,
                     cell));
}

std::vector<int32_t> TDDungeonTeam::Ids(const std::string& cell, const char* column) const {
  bool bad = false;
  auto out = Numbers(cell, ',', bad);
  if (bad) ReportMalformed(column, cell);
  return out;
}

// "1,2;3" gives {1,2} and {3,0} and counts as malformed; each inner list holds exactly two
// numbers.
std::vector<std::vector<int32_t>> TDDungeonTeam::Pairs(const std::string& cell, const char* column) const {
  std::vector<std::vector<int32_t>> out;
  bool bad = false;
  for (const std::string& piece : Helper::StringSplit(cell, ';')) {
    auto n = Numbers(piece, ',', bad);
    if (n.size() < 2) bad = true;
    n.resize(2, 0);  // numbers after the second are ignored
    out.push_back(std::move(n));
  }
  if (bad) ReportMalformed(column, cell);
  return out;
}

bool TDDefeatPromoteMethod::IsContainBattleType(int32_t battleType) const {
  const auto& types = battleTypes.Get([&] { return Helper::StringSplit(m_FightType, Helper::String2Int, ','); });
  return std::find(types.begin(), types.end(), battleType) != types.end();
}

std::vector<TDDefeatPromoteMethodTable::RowPtr> TDDefeatPromoteMethodTable::GetSortedDatas(int32_t battleType) {
  auto out = FindAll(dataList(), [&](const TDDefeatPromoteMethod& r) { return r.IsContainBattleType(battleType); });
  // std::sort does not keep the order of rows with equal sortId, so callers can't rely on table
  // order among them.
  std::sort(out.begin(), out.end(), [](const RowPtr& a, const RowPtr& b) { return a->sortId() < b->sortId(); });
  return out;
}

int32_t TDExploreTable::GetBossCount(int32_t stageGroupId) {
  int32_t n = 0;
  for (const auto& r : dataList())
    if (r->stageId() == stageGroupId && r->funcType() == 4) ++n;
  return n;
}

}  // namespace Pellon
