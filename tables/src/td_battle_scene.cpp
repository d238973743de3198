/*
 * Parses battle field, battle scene, turret and summon cells into positions, audio ids and
 * weighted drops, and looks turret rows up by a scan. The scene's root positions and the bullet
 * army's skill list are kept on the row after first use, while audio ids and drop lists are parsed
 * on each call. Pieces that are required but missing are reported through Strict::Piece together
 * with the column name.
 */
#include "tables/td_battle_scene.h"

#include <stdexcept>

#include "core/helper_parse.h"
#include "engine/world.h"
#include "tables/td_stage_common.h"

namespace Pellon {

namespace {
// 1-based to 0-based; the lowest integer wraps (as a 32-bit subtraction would) instead of
// overflowing.
int32_t ZeroBased(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u); }
}  // namespace

void TDBattleField::Reset() {
  std::vector<std::string> pieces = Helper::StringSplit(m_Coordinate, ',');
  // The cell counts from 1 and the fields from 0: "12,5" gives x 11 and y 4.
  x = ZeroBased(Strict::Int32(Strict::Piece(pieces, 0, "Coordinate"), "Coordinate"));
  y = ZeroBased(Strict::Int32(Strict::Piece(pieces, 1, "Coordinate"), "Coordinate"));
}

Quarrin::Vector2 TDBattleScene::GetVehiclesRootPos(int32_t index) const {
  // The list is built aside and stored only after both groups parsed, so a cell that throws leaves
  // nothing kept and the next call tries again.
  if (!m_vehiclesRootPos) {
    auto groups = Helper::StringSplit2(m_Pos, ';', ',');
    std::vector<Quarrin::Vector2> list;
    for (size_t g = 0; g < 2; ++g) {
      if (g >= groups.size())
        throw TableParseError("Pos holds " + std::to_string(groups.size()) + " groups, two are needed", "Pos");
      const auto& pieces = groups[g];
      // Pieces 0 and 2 are used and piece 1 is passed over. The values are hundredths: "150,0,250"
      // becomes (1.5, 2.5).
      int32_t px = Strict::Int32(Strict::Piece(pieces, 0, "Pos"), "Pos");
      int32_t pz = Strict::Int32(Strict::Piece(pieces, 2, "Pos"), "Pos");
      list.emplace_back(Quarrin::Fix::FromFraction(px, 100), Quarrin::Fix::FromFraction(pz, 100));
    }
    m_vehiclesRootPos = std::move(list);
  }
  // The kept list holds exactly two positions, so only 0 and 1 pass. The sign is tested first,
  // because a negative index cast to size_t would turn into a huge one.
  if (index < 0 || static_cast<size_t>(index) >= m_vehiclesRootPos->size())
    throw std::out_of_range("vehicle root " + std::to_string(index) + " is not 0 or 1");
  return (*m_vehiclesRootPos)[static_cast<size_t>(index)];
}

std::vector<std::string>& TDBulletArmy::SkillList() const {
  // The caller gets the kept list itself and may change it. Should it be emptied, the next call
  // fills it again with the row's own skill id.
  if (m_skillList.empty()) m_skillList = {std::to_string(m_SkillID)};
  return m_skillList;
}

TDTurretArmyTable::RowPtr TDTurretArmyTable::GetTDbulletByProtoAndLevel(int32_t prototype, int32_t level) {
  return FindFirst(dataList(), [&](const TDTurretArmy& r) { return r.prototype() == prototype && r.level() == level; });
}

uint32_t TDTurretArmyPro::GetEnterAudio() const {
  // 0 stands for a row without an audio cell, and no random number is drawn for it.
  if (m_ApperAudioId.empty()) return 0;
  std::vector<std::string> pieces = Helper::StringSplit(m_ApperAudioId, ',');
  std::vector<uint32_t> ids;
  for (const auto& p : pieces) ids.push_back(Strict::UInt32(p, "ApperAudioId"));
  // The result indexes ids directly, so this relies on Int leaving its upper bound out. A cell
  // with a single id still takes a draw.
  int32_t pick = engine::World::Current().random().Int(0, static_cast<int32_t>(ids.size()));
  return ids[static_cast<size_t>(pick)];
}

TDTurretArmyProTable::RowPtr TDTurretArmyProTable::GetTurretByType_Quality(int32_t type) {
  return FindFirst(dataList(), [&](const TDTurretArmyPro& r) { return r.turretType() == type; });
}

namespace {
// States 1 and 2 share the general drop and 3 reads the monthly card drop. The empty optional
// keeps an unknown state apart from a cell that is merely empty.
std::optional<std::string_view> DropCell(const TDSummonBarrack& row, int32_t state) {
  if (state == 1 || state == 2) return row.generalDrop();
  if (state == 3) return row.monthlyCardDrop();
  return std::nullopt;
}
}  // namespace

std::vector<TDSummonBarrack::UnitVO> TDSummonBarrack::ItemList(int32_t state) const {
  std::vector<UnitVO> out;
  const auto cell = DropCell(*this, state);
  if (!cell) return out;
  for (const auto& entry : Helper::String2ListString(*cell, ";")) {
    // Each entry must hold three pieces in the order id, num, weight: "101,5,30" is item 101, five
    // of it, at weight 30.
    std::vector<std::string> p = Helper::StringSplit(entry, ',');
    const char* col = state == 3 ? "MonthlyCardDrop" : "GeneralDrop";
    UnitVO vo;
    vo.id = Helper::String2Int(Strict::Piece(p, 0, col));
    vo.num = Helper::String2Int(Strict::Piece(p, 1, col));
    vo.weight = Helper::String2Int(Strict::Piece(p, 2, col));
    out.push_back(vo);
  }
  return out;
}

int32_t TDSummonBarrack::AllWeight(int32_t state) const {
  // Summed unsigned: huge weights wrap like a 32-bit sum instead of overflowing.
  uint32_t sum = 0;
  for (const auto& vo : ItemList(state)) sum += static_cast<uint32_t>(vo.weight);
  return static_cast<int32_t>(sum);
}

std::string TDSummonBarrackTable::GetModel(int32_t id) {
  // A missing row gives an empty string, and the model lookup is not called.
  auto row = GetData(id);
  return row ? StageModelLookup::GetModel(row->objectType(), row->objectId()) : std::string();
}

}  // namespace Pellon
