/*
 * Computes hero stats, voices, chip links and level progress from table rows. A TDHero row leads
 * through its prototype to a TDHeroPro row, which holds the key of the localized name. Stat
 * formulas and exp sums wrap like 32-bit arithmetic but are computed in wider or unsigned types,
 * because signed overflow is undefined. Level queries filter dataList() by hero; GetTDHeroes sorts
 * what it finds, and GetTDHeroNextLevel spends exp along that list.
 */
#include "tables/td_hero.h"

#include <algorithm>
#include <map>

#include "core/helper_parse.h"
#include "tables/table_cells.h"
#include "tables/td_language_table.h"

namespace Pellon {
namespace {

// Keeps the low 32 bits: 2147483648 becomes -2147483648.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// base x (potential / denominator + 1) with the wrap of 32-bit arithmetic, computed without
// signed overflow.
int32_t Grow(int32_t base, int32_t potential) {
  const int32_t denominator = TDHeroTable::Denominator();
  // Dividing by zero is undefined, so 100 takes the place of a zero denominator.
  const int64_t d = denominator == 0 ? 100 : denominator;
  // Integer division drops the fraction: with a denominator of 100, a potential of 250 gives
  // factor 3, so base 10 becomes 30, while a potential of 99 leaves the base unchanged.
  const int64_t factor = static_cast<int64_t>(potential) / d + 1;
  return Wrap32(static_cast<int64_t>(base) * factor);
}

std::string DrawVoice(const std::string& cell) {
  auto entries = Helper::StringSplit(cell, ',');
  // Without entries there is nothing to draw, so Index is not called with a size of 0.
  if (entries.empty()) return {};
  return entries[TableRandom::Index(static_cast<int32_t>(entries.size()))];
}

}  // namespace

// ---- TDHero ----

int32_t TDHero::CalcHeroHp() const { return Grow(m_Hp, m_Stamina); }
int32_t TDHero::CalcHeroAttack() const { return Grow(m_Attack, m_Strength); }
int32_t TDHero::CalcHeroDefense() const { return Grow(m_Defense, m_Strength); }

// Same order as BasicAttrs (health, attack, defense), so one index reads a value and its growth.
const std::array<float, 3>& TDHero::BasicGrowAttrs() const {
  return m_BasicGrowAttrs.Get([&] { return std::array<float, 3>{m_HealthGrow, m_AtkGrow, m_DefGrow}; });
}
const std::array<int32_t, 3>& TDHero::BasicAttrs() const {
  return m_BasicAttrs.Get([&] { return std::array<int32_t, 3>{m_Hp, m_Attack, m_Defense}; });
}
const std::array<int32_t, 3>& TDHero::PotentialAttrs() const {
  return m_PotentialAttrs.Get([&] { return std::array<int32_t, 3>{m_Strength, m_LeaderShip, m_Stamina}; });
}
const std::array<float, 4>& TDHero::SpecailAttrs() const {
  return m_SpecailAttrs.Get([&] {
    // The casts are needed because braces reject an implicit narrowing to float.
    return std::array<float, 4>{m_AttackSpeed, m_Speed, static_cast<float>(m_AttackRange),
                                static_cast<float>(m_TimePower)};
  });
}
const std::vector<std::string>& TDHero::Speciality() const {
  return m_SpecialityList.Get([&] { return Helper::String2ListString(m_Speciality, ","); });
}
const std::vector<std::string>& TDHero::Location() const {
  return m_LocationList.Get([&] { return Helper::String2ListString(m_Location, ","); });
}

int32_t TDHero::GetBubbleId() const {
  auto ids = Helper::String2IntArray(m_Bubble, ",");
  return ids[TableRandom::Index(static_cast<int32_t>(ids.size()))];
}

void TDHero::Reset() {
  m_BasicGrowAttrs.Reset();
  m_BasicAttrs.Reset();
  m_PotentialAttrs.Reset();
  m_SpecailAttrs.Reset();
  // Every call draws from NextIndex, so the numbering follows the order in which rows are reset.
  m_index = TDHeroTable::NextIndex();
}

// ---- TDHeroTable ----

int32_t TDHeroTable::Denominator() {
  const Extra* extra = ExtIfAny();
  return extra ? extra->denominator : 100;
}

std::shared_ptr<const TDHeroPro> TDHeroTable::GetTDHeroPro(int32_t heroId) {
  auto hero = GetData(heroId);
  return hero ? TDHeroProTable::GetData(hero->prototype()) : nullptr;
}

std::string TDHeroTable::GetHeroName(int32_t heroId) {
  auto pro = GetTDHeroPro(heroId);
  return pro ? TDLanguageTable::Get(pro->name()) : std::string();
}

// ---- TDHeroPro ----

std::string TDHeroPro::GetEnterVoice() const { return DrawVoice(m_ApperVoiceId); }
std::string TDHeroPro::GetKillVoice() const { return DrawVoice(m_KillVoiceId); }
std::string TDHeroPro::GetWinVoice() const { return DrawVoice(m_WinVoiceId); }

void TDHeroPro::Reset() {
  EntityBinder::Bind(m_Id, EntityClass::NpcEntity);
  moveSoundId = StrictUInt32(m_MoveAudioId, "MoveAudioId");
  apperSoundID = StrictUInt32(m_ApperAudioId, "ApperAudioId");
  // An empty ActionVoice is allowed and leaves uintActionVoice as it was; the two columns above
  // are converted whatever they hold.
  if (!m_ActionVoice.empty()) uintActionVoice = StrictUInt32(m_ActionVoice, "ActionVoice");
}

// ---- TDHeroInst ----

std::vector<int32_t> TDHeroInst::GetSkillList() const {
  // Eight entries in column order with nothing filtered out, so index 0 is m_Skill1.
  return {m_Skill1, m_Skill2, m_Skill3, m_Skill4, m_Skill5, m_Skill6, m_Skill7, m_Skill8};
}

// ---- TDHeroChipTable ----

TDHeroChipTable::RowPtr TDHeroChipTable::GetTDHeroChip(int32_t chipId) {
  return FindFirst(dataList(), [&](const TDHeroChip& r) { return r.chipId() == chipId; });
}
TDHeroChipTable::RowPtr TDHeroChipTable::GetTDHeroChipByHeroId(int32_t heroId) {
  return FindFirst(dataList(), [&](const TDHeroChip& r) { return r.heroId() == heroId; });
}
int32_t TDHeroChipTable::GetTDHeroId(int32_t chipId) {
  auto row = GetTDHeroChip(chipId);
  return row ? row->heroId() : 0;
}
int32_t TDHeroChipTable::GetTDChipId(int32_t heroId) {
  auto row = GetTDHeroChipByHeroId(heroId);
  return row ? row->chipId() : 0;
}

// ---- TDHeroLevelTable ----

TDHeroLevelTable::RowPtr TDHeroLevelTable::GetTDHeroLevel(int32_t heroId, int32_t level) {
  return FindFirst(dataList(), [&](const TDHeroLevel& r) { return r.idHero() == heroId && r.level() == level; });
}

int32_t TDHeroLevelTable::GetTDHeroExp(int32_t heroId, int32_t level) {
  auto row = GetTDHeroLevel(heroId, level);
  return row ? row->exp() : 0;
}

int32_t TDHeroLevelTable::GetTDHeroMaxLevel(int32_t heroId) {
  auto row = MaxAboveZero(dataList(), [&](const TDHeroLevel& r) { return r.idHero() == heroId; },
                          [](const TDHeroLevel& r) { return r.level(); });
  return row ? row->level() : 0;
}

// Both ends count: with 100, 200 and 300 at levels 1 to 3, going from 1 to 2 gives 300. A curLevel
// above targetLevel gives 0.
int32_t TDHeroLevelTable::GetTDHeroNeedExp(int32_t heroId, int32_t curLevel, int32_t targetLevel) {
  // Walks the hero's rows, not every level of the range: the first row of each level counts,
  // as a per-level lookup would find it.
  std::map<int32_t, int32_t> expByLevel;
  for (const auto& r : dataList())
    if (r->idHero() == heroId && r->level() >= curLevel && r->level() <= targetLevel)
      expByLevel.try_emplace(r->level(), r->exp());
  // Unsigned, so that a sum beyond 32 bits wraps in a defined way.
  uint32_t sum = 0;
  for (auto& [level, exp] : expByLevel) sum += static_cast<uint32_t>(exp);
  return static_cast<int32_t>(sum);
}

std::vector<TDHeroLevelTable::RowPtr> TDHeroLevelTable::GetTDHeroes(int32_t heroId, int32_t curLevel) {
  auto rows = FindAll(dataList(), [&](const TDHeroLevel& r) { return r.idHero() == heroId && r.level() >= curLevel; });
  // GetTDHeroNextLevel needs ascending levels to spend exp one level at a time; equal levels stay
  // in table order.
  std::stable_sort(rows.begin(), rows.end(), [](const RowPtr& a, const RowPtr& b) { return a->level() < b->level(); });
  return rows;
}

// With rows of 100 exp at levels 1 to 3, starting at level 1 with 250 pays for two rows, sets exp
// to 50 and returns 3. Without rows, exp is left untouched.
int32_t TDHeroLevelTable::GetTDHeroNextLevel(int32_t heroId, int32_t curLevel, int32_t& exp) {
  auto rows = GetTDHeroes(heroId, curLevel);
  if (rows.empty()) return curLevel;
  // In 64 bits: negative Exp cells can push the rest past 32 bits, where it wraps.
  int64_t left = exp;
  for (const auto& r : rows) {
    if (left - r->exp() < 0) {
      exp = Wrap32(left);
      return r->level();
    }
    left -= r->exp();
  }
  // Reached when every row was paid for: the last level is returned and the surplus stays in exp.
  exp = Wrap32(left);
  return rows.back()->level();
}

}  // namespace Pellon
