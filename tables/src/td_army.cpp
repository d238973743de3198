/*
 * Derives values from army rows: sounds to play, skill lists, cure costs and lookups by prototype.
 * Audio ids are parsed strictly, so a malformed cell throws CellFormatError instead of reading as
 * 0. Display data such as name and quality comes from the prototype row, and a missing row gives
 * an empty result.
 */
#include "tables/td_army.h"

#include "core/helper_parse.h"
#include "tables/table_cells.h"
#include "tables/td_const_table.h"
#include "tables/td_language_table.h"

namespace Pellon {
namespace {

// Every piece is checked, not only the one drawn, so a bad cell fails every call alike.
uint32_t DrawAudio(const std::string& cell, const char* column) {
  // An empty cell means no sound and gives 0. A cell "5,7,9" yields one of the three ids, picked
  // by TableRandom.
  if (cell.empty()) return 0;
  std::vector<uint32_t> ids;
  for (auto& piece : Helper::StringSplit(cell, ',')) ids.push_back(StrictUInt32(piece, column));
  return ids[TableRandom::Index(static_cast<int32_t>(ids.size()))];
}

}  // namespace

// ---- TDArmyPro ----

uint32_t TDArmyPro::GetEnterAudio() const { return DrawAudio(m_ApperAudioId, "ApperAudioId"); }
uint32_t TDArmyPro::GetShowAudio() const { return DrawAudio(m_ShowAudioId, "ShowAudioId"); }

// If the cell is malformed this throws before the assignment, so moveSoundId keeps its former
// value.
void TDArmyPro::Reset() { moveSoundId = StrictUInt32(m_MoveAudioId, "MoveAudioId"); }

// ---- TDArmy ----

std::vector<std::string> TDArmy::GetShowSkillList() const {
  std::vector<std::string> result;
  auto pieces = Helper::String2ListString(m_ShowSkillIcon, ";");
  auto pro = TDArmyProTable::GetData(m_Prototype);
  if (!pro) return result;
  // The first quality() icons get ",1" and the rest ",0": with icons a;b;c and quality 2 the list
  // is "a,1", "b,1", "c,0".
  for (size_t i = 0; i < pieces.size(); ++i)
    result.push_back(pieces[i] + (static_cast<int64_t>(i) < pro->quality() ? ",1" : ",0"));
  return result;
}

void TDArmy::PushSkillID(std::vector<int32_t>& list, int32_t skillID) {
  if (skillID != 0) list.push_back(skillID);
}

std::vector<int32_t> TDArmy::GetSkillList() const {
  std::vector<int32_t> list;
  // Zero marks an unused slot and is left out, so a position in the result does not tell the
  // skill's slot.
  for (int32_t id : {m_Skill2, m_Skill3, m_Skill4, m_Skill5, m_Skill6}) PushSkillID(list, id);
  return list;
}

void TDArmy::AddVirtualCondition(std::vector<ConditionVo>& list, ConstType virtualId, int32_t count) {
  ConditionVo c;
  c.isBuild = false;
  // The item id comes from the constant table, with 0 as the fallback.
  c.id = TDConstTable::QueryInt(virtualId, 0);
  c.count = count;
  list.push_back(c);
}

const std::vector<ConditionVo>& TDArmy::conditions() const {
  return _conditions.Get([&] {
    std::vector<ConditionVo> list;
    // The order is fixed, and a cost of 0 still gets its entry, so the list has six.
    AddVirtualCondition(list, ConstType::Silver, m_SilverCure);
    AddVirtualCondition(list, ConstType::Wood, m_WoodCure);
    AddVirtualCondition(list, ConstType::Food, m_FoodCure);
    AddVirtualCondition(list, ConstType::Iron, m_IronCure);
    AddVirtualCondition(list, ConstType::Crystal, m_CrystalCure);
    AddVirtualCondition(list, ConstType::DragonCrystal, m_DragonCrystalCure);
    return list;
  });
}

// ---- TDArmyTable ----

TDArmyTable::RowPtr TDArmyTable::GetTDArmyByProtoAndLevel(int32_t prototype, int32_t level) {
  return FindFirst(dataList(), [&](const TDArmy& r) { return r.prototype() == prototype && r.level() == level; });
}

TDArmyTable::RowPtr TDArmyTable::GetMaxTDArmyByProto(int32_t prototype) {
  // Picks the row with the highest level among those of the prototype.
  return MaxFirst(dataList(), [&](const TDArmy& r) { return r.prototype() == prototype; },
                  [](const TDArmy& r) { return r.level(); });
}

std::string TDArmyTable::GetArmyName(int32_t armyId) {
  auto army = GetData(armyId);
  if (!army) return {};
  auto pro = TDArmyProTable::GetData(army->prototype());
  return pro ? TDLanguageTable::Get(pro->name()) : std::string();
}

// ---- TDArmyInst ----

std::shared_ptr<const TDArmyPro> TDArmyInst::GetTDArmyPro() const { return TDArmyProTable::GetData(m_Prototype); }

}  // namespace Pellon
