#pragma once
// Quarrin::Statistics: the result record of one battle. Made at the end of set-up, filled by
// the battle while it runs, completed by NotifyResult (result) and by the driver (frameCount),
// then handed to the game-over callback. Readers take it only after that callback.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle_sim/battle/enums.h"
#include "battle_sim/math/fix.h"

namespace Quarrin {

class Actor;
class BattleInfo;
class BattleManager;
class Unit;

class Statistics {
 public:
  class GroupInfo {
   public:
    virtual ~GroupInfo() = default;
    int32_t damage = 0;
    int32_t hpReduce = 0;
    int32_t id = 0;
    int32_t groupId = 0;
    bool isHero = false;
    int32_t origionNum = 0;
    int32_t dieNum = 0;
    int32_t level = 0;
    int32_t quality = 0;
    int32_t star = 0;
    int32_t oriHp = 0;
    bool isWall = false;
    bool isTurret = false;
    int32_t groupRow = 0;
    int32_t groupCol = 0;
  };

  class TurretInfo : public GroupInfo {
   public:
    struct BulletInfo {
      int32_t configId = 0;
      int32_t allBulletNum = 0;
      int32_t useBulletNum = 0;
      int32_t recBulletNum = 0;
    };
    int32_t useBulletNum = 0;
    int32_t turretType = 0;
    std::map<int32_t, int32_t> bullets;
    std::map<int32_t, BulletInfo> bulletInfos;

    void updateBulletAllNum(int32_t configId, int32_t num);
    void updateBulletUseNum(int32_t configId, int32_t num);
    void updateBulletRecNum(int32_t configId, int32_t num);
    void Clear();
  };

  class RageSkillCastInfo {
   public:
    int32_t heroID = 0;
    int32_t index = 0;
    int32_t frame = 0;
    bool isIgnoreHaveTargets = false;
    // Ascending by index.
    static int32_t Sort(const RageSkillCastInfo& a, const RageSkillCastInfo& b);
  };

  // Lines of the squads present at set-up, in squad-index order; the record owns them.
  std::vector<std::shared_ptr<GroupInfo>> atkGroup;
  std::vector<std::shared_ptr<GroupInfo>> defGroup;
  std::vector<std::shared_ptr<TurretInfo>> turretInfos;
  BattleType type = BattleType::Rpg;
  SubBattleType subType = SubBattleType::Normal;
  BattleResult result = BattleResult::Lose;
  int32_t dungeonID = 0;
  int64_t battleID = 0;
  int64_t atkRguid = 0;
  int64_t defRguid = 0;
  Fix battleTime;
  int32_t frameCount = 0;
  int32_t randomSeed = 0;
  // The scripted layer's own data; the battle never reads or writes it, nor Clear.
  std::any pvpData;
  int32_t attackerDieNum = 0;
  int32_t defenderDieNum = 0;
  // The scripted layer's report of the battle; the battle never touches it either.
  std::any battleReport;
  // The set-up record (cleared by the manager's clean-up).
  std::shared_ptr<const BattleInfo> battleInfo;
  int32_t plunderSliver = 0;
  int32_t plunderWood = 0;
  int32_t plunderFood = 0;
  int32_t plunderIron = 0;
  int32_t plunderCrystal = 0;
  int32_t plunderDragonCrystal = 0;
  std::vector<RageSkillCastInfo> rageSkillCastInfos;

  Statistics() = default;
  // Copies the battle's kind and ids and adds a line for every squad of the manager's actors.
  Statistics(BattleManager& manager, std::shared_ptr<const BattleInfo> info);

  void AddActor(Actor& actor);
  GroupInfo& CreateGroupInfo(Actor& actor);
  // kind 1: deaths of the unit's own camp, 2: of the other camp, otherwise both.
  int32_t GetUnitDieNum(const Unit& unit, int32_t kind) const;
  void Clear();
};

}  // namespace Quarrin
