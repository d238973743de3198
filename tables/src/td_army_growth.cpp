/*
 * Answers lookups over the army tables: star rows, bond groups, formations, property bands, show
 * models and training attributes. Star, bond and property lookups scan the loaded rows, while
 * formations go through a group index held in Ext(). Cell text becomes numbers here: star skills
 * are parsed into a kept list, training conditions into a member, and bond groups and formation
 * grids afresh on each call. A lookup without a match gives a null row, an empty optional or 0,
 * whereas malformed bond and formation cells throw.
 */
#include "tables/td_army_growth.h"

#include <algorithm>
#include <stdexcept>

#include "core/helper_format.h"
#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/table_cells.h"
#include "tables/td_army.h"

namespace Pellon {
namespace {

void LogError(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the text names the number on its own: an occurrence not run into other digits.
bool NamesNumber(std::string_view text, std::string_view number) {
  // Restarting one character past the last hit tries every occurrence. Looking for "12" in
  // "112,12", the hit at index 1 has a digit before it and is rejected, then the hit at index 4
  // follows a comma and is accepted.
  for (size_t at = text.find(number); at != std::string_view::npos; at = text.find(number, at + 1)) {
    // A preceding digit disqualifies only when the number itself starts with a digit; for a
    // negative number the minus sign already marks the boundary. front() needs a non-empty number,
    // which std::to_string in the caller guarantees.
    const bool digitBefore = at > 0 && IsDigit(text[at - 1]) && IsDigit(number.front());
    const bool digitAfter = at + number.size() < text.size() && IsDigit(text[at + number.size()]);
    if (!digitBefore && !digitAfter) return true;
  }
  return false;
}

}  // namespace

// ---- TDArmyStar ----

const std::vector<int32_t>& TDArmyStar::GetSkills() const {
  // Built aside and kept only once every piece parsed: a bad cell fails each call alike.
  return skills.Get([&] { return Helper::StringSplit(m_Skill, [](std::string_view p) { return StrictInt32(p, "Skill"); }, ','); });
}

// Drops the kept skills and parses the current cell at once. A CellFormatError is swallowed here
// so that resetting a row with a bad cell does not fail; GetSkills raises it again for whoever
// reads the skills.
void TDArmyStar::Reset() {
  skills.Reset();
  try {
    (void)GetSkills();
  } catch (const CellFormatError&) {
  }
}

// ---- TDArmyStarTable ----

TDArmyStarTable::RowPtr TDArmyStarTable::GetData(int32_t armyProID, int32_t starCount) {
  auto row = FindFirst(dataList(), [&](const TDArmyStar& r) {
    return r.armyProId() == armyProID && r.armyStar() == starCount;
  });
  // Only a miss at star 5 or below is logged. Asking for star 6 returns null quietly, so a caller
  // can probe past that point without filling the log.
  if (!row && starCount <= 5)
    LogError(engine::Format("No star row: tdArmyStar armyProID:{0},starCount:{1}", armyProID, starCount));
  return row;
}

TDArmyStarTable::RowPtr TDArmyStarTable::MaxStarArmy(int32_t armyProID) {
  return MaxFirst(dataList(), [&](const TDArmyStar& r) { return r.armyProId() == armyProID; },
                  [](const TDArmyStar& r) { return r.armyStar(); });
}

int32_t TDArmyStarTable::SortTDArmyStarByStar(const TDArmyStar& a, const TDArmyStar& b) {
  // Compared instead of subtracted, so that star values far apart cannot overflow.
  return a.armyStar() < b.armyStar() ? -1 : a.armyStar() > b.armyStar() ? 1 : 0;
}

int32_t TDArmyStarTable::GetSkillUnlockStar(int32_t armyproID, int32_t skillID) {
  // rows is a local vector, so sorting it leaves the table's own order alone.
  auto rows = FindAll(dataList(), [&](const TDArmyStar& r) { return r.armyProId() == armyproID; });
  // With stars ascending, the first row that shows the skill is the lowest star that has it. The
  // comparator dereferences both pointers, and the rows come from the table, filtered by a test
  // that already read them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const RowPtr& a, const RowPtr& b) { return SortTDArmyStarByStar(*a, *b) < 0; });
  // The icon cell is searched as text, not parsed, so its separators do not matter; NamesNumber
  // keeps skill 12 from matching inside 112.
  const std::string id = std::to_string(skillID);
  for (const auto& r : rows)
    if (NamesNumber(r->showSkillIcon(), id)) return r->armyStar();
  // 0 covers both an army without star rows and a skill that no star shows.
  return 0;
}

// ---- TDArmyFettersGroupTable ----

int32_t TDArmyFettersGroupTable::SortConditions(const FettersCondition& a, const FettersCondition& b) {
  const int32_t la = a.tdData->level(), lb = b.tdData->level();
  return la < lb ? -1 : la > lb ? 1 : 0;
}

// Builds the group anew on each call: the conditions sorted by level, the same conditions keyed by
// level, and the level range. A group id without rows is no error and comes back with no
// conditions.
TDArmyFettersGroupTable::FetterGroup TDArmyFettersGroupTable::GetFetterGroup(int32_t groupID) {
  FetterGroup g;
  g.group = groupID;
  bool first = true;
  for (const auto& row : dataList()) {
    if (row->group() != groupID) continue;
    auto numbers = Helper::String2ListInt(row->condition(), ",");
    // The three numbers are read by position: "2,10,3" gives fetterType 2, param1 10 and param2 3.
    // Numbers after the third are ignored.
    if (numbers.size() < 3)
      throw std::out_of_range(engine::Format("bond row {0}: Condition '{1}' has fewer than three numbers", row->id(),
                                             row->condition()));
    FettersCondition c;
    c.tdData = row;
    c.fetterType = static_cast<FetterType>(numbers[0]);
    c.param1 = numbers[1];
    c.param2 = numbers[2];
    c.skillID = Helper::String2Int(row->effect());
    // emplace refuses a level that is already present, so a duplicate level ends the build with an
    // exception and no half-built group reaches the caller.
    if (!g.conditionDic.emplace(row->level(), c).second)
      throw std::invalid_argument(engine::Format("bond group {0} has two rows of level {1}", groupID, row->level()));
    g.conditions.push_back(c);
    if (row->level() > g.maxLevel) g.maxLevel = row->level();
    // The first matching row sets minLevel outright, so the field's starting value never takes
    // part. Levels 3, 1, 2 leave it at 3, then 1, then 1.
    if (first || row->level() < g.minLevel) g.minLevel = row->level();
    first = false;
  }
  // Rows may stand in any order in the table; callers get the conditions by ascending level.
  std::stable_sort(g.conditions.begin(), g.conditions.end(),
                   [](const FettersCondition& a, const FettersCondition& b) { return SortConditions(a, b) < 0; });
  return g;
}

// ---- TDArmyPositionTable ----

std::optional<TDArmyPositionTable::Grid> TDArmyPositionTable::GetGroupData(int32_t group, int32_t num) {
  // The group is checked before the pair, so the log tells an unknown group from a known one that
  // lacks this soldier count.
  if (!Ext().m_groupData.HasGroup(group)) {
    LogError(Helper::SafeFormat("站位组{0}配置不存在", group));
    return std::nullopt;
  }
  const RowPtr* row = Ext().m_groupData.Find(group, num);
  if (!row) {
    LogError(Helper::SafeFormat("站位组{0}数量{1}配置不存在", group, num));
    return std::nullopt;
  }
  std::vector<std::string_view> pieces;
  Helper::ForEachPiece((*row)->pos(), ';', [&](std::string_view p) { pieces.push_back(p); });
  // A difference in either direction is logged, but only a shortage goes on to throw. With num 3
  // and five pieces, the length 5 is logged and the first three positions are used.
  if (static_cast<int64_t>(pieces.size()) != num)
    LogError(Helper::SafeFormat("站位组{0}数量{1}配置的个数错误,长度为{2}", group, num, static_cast<int32_t>(pieces.size())));
  // The grid is sized by the pieces that are there, never by the count alone.
  if (num < 0 || static_cast<size_t>(num) > pieces.size())
    throw std::out_of_range(engine::Format("formation group {0}: {1} soldiers but {2} positions", group, num,
                                           static_cast<int32_t>(pieces.size())));
  Grid grid(static_cast<size_t>(num));
  for (size_t i = 0; i < grid.size(); ++i) {
    std::vector<std::string_view> parts;
    Helper::ForEachPiece(pieces[i], ',', [&](std::string_view p) { parts.push_back(p); });
    if (parts.size() < 2)
      throw std::out_of_range(engine::Format("formation group {0}: position '{1}' has no z", group, std::string(pieces[i])));
    // Parts after the second are ignored: "3,2,9" gives the cell {3, 2}.
    grid[i] = {StrictInt32(parts[0], "Pos"), StrictInt32(parts[1], "Pos")};
  }
  return grid;
}

// ---- TDArmyPropertyTable ----

TDArmyPropertyTable::RowPtr TDArmyPropertyTable::GetSpecialData(ArmyPropertyType type, int32_t num) {
  return FindFirst(dataList(), [&](const TDArmyProperty& r) {
    // Both ends are inclusive: with bands 1 to 10 and 11 to 20, a num of 10 falls in the first and
    // 11 in the second.
    return r.propertyType() == static_cast<int32_t>(type) && r.min() <= num && num <= r.max();
  });
}

// ---- TDArmyShowModelTable ----

TDArmyShowModelTable::RowPtr TDArmyShowModelTable::GetDataByPhyle(int32_t phyle) {
  return FindFirst(dataList(), [&](const TDArmyShowModel& r) { return r.phyle() == phyle; });
}

// ---- TDArmyTrainAttr ----

void TDArmyTrainAttr::AttrCondition::Init(const TDArmyPro& tdArmyPro) {
  // Fills the same four fields that InitCondition can set from a Cond cell, so an army and a row's
  // condition have one shape. isCommon is left as it was.
  armyType = tdArmyPro.armyType();
  quality = tdArmyPro.quality();
  protoType = tdArmyPro.id();
  armyPhyle = tdArmyPro.phyle();
}

void TDArmyTrainAttr::InitCondition() {
  // Starting from a fresh condition keeps values of an earlier parse from surviving a rerun.
  // "ArmyType,2;Quality,4" then sets armyType to 2 and quality to 4, and the other fields keep
  // their defaults.
  m_attrCondition = AttrCondition{};
  auto entries = Helper::String2ListString(m_Cond, ";");
  for (const auto& entry : entries) {
    auto parts = Helper::String2ListString(entry, ",");
    if (parts.empty()) throw CellFormatError("an empty entry in '" + m_Cond.str() + "'", "Cond");
    // The pointer to member picks the field by name, so the value is checked and parsed in one
    // place below. If a name occurs twice, the later entry wins.
    int32_t AttrCondition::*target = parts[0] == "ArmyType"    ? &AttrCondition::armyType
                                     : parts[0] == "Quality"   ? &AttrCondition::quality
                                     : parts[0] == "ProtoType" ? &AttrCondition::protoType
                                     : parts[0] == "ArmyPhyle" ? &AttrCondition::armyPhyle
                                                               : nullptr;
    // An unknown name is skipped before its value is looked at, so it does not throw even when the
    // value is missing or malformed.
    if (!target) continue;
    if (parts.size() < 2) throw CellFormatError("'" + entry + "' has no value", "Cond");
    m_attrCondition.*target = StrictInt32(parts[1], "Cond");
  }
  // Common means that the cell held no entries. A cell with nothing but unknown names still has
  // entries and is not marked.
  if (entries.empty()) m_attrCondition.isCommon = true;
}

// ---- TDArmyTrainAttrTable ----

std::vector<TDArmyTrainAttrTable::RowPtr> TDArmyTrainAttrTable::GetArrtListByType(ConstDefine::ArmyTrainAttrType type) {
  return FindAll(dataList(), [&](const TDArmyTrainAttr& r) { return r.useType() == static_cast<int32_t>(type); });
}

}  // namespace Pellon
