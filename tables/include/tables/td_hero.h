#pragma once
// The hero tables: heroes with their growth formulas, prototypes with their sounds and
// voices, fixed instances, chips and experience per level.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/gen/hero-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDHero : public TDHeroCols {
 public:
  // The row's load number within its parse (from 1; a dropped duplicate takes a number too).
  int32_t index() const { return m_index; }
  void setIndex(int32_t value) const { m_index = value; }

  // Base value x (potential / denominator + 1), wrapping as 32-bit integers.
  int32_t CalcHeroHp() const;
  int32_t CalcHeroAttack() const;
  int32_t CalcHeroDefense() const;  // grows with Strength, as attack does

  const std::array<float, 3>& BasicGrowAttrs() const;    // HealthGrow, AtkGrow, DefGrow
  const std::array<int32_t, 3>& BasicAttrs() const;      // Hp, Attack, Defense
  const std::array<int32_t, 3>& PotentialAttrs() const;  // Strength, LeaderShip, Stamina
  const std::array<float, 4>& SpecailAttrs() const;      // AttackSpeed, Speed, AttackRange, TimePower
  const std::vector<std::string>& Speciality() const;
  const std::vector<std::string>& Location() const;

  // One id of Bubble drawn at random (0 for an empty cell or a piece that is not a number).
  int32_t GetBubbleId() const;

  // Forgets the attribute arrays and numbers the row.
  void Reset();

 private:
  mutable int32_t m_index = 0;
  Lazy<std::array<float, 3>> m_BasicGrowAttrs;
  Lazy<std::array<int32_t, 3>> m_BasicAttrs;
  Lazy<std::array<int32_t, 3>> m_PotentialAttrs;
  Lazy<std::array<float, 4>> m_SpecailAttrs;
  Lazy<std::vector<std::string>> m_SpecialityList;
  Lazy<std::vector<std::string>> m_LocationList;
};

class TDHeroPro;

class TDHeroTable : public GeneratedTable<TDHeroTable, TDHero, TDHeroTraits> {
 public:
  // Divides the potential statistics in the growth formulas (100 with no set installed);
  // scripts may change it. A zero divisor counts as 100.
  static int32_t Denominator();
  static void SetDenominator(int32_t value) { Ext().denominator = value; }
  // The next load number of the current parse (from 1).
  static int32_t NextIndex() { return ++Ext().index; }

  // The hero's prototype row; each miss logs through its table's GetData.
  static std::shared_ptr<const TDHeroPro> GetTDHeroPro(int32_t heroId);
  // The prototype's Name through the language table; "" when the hero or prototype is missing.
  static std::string GetHeroName(int32_t heroId);

  static void ClearExtend() { Ext().index = 0; }

  struct Extra {
    int32_t denominator = 100;
    int32_t index = 0;  // the running load number of the current parse
  };
};

class TDHeroPro : public TDHeroProCols {
 public:
  // Sound ids read at load (unsigned decimal cells); scripts may overwrite the last two.
  uint32_t moveSoundId = 0;  // 0: no move sound
  mutable uint32_t apperSoundID = 0;
  mutable uint32_t uintActionVoice = 0;  // 0 when ActionVoice is empty

  // One voice name drawn at random from the comma-separated cell, untrimmed; "" for an empty
  // cell.
  std::string GetEnterVoice() const;
  std::string GetKillVoice() const;
  std::string GetWinVoice() const;

  // Binds the id, then reads the sound ids; a cell that is not an unsigned 32-bit number
  // stops the table's parse.
  void Reset();
};

class TDHeroProTable : public GeneratedTable<TDHeroProTable, TDHeroPro, TDHeroProTraits> {};

class TDHeroInst : public TDHeroInstCols {
 public:
  // Skill1 to Skill8, zeros included (Skill9 is not part of it).
  std::vector<int32_t> GetSkillList() const;
};

class TDHeroInstTable : public GeneratedTable<TDHeroInstTable, TDHeroInst, TDHeroInstTraits> {};

class TDHeroChipTable : public GeneratedTable<TDHeroChipTable, TDHeroChip, TDHeroChipTraits> {
 public:
  // First rows in file order; none logs.
  static RowPtr GetTDHeroChip(int32_t chipId);
  static RowPtr GetTDHeroChipByHeroId(int32_t heroId);
  static int32_t GetTDHeroId(int32_t chipId);  // 0 when none
  static int32_t GetTDChipId(int32_t heroId);  // 0 when none
};

class TDHeroLevelTable : public GeneratedTable<TDHeroLevelTable, TDHeroLevel, TDHeroLevelTraits> {
 public:
  static RowPtr GetTDHeroLevel(int32_t heroId, int32_t level);
  static int32_t GetTDHeroExp(int32_t heroId, int32_t level);  // 0 when there is no such row
  // The highest level above 0 among the hero's rows, else 0.
  static int32_t GetTDHeroMaxLevel(int32_t heroId);
  // The Exp of every level from curLevel to targetLevel (both included; a missing level adds
  // 0), wrapping as a 32-bit integer; 0 when curLevel is above targetLevel.
  static int32_t GetTDHeroNeedExp(int32_t heroId, int32_t curLevel, int32_t targetLevel);
  // The hero's rows from curLevel up, by ascending Level (file order among equal levels).
  static std::vector<RowPtr> GetTDHeroes(int32_t heroId, int32_t curLevel);
  // The level a hero at curLevel reaches with exp; exp comes back as the experience left
  // inside that level. A hero with no row from curLevel up stays at curLevel, exp unchanged.
  static int32_t GetTDHeroNextLevel(int32_t heroId, int32_t curLevel, int32_t& exp);
};

}  // namespace Pellon
