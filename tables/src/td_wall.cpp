/*
 * Turns the text columns of wall rows into typed positions, and looks up rows of the wall army,
 * blood colour and unlock tables. The position getters all go through one strict piece parser,
 * which is given the column name along with the text. The per-wall getters parse their five
 * columns together on first use and keep the result in the row. Army and unlock lookups search the
 * row list on each call, and they treat a miss differently: an army index out of range throws,
 * while a missing unlock row is logged.
 */
#include "tables/td_wall.h"

#include <stdexcept>
#include <string>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_stage_common.h"

namespace Pellon {

namespace {

// Cells of "a,b[,c];..." with one trailing ";" dropped; every piece must hold `need` numbers.
template <class Make>
auto ParsePieces(std::string_view source, std::string_view column, size_t need, Make make) {
  // Only one separator goes: "1,2;3,4;" becomes "1,2;3,4", while "1,2;;" still ends in ";".
  if (!source.empty() && source.back() == ';') source.remove_suffix(1);
  std::vector<decltype(make(std::vector<double>{}))> out;
  Helper::ForEachPiece(source, ';', [&](std::string_view piece) {
    std::vector<std::string> parts = Helper::StringSplit(piece, ',');
    std::vector<double> nums;
    // Reads exactly `need` numbers and ignores what follows them: with need 2, "1,2,9" gives 1 and
    // 2.
    for (size_t i = 0; i < need; ++i) nums.push_back(Strict::Double(Strict::Piece(parts, i, column), column));
    out.push_back(make(nums));
  });
  return out;
}

// Indexes count from 0 though the columns count from 1, so index 0 reads Wall1HitPos and index 4
// reads Wall5HitPos.
void CheckIndex(int32_t index) {
  if (index < 0 || index > 4) throw std::out_of_range("wall index " + std::to_string(index) + " is not 0 to 4");
}

}  // namespace

TDWall::PairList TDWall::GetPosInfo(std::string_view source, std::string_view column) {
  return ParsePieces(source, column, 2, [](const std::vector<double>& n) { return PosPair{n[0], n[1]}; });
}

TDWall::PointList TDWall::GetStationPosInfo(std::string_view source, std::string_view column) {
  return ParsePieces(source, column, 3, [](const std::vector<double>& n) {
    return Quarrin::Vector3(Quarrin::Fix::FromDouble(n[0]), Quarrin::Fix::FromDouble(n[1]),
                            Quarrin::Fix::FromDouble(n[2]));
  });
}

// Parsed again on each call and returned by value, unlike the two cached getters below.
TDWall::PairList TDWall::GetWallBlock() const { return GetPosInfo(m_WallBlock, "WallBlock"); }

const TDWall::PairList& TDWall::GetWallHitPos(int32_t index) const {
  CheckIndex(index);
  if (!m_hitPos) {
    // Builds all five lists in a local first, so a parse that throws leaves m_hitPos unset and the
    // next call tries again. Bad text in one column therefore fails the call for any index.
    std::array<PairList, 5> all{GetPosInfo(m_Wall1HitPos, "Wall1HitPos"), GetPosInfo(m_Wall2HitPos, "Wall2HitPos"),
                                GetPosInfo(m_Wall3HitPos, "Wall3HitPos"), GetPosInfo(m_Wall4HitPos, "Wall4HitPos"),
                                GetPosInfo(m_Wall5HitPos, "Wall5HitPos")};
    m_hitPos = std::move(all);
  }
  return (*m_hitPos)[static_cast<size_t>(index)];
}

const TDWall::PointList& TDWall::GetStationPos(int32_t index) const {
  CheckIndex(index);
  if (!m_stationPos) {
    std::array<PointList, 5> all{
        GetStationPosInfo(m_StationPos1, "StationPos1"), GetStationPosInfo(m_StationPos2, "StationPos2"),
        GetStationPosInfo(m_StationPos3, "StationPos3"), GetStationPosInfo(m_StationPos4, "StationPos4"),
        GetStationPosInfo(m_StationPos5, "StationPos5")};
    m_stationPos = std::move(all);
  }
  return (*m_stationPos)[static_cast<size_t>(index)];
}

std::vector<TDWallArmyTable::RowPtr> TDWallArmyTable::GetArmyListByLevel(int32_t wallLevel) {
  return FindAll(dataList(), [&](const TDWallArmy& r) { return r.level() == wallLevel; });
}

TDWallArmyTable::RowPtr TDWallArmyTable::GetSpecialArmy(int32_t index, int32_t level) {
  auto rows = GetArmyListByLevel(level);
  // The index counts from 1 within the level: with 3 rows, index 3 answers rows[2], while 0 and 4
  // throw. A level without rows throws for every index.
  if (index < 1 || static_cast<size_t>(index) > rows.size())
    throw std::out_of_range(engine::Format("wall army {0} of level {1}: the level has {2} rows", index, level,
                                           static_cast<int32_t>(rows.size())));
  return rows[static_cast<size_t>(index) - 1];
}

std::vector<engine::Color> TDWallArmyBloodTable::GetColorList() {
  std::vector<engine::Color> out;
  out.reserve(dataList().size());
  for (const auto& r : dataList()) out.push_back(Helper::String2Color(r->rGB(), ","));
  return out;
}

TDWallUnlockTable::RowPtr TDWallUnlockTable::GetTDWallUnlock(int32_t group, int32_t subGroup) {
  auto row = FindFirst(dataList(), [&](const TDWallUnlock& r) { return r.group() == group && r.subGroup() == subGroup; });
  // The empty row is still returned after the log line, so the caller has to test it.
  if (!row)
    engine::Console::Current().Write(engine::Channel::Error,
                                     engine::Format("TDWallUnlock: no row of group {0} sub-group {1}", group, subGroup));
  return row;
}

}  // namespace Pellon
