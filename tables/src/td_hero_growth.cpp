/*
 * Answers questions about hero growth from loaded table rows: skill holes and upgrade cost per
 * quality, skills and growth per star, and attribute rows split by type. Row methods parse their
 * text cells when first asked and keep the result, while the table methods search dataList() by
 * hero id plus quality or star. AllSkillHoles is the exception among the row methods, since it
 * reads sibling rows of its own table. The value table works at load time instead: it keeps its
 * rows sorted by type as they arrive and builds two filtered lists on demand.
 */
#include "tables/td_hero_growth.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "core/helper_parse.h"
#include "engine/format.h"

namespace Pellon {
namespace {

// The cell must yield at least one number, as element 0 is read directly. "501,30" gives 501.
int32_t FirstNumber(const std::string& cell) { return Helper::String2IntArray(cell, ",")[0]; }

// A cell with a single number is valid and counts as 0 here: "501,30" gives 30, "501" gives 0.
int32_t SecondNumber(const std::string& cell) {
  auto numbers = Helper::String2IntArray(cell, ",");
  return numbers.size() > 1 ? numbers[1] : 0;
}

}  // namespace

// ---- TDHeroQuality ----

const std::vector<int32_t>& TDHeroQuality::SkillHoles() const {
  return m_SkillHoles.Get([&] { return Helper::String2ListInt(m_SkillHole, ","); });
}

// Lists the holes of the lower qualities in ascending order, then this row's own; repeated holes
// are kept. With "1" at quality 1, "2,3" at quality 2 and "4" here at quality 3, the result is
// 1,2,3,4. The answer is cached, so the hero's lower rows must be loaded before the first call.
const std::vector<int32_t>& TDHeroQuality::AllSkillHoles() const {
  return m_AllSkillHoles.Get([&] {
    // The hero's lower qualities that have a row, each by its first row in file order: the
    // same holes as asking for every quality from 1 up, without a walk over a huge range.
    std::map<int32_t, TDHeroQualityTable::RowPtr> lower;
    for (const auto& r : TDHeroQualityTable::dataList())
      if (r->idHero() == m_IdHero && r->quality() >= 1 && r->quality() < m_Quality) lower.try_emplace(r->quality(), r);
    // The map is ordered by quality, so the holes come out from low to high whatever the file
    // order was.
    std::vector<int32_t> holes;
    for (auto& [quality, row] : lower) {
      const auto& h = row->SkillHoles();
      holes.insert(holes.end(), h.begin(), h.end());
    }
    // Taken from this object and not from the map, whose filter stops below m_Quality.
    const auto& own = SkillHoles();
    holes.insert(holes.end(), own.begin(), own.end());
    return holes;
  });
}

// Keeps six entries in slot order, so index 0 belongs to m_Equip1 and index 5 to m_Equip6.
const std::vector<int32_t>& TDHeroQuality::EquipIds() const {
  return m_EquipIds.Get([&] {
    return std::vector<int32_t>{FirstNumber(m_Equip1), FirstNumber(m_Equip2), FirstNumber(m_Equip3),
                                FirstNumber(m_Equip4), FirstNumber(m_Equip5), FirstNumber(m_Equip6)};
  });
}

// The cell is an "item,amount" pair. Unless it holds exactly two numbers both this and CostItemNum
// give 0, so a half-filled cell never yields an item without its amount. "107,20" means item 107,
// amount 20.
int32_t TDHeroQuality::CostItemId() const {
  auto parts = Helper::String2ListInt(m_QualityUpgrade, ",");
  return parts.size() == 2 ? parts[0] : 0;
}

int32_t TDHeroQuality::CostItemNum() const {
  auto parts = Helper::String2ListInt(m_QualityUpgrade, ",");
  return parts.size() == 2 ? parts[1] : 0;
}

// Drops the parsed lists so that the next getter call parses the current cells again.
void TDHeroQuality::Reset() {
  m_SkillHoles.Reset();
  m_AllSkillHoles.Reset();
  m_EquipIds.Reset();
}

// ---- TDHeroQualityTable ----

TDHeroQualityTable::RowPtr TDHeroQualityTable::GetTDHeroQuality(int32_t heroId, int32_t quality) {
  return FindFirst(dataList(), [&](const TDHeroQuality& r) { return r.idHero() == heroId && r.quality() == quality; });
}

TDHeroQualityTable::RowPtr TDHeroQualityTable::GetTDHeroMax(int32_t heroId) {
  return MaxAboveZero(dataList(), [&](const TDHeroQuality& r) { return r.idHero() == heroId; },
                      [](const TDHeroQuality& r) { return r.quality(); });
}

// Turns a missing row into 0, so callers need no null check.
int32_t TDHeroQualityTable::GetTDHeroMaxQuality(int32_t heroId) {
  auto row = GetTDHeroMax(heroId);
  return row ? row->quality() : 0;
}

// Takes the first row in table order that lists the hole, not the lowest quality, so the answer
// depends on the order of the rows. It reads SkillHoles and not AllSkillHoles because only the row
// that introduces the hole should match. 0 means that no row of the hero has it.
int32_t TDHeroQualityTable::GetUnLockQuality(int32_t heroId, int32_t skillHole) {
  auto row = FindFirst(dataList(), [&](const TDHeroQuality& r) {
    const auto& holes = r.SkillHoles();
    return r.idHero() == heroId && std::find(holes.begin(), holes.end(), skillHole) != holes.end();
  });
  return row ? row->quality() : 0;
}

// ---- TDHeroStar ----

const std::array<int32_t, 6>& TDHeroStar::HoleSkillIds() const {
  // The first three columns are plain ids, the last three are "id,value" cells. Index i here and
  // in RoleValues means the same hole: "501,30" in m_Skill4 puts 501 at index 3 here and 30 at
  // index 3 there.
  return m_HoleSkillIds.Get([&] {
    return std::array<int32_t, 6>{m_Skill1, m_Skill2, m_Skill3,
                                  FirstNumber(m_Skill4), FirstNumber(m_Skill5), FirstNumber(m_Skill6)};
  });
}

const std::array<int32_t, 6>& TDHeroStar::RoleValues() const {
  return m_RoleValues.Get([&] {
    // The first three holes have no second number, so zeros hold their places and keep the indexes
    // aligned with HoleSkillIds.
    return std::array<int32_t, 6>{0, 0, 0, SecondNumber(m_Skill4), SecondNumber(m_Skill5), SecondNumber(m_Skill6)};
  });
}

const std::array<float, 3>& TDHeroStar::BasicGrowAttrs() const {
  // The order is fixed: health, attack, defence.
  return m_BasicGrowAttrs.Get([&] { return std::array<float, 3>{m_HealthGrow, m_AtkGrow, m_DefGrow}; });
}

void TDHeroStar::Reset() {
  m_HoleSkillIds.Reset();
  m_BasicGrowAttrs.Reset();
}

// ---- TDHeroStarTable ----

int32_t TDHeroStarTable::GetTDHeroMaxStar(int32_t heroId) {
  auto row = MaxAboveZero(dataList(), [&](const TDHeroStar& r) { return r.idHero() == heroId; },
                          [](const TDHeroStar& r) { return r.star(); });
  return row ? row->star() : 0;
}

TDHeroStarTable::RowPtr TDHeroStarTable::GetDHeroStar(int32_t heroId, int32_t starLevel) {
  return FindFirst(dataList(), [&](const TDHeroStar& r) { return r.idHero() == heroId && r.star() == starLevel; });
}

std::vector<TDHeroStarTable::RowPtr> TDHeroStarTable::GetTDHeroStars(int32_t heroId) {
  return FindAll(dataList(), [&](const TDHeroStar& r) { return r.idHero() == heroId; });
}

namespace {

// Builds the star-to-text list for one hero, with cell choosing the column. Entries follow the
// order of the hero's rows and are not sorted by star.
template <class Cell>
TDHeroStarTable::StarTexts StarMap(int32_t heroId, Cell cell) {
  TDHeroStarTable::StarTexts out;
  for (const auto& r : TDHeroStarTable::GetTDHeroStars(heroId)) {
    // The output is a plain sequence that would accept a repeated key, so uniqueness is checked by
    // hand before each append.
    for (auto& [star, text] : out)
      if (star == r->star())
        throw std::invalid_argument(engine::Format("hero {0} has two rows of star {1}", heroId, star));
    out.emplace_back(r->star(), cell(*r));
  }
  return out;
}

}  // namespace

// Holes 0 to 2 give the number as text. Holes 3 to 5 give the raw cell, so the part after the
// comma is still in it and the reader has to split it.
TDHeroStarTable::StarTexts TDHeroStarTable::GetDictSkillId(int32_t heroId, int32_t holeIndex) {
  switch (holeIndex) {
    case 0: return StarMap(heroId, [](const TDHeroStar& r) { return std::to_string(r.skill1()); });
    case 1: return StarMap(heroId, [](const TDHeroStar& r) { return std::to_string(r.skill2()); });
    case 2: return StarMap(heroId, [](const TDHeroStar& r) { return std::to_string(r.skill3()); });
    case 3: return StarMap(heroId, [](const TDHeroStar& r) { return r.skill4(); });
    case 4: return StarMap(heroId, [](const TDHeroStar& r) { return r.skill5(); });
    case 5: return StarMap(heroId, [](const TDHeroStar& r) { return r.skill6(); });
    // An unknown hole looks the same as a hero without star rows: an empty result, no error.
    default: return {};
  }
}

TDHeroStarTable::StarTexts TDHeroStarTable::GetDictTalentId(int32_t heroId, int32_t holeIndex) {
  // Talents 0 to 2 are holes 3 to 5. The lower bound matters: -1 would otherwise become hole 2,
  // which is an ordinary skill.
  return holeIndex >= 0 && holeIndex <= 2 ? GetDictSkillId(heroId, holeIndex + 3) : StarTexts{};
}

// ---- TDHeroValueTable ----

void TDHeroValueTable::ClearExtend() {
  // Emptying the vector before dropping the pointer also empties it for callers that still hold
  // the shared list, so they do not keep rows of the old load. The null pointer then makes the
  // next getter build a new list.
  for (auto* list : {&Ext().m_BasicAttrList, &Ext().m_AdditiveAttrList}) {
    if (*list) (*list)->clear();
    list->reset();
  }
}

void TDHeroValueTable::CompleteRowAdd(const RowPtr& row) {
  // Moves the row behind the rows of its Type and below: the list stays sorted, equal types in
  // file order, as sorting the whole list after every row would leave it.
  auto& list = MutableDataList();
  auto it = std::find(list.rbegin(), list.rend(), row);  // a new row is the last one
  if (it == list.rend()) return;
  // A reverse iterator's base() is one past its element, so std::next(it).base() is the forward
  // iterator to the row itself. The erase must precede the search, which needs the remaining rows
  // to be sorted.
  list.erase(std::next(it).base());
  auto at = std::upper_bound(list.begin(), list.end(), row,
                             [](const RowPtr& a, const RowPtr& b) { return a->type() < b->type(); });
  // Types 1,1,3 followed by a new 2 become 1,1,2,3.
  list.insert(at, row);
}

// Types 1 and 2 are the basic attributes. The list is a snapshot taken at the first call after
// ClearExtend, so call it once the rows are loaded.
TDHeroValueTable::RowList TDHeroValueTable::BasicAttrList() {
  if (!Ext().m_BasicAttrList)
    Ext().m_BasicAttrList = std::make_shared<std::vector<RowPtr>>(
        FindAll(dataList(), [](const TDHeroValue& r) { return r.type() == 1 || r.type() == 2; }));
  return Ext().m_BasicAttrList;
}

// Takes the types above 2; rows of type 0 or less are in neither this list nor BasicAttrList. It
// is cached in the same way.
TDHeroValueTable::RowList TDHeroValueTable::AdditiveAttrList() {
  if (!Ext().m_AdditiveAttrList)
    Ext().m_AdditiveAttrList =
        std::make_shared<std::vector<RowPtr>>(FindAll(dataList(), [](const TDHeroValue& r) { return r.type() > 2; }));
  return Ext().m_AdditiveAttrList;
}

}  // namespace Pellon
