#pragma once
// The set-up record of a battle and the records that come with it. The scripts (or a headless
// set-up reader) fill a BattleInfo with ready-made units and hand it to LogicMain::BeginBattle;
// from then on the manager owns it and clears it in its clean-up.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_sim/battle/battle_config.h"
#include "battle_sim/battle/enums.h"
#include "battle_sim/battle/statistics.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/rect.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class Actor;
class BattleManager;
class IDebuger;
class IHpBar;
class IPathFinder;
class TreeWorkspace;

using WallHitPos = std::vector<std::vector<double>>;

// What a hero squad is and where it stands: one record from the set-up to the squad.
struct HeroPlacement {
  Camp camp = Camp::Attacker;
  int32_t index = 0;
  int32_t id = 0;
  std::string ai;
  int32_t row = 0;
  int32_t column = 0;
  int32_t rowNum = 0;
  int32_t columnNum = 0;
  int32_t star = 0;
};

struct HeroData : PlunderAmounts, HeroPlacement {
  std::shared_ptr<HeroUnit> unit;
  IHpBar* hpBar = nullptr;
  void Clear() {}
};

struct ArmyData {
  Camp camp = Camp::Attacker;
  int32_t row = 0;
  int32_t column = 0;
  UnitPtr unit;
  int32_t rowNum = 0;
  int32_t colNum = 0;
  Fix gridWidth;
  Fix gridHeight;
  // Shared between the copies of a wall's first record; null for every other unit.
  std::shared_ptr<WallHitPos> wallHitPos;
  void Clear() {
    unit.reset();
    if (wallHitPos) wallHitPos->clear();
    wallHitPos.reset();
  }
};

class TurretGroupData {
 public:
  Camp camp = Camp::Attacker;
  std::vector<ArmyData> datas;
  int32_t groupRow = 0;
  int32_t groupColumn = 0;
  int32_t id = 0;
  int32_t index = 0;
  IHpBar* hpBar = nullptr;
  UnitList GetUnits() const;
  void Clear();
};

class ArmyGroupData : public PlunderAmounts {
 public:
  Camp camp = Camp::Attacker;
  std::vector<ArmyData> datas;
  int32_t groupRow = 0;
  int32_t groupColumn = 0;
  int32_t rowNum = 0;
  int32_t columnNum = 0;
  AIType aiType = AIType::Figher;
  std::string ai;
  int32_t id = 0;
  int32_t index = 0;
  IHpBar* hpBar = nullptr;
  std::optional<std::vector<TurretGroupData>> turretGroups;
  UnitList GetUnits() const;
  void Clear();
};

class BarrackDevelopData {
 public:
  int32_t configId = 0;
  int32_t phyle = 0;
  int32_t level = 0;
};

struct ArmyDevelopData {
  int32_t proID = 0;
  int32_t level = 0;
  int32_t star = 0;
};

// A pending rage cast: fires in the logic frame `frame`.
class RageSkillCastInfo {
 public:
  HeroUnit* hero = nullptr;
  int32_t frame = 0;
  bool isIgnoreHaveTargets = false;
};

struct SummonData {
  BattleManager* manager = nullptr;
  std::vector<std::pair<int32_t, int32_t>> valueTypes;  // insertion order
  BattleType battleType = BattleType::Rpg;
  SubBattleType subBattleType = SubBattleType::Normal;
  Camp camp = Camp::Attacker;
  int32_t summonID = 0;
  int32_t soliderNum = 0;
  std::vector<Vector2> postions;
  std::vector<int32_t> indexs;
  int32_t effect = 0;
  std::shared_ptr<Actor> actor;
  int32_t id = 0;
  int32_t proID = 0;
  int32_t star = 0;
  int32_t level = 0;
};

class BattleInfo {
 public:
  std::vector<ArmyGroupData> armyGroups;
  std::vector<HeroData> heros;
  std::optional<std::vector<ArmyGroupData>> wallArmies;
  std::optional<std::vector<ArmyGroupData>> wallStationArmies;
  IPathFinder* pf = nullptr;
  int32_t h = 0;
  IDebuger* debuger = nullptr;
  int32_t randomSeed = 0;
  Rect battleArea;
  BattleType battleType = BattleType::Rpg;
  SubBattleType subBattleType = SubBattleType::Normal;
  Fix battleTime;
  int32_t DefParameter = 0;
  int64_t battleID = 0;
  int32_t dungeonID = 0;
  int64_t atkRguid = 0;
  int64_t defRguid = 0;
  // Borrowed; handed to the manager at set-up (the field is then null).
  TreeWorkspace* workspace = nullptr;
  int32_t bossMinDamage = 0;
  int32_t maxSliverPlunder = 0;
  int32_t maxWoodPlunder = 0;
  int32_t maxFoodPlunder = 0;
  int32_t maxIronMinePlunder = 0;
  int32_t maxCrystalPlunder = 0;
  int32_t maxDragonCrystalPlunder = 0;
  Fix sliverPlunderFactor;
  Fix woodPlunderFactor;
  Fix foodPlunderFactor;
  Fix ironPlunderFactor;
  Fix crystalPlunderFactor;
  Fix dragonCrystalPlunderFactor;
  std::optional<std::map<int32_t, BarrackDevelopData>> atkBarrackDeplop;
  std::optional<std::map<int32_t, BarrackDevelopData>> defBarrackDeplop;
  std::optional<std::map<int32_t, ArmyDevelopData>> atkArmyDevelopDatas;
  std::optional<std::map<int32_t, ArmyDevelopData>> defArmyDevelopDatas;
  bool isPlayBack = false;
  std::vector<Statistics::RageSkillCastInfo> rageSkillCastInfos;
  // The tables and rules this battle reads; the manager keeps its own copy.
  BattleConfig config;

  void Clear();
};

}  // namespace Quarrin
