/*
 * Builds the battle's score sheet: one line per squad, sorted by camp, and a bullet tally for each
 * turret on a wall station. The constructor copies the battle's identity from the record and sends
 * each of the manager's squads through AddActor, which hangs a raw pointer to the new line on the
 * squad. Unit code writes damage through that pointer and adds to the death counts directly. The
 * lists here hold the owning pointers, so nothing may use a squad's line once Clear has dropped
 * it.
 */
#include "battle_sim/battle/statistics.h"

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/logic_main.h"
#include "battle_sim/battle/records.h"
#include "buff_math.h"

namespace Quarrin {

// Bullet counts come from the scripts and the turret's trees: their sums wrap, never overflow.
using buffmath::WrapAdd;

// The one update that creates an entry; the other two ignore an id not entered here. Adding 5 and
// then 3 for one id leaves 8.
void Statistics::TurretInfo::updateBulletAllNum(int32_t configId, int32_t num) {
  auto it = bulletInfos.find(configId);
  if (it != bulletInfos.end()) {
    it->second.allBulletNum = WrapAdd(it->second.allBulletNum, num);
  } else {
    bulletInfos[configId] = BulletInfo{configId, num, 0, 0};
  }
}

void Statistics::TurretInfo::updateBulletUseNum(int32_t configId, int32_t num) {
  auto it = bulletInfos.find(configId);
  if (it != bulletInfos.end()) it->second.useBulletNum = WrapAdd(it->second.useBulletNum, num);
}

void Statistics::TurretInfo::updateBulletRecNum(int32_t configId, int32_t num) {
  auto it = bulletInfos.find(configId);
  if (it != bulletInfos.end()) it->second.recBulletNum = WrapAdd(it->second.recBulletNum, num);
}

void Statistics::TurretInfo::Clear() {
  bullets.clear();
  bulletInfos.clear();
}

// Compares instead of subtracting, so far-apart indexes cannot overflow.
int32_t Statistics::RageSkillCastInfo::Sort(const RageSkillCastInfo& a, const RageSkillCastInfo& b) {
  return a.index < b.index ? -1 : (a.index > b.index ? 1 : 0);
}

Statistics::Statistics(BattleManager& manager, std::shared_ptr<const BattleInfo> record) {
  // From here the record is read through the member, because the parameter is empty after the
  // move. It must not be null.
  battleInfo = std::move(record);
  const BattleInfo& info = *battleInfo;
  type = manager.battleType;
  subType = manager.subBattleType;
  dungeonID = info.dungeonID;
  battleID = info.battleID;
  atkRguid = info.atkRguid;
  defRguid = info.defRguid;
  for (const ActorPtr& a : manager.actors) AddActor(*a);
  randomSeed = info.randomSeed;
}

void Statistics::AddActor(Actor& actor) {
  if (actor.camp == Camp::Defender) {
    if (auto* wall = dynamic_cast<WallActor*>(&actor)) {
      GroupInfo& line = CreateGroupInfo(*wall);
      // The line just made is the last in defGroup, since this branch is for defenders.
      defGroup.back()->isWall = true;
      for (const UnitPtr& u : wall->units) {
        u->info = &line;
        // Each unit overwrites id and level, so the last one's stay. A wall without units keeps
        // the squad's id and level 0.
        line.id = u->configID;
        line.level = u->level.ToIntFloor();
      }
      return;
    }
    if (dynamic_cast<WallStationActor*>(&actor) && !actor.units.empty()) {
      if (auto* turret = dynamic_cast<TurretUnit*>(actor.units.front().get())) {
        auto record = std::make_shared<TurretInfo>();
        record->id = actor.id;
        // The turret's record doubles as its squad's line, so no group line is made. The raw
        // pointer outlives the move below, which hands over ownership without moving the object.
        actor.info = record.get();
        for (const BulletPtr& bullet : turret->bullets) {
          if (!bullet) continue;
          if (!record->bullets.emplace(bullet->id, bullet->num).second) {
            throw SetupError("turret " + std::to_string(actor.id) + " lists bullet " + std::to_string(bullet->id) +
                             " twice");
          }
          record->updateBulletAllNum(bullet->id, bullet->num);
        }
        record->turretType = static_cast<int32_t>(turret->turretType);
        turret->turretInfo = record.get();
        turretInfos.push_back(std::move(record));
        return;
      }
    }
  }
  // Attackers, and station squads not led by a turret, end up here.
  CreateGroupInfo(actor);
}

Statistics::GroupInfo& Statistics::CreateGroupInfo(Actor& actor) {
  auto line = std::make_shared<GroupInfo>();
  // The first unit speaks for the whole squad; an empty squad gets zeros.
  const Unit* first = actor.units.empty() ? nullptr : actor.units.front().get();
  line->level = first ? first->level.ToIntFloor() : 0;
  line->quality = first ? first->quality : 0;
  line->id = actor.id;
  line->groupId = actor.index;
  line->origionNum = static_cast<int32_t>(actor.units.size());
  line->isHero = actor.isHero;
  line->oriHp = first ? first->oriHp : 0;
  line->groupRow = actor.row;
  line->groupCol = actor.column;
  line->star = first ? first->star : 0;
  actor.info = line.get();
  auto& list = actor.camp == Camp::Defender ? defGroup : atkGroup;
  list.push_back(line);
  return *line;
}

// With 3 attackers and 5 defenders dead, an attacking unit gets 3 for kind 1, 5 for kind 2 and 8
// for other kinds.
int32_t Statistics::GetUnitDieNum(const Unit& unit, int32_t kind) const {
  const int32_t own = unit.camp == Camp::Attacker ? attackerDieNum : defenderDieNum;
  const int32_t other = unit.camp == Camp::Attacker ? defenderDieNum : attackerDieNum;
  if (kind == 1) return own;
  if (kind == 2) return other;
  return own + other;
}

void Statistics::Clear() {
  atkGroup.clear();
  defGroup.clear();
  for (auto& t : turretInfos) t->Clear();
  turretInfos.clear();
  battleInfo.reset();
  rageSkillCastInfos.clear();
}

}  // namespace Quarrin
