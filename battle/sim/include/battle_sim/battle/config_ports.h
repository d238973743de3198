#pragma once
// What the battle reads of skills and buffs. The config tables implement these ports; the
// simulation never parses a table file. A config handed to a skill belongs to that skill (its
// buff slots are its own), and every value read from it stays the same for the whole battle.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle_sim/math/fix.h"

namespace Quarrin {

// Parameter kinds of skills, buffs and summons; 0 is not a value type.
enum class SkillValueType : int32_t {
  Atk = 1, AtkPer = 2, MaxAtkPer = 3, Def = 4, DefPer = 5, MaxDefPer = 6, Hp = 7, HpPer = 8, MaxHpPer = 9,
  Crt = 10, CrtPer = 11, MaxCrtPer = 12, Dod = 13, DodPer = 14, MaxDodPer = 15, RedDamPer = 16,
  MaxRedDamPer = 17, RedCrtPer = 18, MaxRedCrtPer = 19, DamPer = 20, MaxDamPer = 21, MoveSpd = 22,
  MoveSpdPer = 23, MaxMoveSpdPer = 24, AtkSpd = 25, AtkSpdPer = 26, MaxAtkSpdPer = 27, HitRatePer = 28,
  MaxHitRatePer = 29, AtkRang = 30, AtkRangPer = 31, MaxAtkRang = 32, MaxAtkRangPer = 33, HpLim = 34,
  HpLimPer = 35, MaxHpLim = 36, MaxHpLimPer = 37, SkillRedDamPer = 38, MaxSkillRedDamPer = 39, Msec = 40,
  Lev = 41, Num = 42, ArmyID1 = 43, ArmyID2 = 44, ArmyID3 = 45, ArmyID4 = 46, HeroID = 47, SoliderNum = 48,
  SkillID = 49, BuffID = 50, Rage = 51, Phyle = 52, AttackTime = 53, NormalAtkCd = 54, ExcuteNormalHp = 55,
  ExcuteHeroHp = 56, ExcuteBossHp = 57, ActDam = 58, NtkAoeRate = 59, NtkAoeProb = 60, NtkAoeSwitch = 61,
  NtkRate = 62, RangeAtkTarget = 63, CastTime = 64, BuffDaPer = 65, ArmyClassAddPer = 66, AdTakeCure = 67,
  AdTakeCurePer = 68, MaxAdTakeCure = 69, MaxAdTakeCurePer = 70, NtkPenetrateRate = 71, NtkPenetrateProb = 72,
  NtkPenetrateSwitch = 73, NtkCrtRat = 74, Probability = 75, MultipleDamage = 76, CounteRat = 77,
  MultipleBetweenTime = 78, KnockOffDis = 79, KnockFlyDis = 80, MaxCount = 81, TauntRange = 82,
  ReturnDamage = 83, StatisticBuffID = 84, ExtraCriticalFactor = 85, DamageFactor1 = 86, DamageFactor2 = 87,
  DamageFactor3 = 88, SummonLevel = 89, SummonStar = 90, NtkDamageAddTime = 91, RageIncrease = 92,
  StraightDamage = 93, StraightDamagePer = 94, StraightDefence = 95, StraightDefencePer = 96,
};

// Integer values by key, enumerated in the order the keys were first added (the order of the
// configuration text). Keys are unique; a small flat list, since a row holds a handful of them.
template <class Key>
class OrderedValueMap {
 public:
  using Entry = std::pair<Key, int32_t>;

  // False (and nothing changed) when the key is already present.
  bool Add(Key key, int32_t value) {
    if (Find(key)) return false;
    m_Entries.emplace_back(key, value);
    return true;
  }
  // Sets the value, appending the key when it is new.
  void Set(Key key, int32_t value) {
    for (auto& e : m_Entries)
      if (e.first == key) {
        e.second = value;
        return;
      }
    m_Entries.emplace_back(key, value);
  }
  void clear() { m_Entries.clear(); }
  const int32_t* Find(Key key) const {
    for (const auto& e : m_Entries)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  bool ContainsKey(Key key) const { return Find(key) != nullptr; }
  bool TryGetValue(Key key, int32_t& value) const {
    const int32_t* v = Find(key);
    if (v) value = *v;
    return v != nullptr;
  }
  size_t size() const { return m_Entries.size(); }
  bool empty() const { return m_Entries.empty(); }
  auto begin() const { return m_Entries.begin(); }
  auto end() const { return m_Entries.end(); }
  bool operator==(const OrderedValueMap&) const = default;

 private:
  std::vector<Entry> m_Entries;
};

// Parameter values by value type.
using ValueTypeMap = OrderedValueMap<SkillValueType>;

struct IBuffConfig;
using BuffConfigPtr = std::shared_ptr<IBuffConfig>;
using BuffConfigList = std::vector<BuffConfigPtr>;

// One buff description, as plain values: the table-read, in-memory and test configs only fill
// it. Times are milliseconds, ranges whole world units as Fix, chances parts per 10,000. The
// destructor is virtual because the table-read config extends it with what its reading found.
struct IBuffConfig {
  virtual ~IBuffConfig() = default;

  void AddSeriesBuff(BuffConfigPtr buffConfig) {
    if (!seriesBuffs) seriesBuffs.emplace();
    seriesBuffs->push_back(std::move(buffConfig));
  }

  int32_t id = 0;
  std::string behavior;
  std::string name;
  int32_t status = 0;
  int32_t effect = 0;
  ValueTypeMap valueTypes;
  int32_t probability = 0;
  int32_t triggerType = 0;
  int32_t interval = 0;
  int32_t attachType = 0;
  int32_t attachTargetType = 0;
  Fix attachRange;
  int32_t phyle = 0;
  int32_t armyType = 0;
  int32_t armyQuality = 0;
  Fix affectRange;
  int32_t valueSource = 0;
  int32_t limitType = 0;
  int32_t limitNum = 0;
  // Follow-up buffs; none until the first is added.
  std::optional<BuffConfigList> seriesBuffs;
  int32_t time = 0;
  int32_t superposition = 0;
  int32_t mutexGroup = 0;
  int32_t priority = 0;
  std::string triggerDesc;
  std::string floatImage;
  std::string triggerFloatImage;
};

// One skill. The ten buff slots are this config's own: a config serves one skill of one unit.
class ISkillConfig {
 public:
  virtual ~ISkillConfig() = default;

  virtual int32_t id() const = 0;
  virtual const std::string& name() const = 0;
  virtual const std::string& behavior() const = 0;
  virtual const std::string& subBehavior() const = 0;
  virtual int32_t range() const = 0;
  virtual int32_t targetType() const = 0;
  virtual int32_t cd() const = 0;
  virtual const ValueTypeMap& valueTypes() const = 0;
  virtual const BuffConfigPtr& buffConfig1() const = 0;
  virtual void buffConfig1(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& buffConfig2() const = 0;
  virtual void buffConfig2(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& buffConfig3() const = 0;
  virtual void buffConfig3(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& buffConfig4() const = 0;
  virtual void buffConfig4(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& buffConfig5() const = 0;
  virtual void buffConfig5(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& hurtBuffConfig1() const = 0;
  virtual void hurtBuffConfig1(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& hurtBuffConfig2() const = 0;
  virtual void hurtBuffConfig2(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& hurtBuffConfig3() const = 0;
  virtual void hurtBuffConfig3(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& hurtBuffConfig4() const = 0;
  virtual void hurtBuffConfig4(BuffConfigPtr value) = 0;
  virtual const BuffConfigPtr& hurtBuffConfig5() const = 0;
  virtual void hurtBuffConfig5(BuffConfigPtr value) = 0;
  virtual int32_t skillType() const = 0;
  virtual int32_t findTarget() const = 0;
  virtual const std::string& findValue() const = 0;
  virtual int32_t rangeType() const = 0;
  virtual int32_t damamgeFrom() const = 0;
};
using SkillConfigPtr = std::shared_ptr<ISkillConfig>;

class ISkillTable {
 public:
  virtual ~ISkillTable() = default;
  // A new config of the row with that id (empty buff slots), or null when there is none.
  virtual SkillConfigPtr GetData(int32_t key) const = 0;
};

class ISkillValueTypeConfig {
 public:
  virtual ~ISkillValueTypeConfig() = default;
  virtual int32_t id() const = 0;
  virtual const std::string& code() const = 0;
  virtual int32_t type() const = 0;
};
using SkillValueTypeConfigPtr = std::shared_ptr<const ISkillValueTypeConfig>;

class ISkillValueTypeTable {
 public:
  virtual ~ISkillValueTypeTable() = default;
  virtual SkillValueTypeConfigPtr GetData(int32_t key) const = 0;
  virtual SkillValueTypeConfigPtr GetDataByCode(const std::string& code) const = 0;
};

class IBuffTable {
 public:
  virtual ~IBuffTable() = default;
  virtual BuffConfigPtr GetData(int32_t key) const = 0;
};

}  // namespace Quarrin
