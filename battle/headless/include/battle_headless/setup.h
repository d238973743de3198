#pragma once
// Battle set-up files: a JSON description of one battle for the headless runner (format in the
// README). Reading checks everything before a battle is built: every error names the file, the
// field's path and what was expected, e.g.
//   idle.json: squads[0].units[1].pos: expected an array of two fixed-point numbers
// Fixed-point values are text parsed by Fix's own parser (or whole numbers), never doubles.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "battle_sim/battle/enums.h"
#include "battle_sim/battle/records.h"
#include "battle_sim/battle/statistics.h"
#include "battle_sim/battle/unit_attribute.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/rect.h"
#include "battle_sim/math/vector2.h"

namespace battle_headless {

struct SkillSource;

// What a set-up may ask for at most; beyond these a file is refused before anything is built.
struct SetupCaps {
  static constexpr int64_t kAreaCells = 8192;       // path-finder cells along each side of the area
  static constexpr int32_t kBattleSeconds = 3600;   // battle.time
  static constexpr size_t kUnits = 10000;           // units placed by the file, every kind together
  static constexpr size_t kSkillsPerUnit = 64;      // skill ids of one unit type
  static constexpr size_t kTreeNameLength = 255;    // characters of a tree name
  static constexpr int32_t kFormationSide = 1000;   // a squad's or hero's rowNum and columnNum
};

class SetupFileError : public std::runtime_error {
 public:
  explicit SetupFileError(const std::string& what) : std::runtime_error(what) {}
};

// The stats a troop or hero row would give the unit factory.
struct UnitTypeDef {
  std::string name;
  std::string ai;  // the unit's tree
  Quarrin::ArmyType armyType = Quarrin::ArmyType::Fighter;
  Quarrin::UnitType unitType = Quarrin::UnitType::Small;
  int32_t configID = 0;
  int32_t proID = 0;
  int32_t quality = 0;
  int32_t star = 0;
  int32_t hp = 0;
  int32_t dodge = 0;
  int32_t critical = 0;
  int32_t hit = 0;
  int32_t tenacity = 0;
  int32_t phyleType = 0;
  int32_t heroType = 0;
  int32_t timePower = 0;  // milliseconds
  Quarrin::Fix level = Quarrin::Fix::One;
  Quarrin::Fix attack;
  Quarrin::Fix defense;
  Quarrin::Fix attackSpeed;
  Quarrin::Fix attackRange;
  Quarrin::Fix speed;
  Quarrin::Fix radius;
  Quarrin::Fix unitSpace;
  Quarrin::Fix width;
  Quarrin::Fix height;
  Quarrin::Fix battleLevel = Quarrin::Fix::One;
  Quarrin::Fix airHeight;
  Quarrin::Fix airTime;
  bool haveCorpse = true;
  bool canKnockback = false;
  bool canKnockfly = false;
  // Skill row ids, in the order the unit gets them (0 is skipped).
  std::vector<int32_t> skills;
};

// A cell block the scripts put down before the battle (AddBlockByPos).
struct BlockDef {
  Quarrin::Vector2 pos;
  Quarrin::Fix radius;
};

// What a squad's units carry off a wall per point of damage (the six plunder rates).
struct PlunderDef {
  Quarrin::Fix silverPlunder, woodPlunder, foodPlunder, ironPlunder, crystalPlunder, dragoncrystalPlunder;
};

struct UnitDef {
  std::string type;
  std::string path;  // of the record in the file, for errors found later
  int32_t index = 0;
  Quarrin::Vector2 pos;
};

struct HeroDef : Quarrin::HeroPlacement {
  UnitDef unit;
  PlunderDef plunder;
};

struct SquadDef {
  Quarrin::Camp camp = Quarrin::Camp::Attacker;
  int32_t index = 0;
  int32_t id = 0;
  Quarrin::AIType aiType = Quarrin::AIType::Figher;
  std::string ai;
  int32_t groupRow = 0;
  int32_t groupColumn = 0;
  int32_t rowNum = 0;
  int32_t columnNum = 0;
  std::vector<UnitDef> units;
  PlunderDef plunder;
};

// ---- siege: walls, turrets, stations, plunder; development maps ----

struct BulletDef {
  int32_t id = 0;
  int32_t num = 0;
  int32_t priority = 0;
  int32_t skill = 0;  // the skill row fired with it
  std::string path;
};

struct TurretDef {
  UnitDef unit;
  int32_t bulletNumOnceAtk = 0;
  int32_t canAtkTime = 0;
  int32_t turretType = 0;
  std::vector<BulletDef> bullets;
};

// What every defending group of a siege has: squad index, config id, grid cell.
struct SiegeGroupDef {
  int32_t index = 0;
  int32_t id = 0;
  int32_t groupRow = 0;
  int32_t groupColumn = 0;
};

struct TurretGroupDef : SiegeGroupDef {
  std::vector<TurretDef> turrets;
};

struct WallDef : SiegeGroupDef {
  int32_t destoryDefense = 0;
  UnitDef unit;
  // Sub-unit points; none makes the wall its own target.
  std::vector<Quarrin::Vector2> wallHitPos;
  std::vector<TurretGroupDef> turretGroups;
};

struct StationDef : SiegeGroupDef {
  int32_t wall = 0;  // index of the wall squad the soldiers stand on
  std::string ai;    // the squad's tree (optional)
  std::vector<UnitDef> units;
};

struct SiegeDef {
  Quarrin::Fix wallDamageFactor1;
  Quarrin::Fix wallDamageFactor2;
  int32_t maxSliverPlunder = 0, maxWoodPlunder = 0, maxFoodPlunder = 0, maxIronMinePlunder = 0,
          maxCrystalPlunder = 0, maxDragonCrystalPlunder = 0;
  Quarrin::Fix sliverPlunderFactor, woodPlunderFactor, foodPlunderFactor, ironPlunderFactor, crystalPlunderFactor,
      dragonCrystalPlunderFactor;
  std::vector<WallDef> walls;
  std::vector<StationDef> stations;
};

// Development of each side by race (barracks) and by army prototype, for summons.
struct DevelopDef {
  struct Barrack {
    int32_t race = 0, configId = 0, phyle = 0, level = 0;
  };
  struct Army {
    int32_t proID = 0, level = 0, star = 0;
  };
  std::optional<std::vector<Barrack>> atkBarrackDeplop, defBarrackDeplop;
  std::optional<std::vector<Army>> atkArmyDevelopDatas, defArmyDevelopDatas;
};

// Summons: what the army factory builds for a summon id (a skill's or buff's ArmyID1).
struct SummonDef {
  std::string path;  // of the record in the file, for errors found later
  int32_t id = 0;
  int32_t proID = 0;
  std::string type;  // a name of unitTypes
  Quarrin::AIType aiType = Quarrin::AIType::Figher;
  std::string ai;  // the squad's tree
  int32_t level = 1;
  int32_t star = 0;
};

struct BattleDef {
  Quarrin::BattleType type = Quarrin::BattleType::Rpg;
  Quarrin::SubBattleType subType = Quarrin::SubBattleType::Normal;
  Quarrin::Fix time;
  Quarrin::Rect area;
  Quarrin::Fix cell;
  std::optional<int32_t> seed;
  // The damage rule's defence parameter (the game's value; default 0).
  Quarrin::Fix defParameter;
};

struct Setup {
  std::string fileName;  // as given, for error texts
  BattleDef battle;
  std::filesystem::path trees;  // resolved against the file's folder
  // The folder of the skill and buff tables (Skill.txt, Buff.txt, SkillValueType.txt), resolved
  // the same way; empty when the set-up names none.
  std::filesystem::path tables;
  // Resolved tables: the rows embedded in the file ("resolvedTables"), in place of a folder.
  std::shared_ptr<const SkillSource> resolvedTables;
  std::vector<UnitTypeDef> unitTypes;
  std::vector<HeroDef> heroes;
  std::vector<SquadDef> squads;
  std::vector<BlockDef> blocks;
  std::vector<SummonDef> summons;
  std::optional<SiegeDef> siege;
  DevelopDef develop;
  // A replay (replay.h): the recorded rage casts, fired at their frames in place of hand casts.
  bool isPlayBack = false;
  std::vector<Quarrin::Statistics::RageSkillCastInfo> rageSkillCastInfos;

  const UnitTypeDef* FindUnitType(std::string_view name) const;
  const SummonDef* FindSummon(int32_t id) const;
  // "<file>: <path>: <message>".
  SetupFileError Error(std::string_view path, std::string_view message) const;
};

// Parses set-up text; `baseDir` resolves the trees folder (which must exist when checkTrees).
Setup ParseSetup(std::string_view text, std::string_view fileName, const std::filesystem::path& baseDir,
                 bool checkTrees = true);
// Reads and parses a set-up file.
Setup ReadSetup(const std::filesystem::path& file);

}  // namespace battle_headless
