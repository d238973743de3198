/*
 * Turns the army groups on the deployment field into the JSON set-up of a battle. DeploySetupJson
 * builds the field form and DeploySiegeSetupJson the siege form; the latter needs a SiegeWall
 * whose rows and points are already filled, which is the work of LoadSiegeWall. Both walk the
 * groups in order and share three things with their helpers: the unitTypes object, a running squad
 * index and a running unit index. Squads refer to their stats by type name, so a type is stored
 * once however many units use it. Data that cannot make a battle stops the build with
 * DeploySetupError, while LoadSiegeWall hands its message back as text.
 */
#include "battle_view/deploy/deploy_setup.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>

#include "battle_view/deploy/deploy_state.h"
#include "battle_view/deploy/seige_army_group.h"
#include "battle_view/rpg_army_group.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "tables/td_army.h"
#include "tables/td_battle_scene.h"
#include "tables/td_hero.h"
#include "tables/td_wall.h"

namespace battle_view {

namespace {

using ojson = nlohmann::ordered_json;

// Gives error messages their subject, for example "player group of hero 12".
std::string GroupName(const RpgArmyGroup& g) {
  return std::string(g.isPlayer ? "player" : "enemy") + (g.isHero ? " group of hero " : " group of army ") +
         std::to_string(g.id);
}

// The row's stats as one unit type of the set-up.
template <class Row>
ojson UnitType(const Row& row, const Pellon::TDArmyPro& pro) {
  // A template because it serves both the Army and the ArmyInst row, which share accessor names.
  // The row gives the stats of the level, the prototype gives body, spacing and AI. Decimals and
  // the attack value go out as text, while hp, level and ids stay JSON numbers.
  ojson t;
  t["ai"] = std::string(pro.unitAI());
  t["armyType"] = pro.armyType();
  t["hp"] = row.hp();
  t["unitType"] = pro.unitType();
  t["speed"] = FloatText(row.speed());
  t["radius"] = FloatText(pro.avoidRadii());
  t["unitSpace"] = FloatText(pro.distance());
  t["configID"] = row.id();
  t["proID"] = pro.id();
  t["level"] = row.level();
  t["attack"] = std::to_string(row.attack());
  t["attackSpeed"] = FloatText(row.attackSpeed());
  t["attackRange"] = FloatText(row.attackRange());
  t["width"] = FloatText(pro.width());
  t["height"] = FloatText(pro.height());
  // An id of 0 marks an unused slot and is dropped, so the list keeps the order of the slots but
  // not their positions: slots 5, 0, 7 give [5, 7].
  ojson skills = ojson::array();
  for (int32_t id : {row.skill1(), row.skill2(), row.skill3(), row.skill4(), row.skill5(), row.skill6()})
    if (id != 0) skills.push_back(id);
  t["skills"] = std::move(skills);
  return t;
}

// The hero and hero-instance tables keep some stats as whole numbers, some as floats.
std::string NumberText(int32_t v) { return std::to_string(v); }
// Overload resolution picks the right form inside HeroType for either row. Passing a whole number
// through FloatText instead would round it to float precision, so 16777217 would come out as
// 16777216.
std::string NumberText(float v) { return FloatText(v); }

// A hero row's stats as one unit type: the hero form of the sample battles.
template <class Row>
ojson HeroType(const Row& row, const Pellon::TDHeroPro& pro) {
  // Differs from UnitType in that armyType and unitType are fixed rather than read from the
  // prototype, nine skill slots are read instead of six, and an empty unit AI falls back to
  // "unit/hero".
  ojson t;
  t["ai"] = pro.unitAI().empty() ? std::string("unit/hero") : std::string(pro.unitAI());
  t["armyType"] = "Hero";
  t["hp"] = row.hp();
  t["unitType"] = 4;
  t["configID"] = row.id();
  t["proID"] = pro.id();
  t["heroType"] = pro.heroType();
  t["timePower"] = row.timePower();
  t["level"] = row.level();
  t["attack"] = std::to_string(row.attack());
  t["attackSpeed"] = FloatText(row.attackSpeed());
  t["attackRange"] = NumberText(row.attackRange());
  t["speed"] = FloatText(row.speed());
  t["radius"] = FloatText(pro.avoidRadii());
  t["unitSpace"] = FloatText(pro.distance());
  t["width"] = FloatText(pro.width());
  t["height"] = FloatText(pro.height());
  ojson skills = ojson::array();
  for (int32_t id : {row.skill1(), row.skill2(), row.skill3(), row.skill4(), row.skill5(), row.skill6(), row.skill7(),
                     row.skill8(), row.skill9()})
    if (id != 0) skills.push_back(id);
  t["skills"] = std::move(skills);
  return t;
}

// A coordinate inside [0, size]: a model standing past the area's edge stands on it.
std::string Coordinate(float v, float size) {
  // NaN has to go first, because std::clamp would hand it straight back. The max keeps the upper
  // bound from falling below the lower one, which std::clamp does not allow. With size 40, -0.5
  // gives "0", 12.5 gives "12.5" and 41.25 gives "40".
  if (!std::isfinite(v)) v = 0;
  return FloatText(std::clamp(v, 0.0f, std::max(0.0f, size)));
}

// One hero squad: the hero stands where its model stands.
ojson HeroJson(const RpgArmyGroup& g, const DeployBattle& battle, bool playerAttacks, ojson& unitTypes, int32_t index,
               int32_t& unitIndex, HandedModels* handed) {
  const Pellon::TDHeroPro* pro = g.heroProConfig.get();
  if (!pro) throw DeploySetupError(GroupName(g) + ": no prototype row in HeroPro");
  // The prefix keeps the two tables apart: row 7 of Hero becomes "hero7" and row 7 of HeroInst
  // becomes "heroinst7". When both rows are set, the Hero row wins.
  std::string typeName;
  if (const Pellon::TDHero* row = g.heroConfig.get()) {
    typeName = "hero" + std::to_string(row->id());
    if (!unitTypes.contains(typeName)) unitTypes[typeName] = HeroType(*row, *pro);
  } else if (const Pellon::TDHeroInst* inst = g.instHeroConfig.get()) {
    typeName = "heroinst" + std::to_string(inst->id());
    if (!unitTypes.contains(typeName)) unitTypes[typeName] = HeroType(*inst, *pro);
  } else {
    throw DeploySetupError(GroupName(g) + ": no row " + std::to_string(g.id) + " in " + (g.isEnemy ? "HeroInst" : "Hero"));
  }
  // Only the first model counts for a hero. front() relies on the caller having skipped groups
  // with no objects; the reference itself can still be null, hence the check below.
  const engine::SceneObject* model = g.objs.front().get();
  if (!model) throw DeploySetupError(GroupName(g) + ": its model is gone");
  const engine::Vector3 p = model->transform().position();
  // One entry is added for each group unit written, in the same order as the unit indices. If the
  // list starts empty, entry 0 therefore belongs to unit 1. The cast is needed because the list
  // holds non-const pointers.
  if (handed) handed->emplace_back(typeName, const_cast<engine::SceneObject*>(model));
  ojson h;
  // Comparing the two flags covers all four cases. If the player defends, a player group gives
  // true == false, so Defender, and an enemy group gives false == false, so Attacker.
  h["camp"] = g.isPlayer == playerAttacks ? "Attacker" : "Defender";
  h["index"] = index;
  h["id"] = g.id;
  h["ai"] = pro->ai().empty() ? std::string("squad/hero") : std::string(pro->ai());
  // Cells left of or below the grid's start are pulled to 0, and the counts are held to 0 to 1000,
  // so a row of -1 is written as 0.
  h["row"] = std::max(0, g.rect.row);
  h["column"] = std::max(0, g.rect.column);
  h["rowNum"] = std::clamp(g.rect.rowNum, 0, 1000);
  h["columnNum"] = std::clamp(g.rect.columnNum, 0, 1000);
  // The model's world x and z become area coordinates by subtracting the area's corner: x = 12
  // with left = -8 gives 20. The index is raised before use, so unit numbers start at 1.
  h["unit"] = ojson{{"type", typeName},
                    {"index", ++unitIndex},
                    {"pos", {Coordinate(p.x - battle.left, battle.width), Coordinate(p.z - battle.bottom, battle.depth)}}};
  return h;
}

// The siege counterpart of GroupName; it names the side by attacker or defender, since that flag
// is what sets the camp here.
std::string SiegeGroupName(const SeigeArmyGroup& g) {
  return std::string(g.isAttakcer ? "attacker" : "defender") +
         (g.groupUnitType == SeigeArmyGroup::UnitType::Hero ? " group of hero " : " group of army ") +
         std::to_string(g.id);
}

// Expects coordinates already measured from the area's corner. ModelPos subtracts the corner
// before calling it, whereas the wall, turret and garrison points are passed in as stored.
ojson Pos(float x, float y, const DeployBattle& battle) {
  return {Coordinate(x, battle.width), Coordinate(y, battle.depth)};
}

ojson ModelPos(const engine::SceneObject& model, const DeployBattle& battle) {
  const engine::Vector3 p = model.transform().position();
  return Pos(p.x - battle.left, p.z - battle.bottom, battle);
}

// Amounts are written as decimal text, so a reader need not pass them through a floating-point
// number.
ojson PlunderJson(const SeigeArmyGroup& g) {
  return ojson{{"silverPlunder", g.silverPlunder.ToDecimalString()},   {"woodPlunder", g.woodPlunder.ToDecimalString()},
               {"foodPlunder", g.foodPlunder.ToDecimalString()},       {"ironPlunder", g.ironPlunder.ToDecimalString()},
               {"crystalPlunder", g.crystalPlunder.ToDecimalString()}, {"dragoncrystalPlunder", g.dragoncrystalPlunder.ToDecimalString()}};
}

// The unit list of a siege group: the unit type of its player row, else of its instance row
// (added once), and one unit per live model, at most `most` of them.
template <class Row, class Inst, class Pro, class TypeOf>
ojson SiegeUnitsJson(const SeigeArmyGroup& g, const Row* row, const Inst* inst, const Pro& pro, TypeOf typeOf,
                     const char* rowName, const char* instName, const DeployBattle& battle, ojson& unitTypes,
                     int32_t& unitIndex, size_t most, HandedModels* handed) {
  // The result has three cases that callers must tell apart: null when the group has neither row,
  // an empty array when it has a row but no live model, and otherwise the units. The type is
  // registered before the models are looked at, so it can be present without any unit using it.
  std::string typeName;
  if (row) {
    typeName = rowName + std::to_string(row->id());
    if (!unitTypes.contains(typeName)) unitTypes[typeName] = typeOf(*row, pro);
  } else if (inst) {
    typeName = instName + std::to_string(inst->id());
    if (!unitTypes.contains(typeName)) unitTypes[typeName] = typeOf(*inst, pro);
  } else {
    return nullptr;
  }
  ojson units = ojson::array();
  // Dead references are passed over without using up an index, so unit numbers stay consecutive.
  // With unitIndex at 4 and the second of three models gone, the two units get 5 and 6.
  for (const auto& obj : g.objs)
    if (engine::SceneObject* model = obj.get(); model && units.size() < most) {
      units.push_back(ojson{{"type", typeName}, {"index", ++unitIndex}, {"pos", ModelPos(*model, battle)}});
      if (handed) handed->emplace_back(typeName, model);
    }
  return units;
}

// A siege hero squad: the hero stands where its model stands.
ojson SiegeHeroJson(const SeigeArmyGroup& g, const DeployBattle& battle, ojson& unitTypes, int32_t index,
                    int32_t& unitIndex, HandedModels* handed) {
  const Pellon::TDHeroPro* pro = g.heroProConfig.get();
  if (!pro) throw DeploySetupError(SiegeGroupName(g) + ": no prototype row in HeroPro");
  // A function template cannot be passed as an argument by itself, so a generic lambda wraps it;
  // it is then instantiated for whichever row type SiegeUnitsJson hands over.
  const auto heroType = [](const auto& r, const Pellon::TDHeroPro& p) { return HeroType(r, p); };
  ojson units = SiegeUnitsJson(g, g.heroConfig.get(), g.heroinstConfig.get(), *pro, heroType, "hero", "heroinst", battle,
                               unitTypes, unitIndex, 1, handed);
  // The null test must come before the empty() test, because empty() is also true for a JSON null
  // and a missing row would then be reported as a missing model.
  if (units.is_null())
    throw DeploySetupError(SiegeGroupName(g) + ": no row " + std::to_string(g.id) + " in " +
                           (g.playerType == 2 ? "HeroInst" : "Hero"));
  if (units.empty()) throw DeploySetupError(SiegeGroupName(g) + ": its model is gone");
  ojson h;
  h["camp"] = g.isAttakcer ? "Attacker" : "Defender";
  h["index"] = index;
  h["id"] = g.id;
  h["ai"] = pro->ai().empty() ? std::string("squad/hero") : std::string(pro->ai());
  h["row"] = std::max(0, g.rect.row);
  h["column"] = std::max(0, g.rect.column);
  // A siege hero stands on 2 x 2 cells whatever its prototype says.
  h["rowNum"] = 2;
  h["columnNum"] = 2;
  // The limit of 1 passed above means the array holds exactly one unit at this point.
  h["unit"] = std::move(units[0]);
  return h;
}

ojson SiegeSquadJson(const SeigeArmyGroup& g, const DeployBattle& battle, ojson& unitTypes, int32_t index,
                     int32_t& unitIndex, HandedModels* handed) {
  const Pellon::TDArmyPro* pro = g.armyProConfig.get();
  if (!pro) throw DeploySetupError(SiegeGroupName(g) + ": no prototype row in ArmyPro");
  // Checked only when the group has a row, so that a group without one gets the missing-row
  // message further down. Running it before SiegeUnitsJson means an unusable kind adds neither
  // types nor unit numbers.
  if ((g.armyConfig || g.armyinstConfig) && (pro->aiType() < 1 || pro->aiType() > 3))
    throw DeploySetupError(SiegeGroupName(g) + ": ArmyPro row " + std::to_string(pro->id()) + ": AiType " +
                           std::to_string(pro->aiType()) + " is no squad kind (1 to 3)");
  const auto unitType = [](const auto& r, const Pellon::TDArmyPro& p) { return UnitType(r, p); };
  // Passing the object count as the limit means no live model is cut off.
  ojson units = SiegeUnitsJson(g, g.armyConfig.get(), g.armyinstConfig.get(), *pro, unitType, "army", "inst", battle,
                               unitTypes, unitIndex, g.objs.size(), handed);
  if (units.is_null())
    throw DeploySetupError(SiegeGroupName(g) + ": no row " + std::to_string(g.id) + " in " +
                           (g.playerType == 2 ? "ArmyInst" : "Army"));
  ojson s;
  s["camp"] = g.isAttakcer ? "Attacker" : "Defender";
  s["index"] = index;
  s["id"] = g.id;
  s["aiType"] = pro->aiType();
  s["ai"] = std::string(pro->ai());
  s["groupRow"] = std::max(0, g.rect.row);
  s["groupColumn"] = std::max(0, g.rect.column);
  s["rowNum"] = std::clamp(g.rect.rowNum, 0, 1000);
  s["columnNum"] = std::clamp(g.rect.columnNum, 0, 1000);
  // Unlike a hero, a squad whose models are all gone is still written, with an empty unit list.
  s["units"] = std::move(units);
  // Only attackers carry plunder away.
  if (g.isAttakcer) s["plunder"] = PlunderJson(g);
  return s;
}

// Writes the wall unit and, when there are turret positions, one group holding all turrets.
// `index` is an output: it leaves as the last squad number used here, so the caller can number the
// garrison after it. unitIndex carries on from the units of the army groups.
ojson WallJson(const SiegeWall& w, const DeployBattle& battle, ojson& unitTypes, int32_t& index, int32_t& unitIndex) {
  const Pellon::TDWallArmyInst* wall = w.wall.get();
  if (!wall) throw DeploySetupError("the siege wall has no WallArmyInst row");
  if (wall->blood() < 1)
    throw DeploySetupError("WallArmyInst row " + std::to_string(wall->id()) + ": Blood " + std::to_string(wall->blood()) +
                           " gives the wall no hit points");
  const std::string wallType = "wall" + std::to_string(wall->id());
  // Body size, spacing and AI are fixed values here; only hit points, level, defense and id come
  // from the row. A speed of "0" goes with the idle AI, as a wall does not move.
  unitTypes[wallType] = ojson{{"ai", "unit/idle"},      {"armyType", "Wall"}, {"hp", wall->blood()},
                              {"unitType", 6},          {"configID", wall->id()}, {"level", wall->level()},
                              {"defense", std::to_string(wall->defense())},      {"speed", "0"},
                              {"radius", "0.5"},        {"unitSpace", "1"},   {"haveCorpse", false}};
  ojson out;
  out["index"] = w.index;
  out["id"] = wall->id();
  out["destoryDefense"] = wall->defense1();
  out["unit"] = ojson{{"type", wallType}, {"index", ++unitIndex}, {"pos", Pos(w.pos[0], w.pos[1], battle)}};
  ojson hits = ojson::array();
  for (const auto& p : w.hitPos) hits.push_back(Pos(p[0], p[1], battle));
  out["wallHitPos"] = std::move(hits);
  index = w.index;
  ojson groups = ojson::array();
  // The turret rows are required only when there are turrets to place; otherwise turretGroups is
  // written as an empty list.
  if (!w.turrets.empty()) {
    const Pellon::TDTurretArmy* t = w.turret.get();
    const Pellon::TDTurretArmyPro* pro = w.turretPro.get();
    const Pellon::TDBulletArmy* bullet = w.bullet.get();
    if (!t || !pro || !bullet) throw DeploySetupError("the wall's turrets lack their TurretArmy, TurretArmyPro or BulletArmy row");
    if (pro->turretType() < 0 || pro->turretType() > 4)
      throw DeploySetupError("TurretArmyPro row " + std::to_string(pro->id()) + ": TurretType " +
                             std::to_string(pro->turretType()) + " is no turret kind (0 to 4)");
    if (bullet->skillID() < 1)
      throw DeploySetupError("BulletArmy row " + std::to_string(bullet->id()) + ": SkillID " +
                             std::to_string(bullet->skillID()) + " names no skill");
    // Ruling out negative factors here means the bullet product below needs only an upper limit.
    if (t->bulletNumber() < 0 || t->attackTimes() < 0 || t->hp() < 1)
      throw DeploySetupError("TurretArmy row " + std::to_string(t->id()) + ": Hp, BulletNumber and AttackTimes must not be " +
                             "negative and Hp at least 1");
    const std::string turretType = "turret" + std::to_string(t->id());
    unitTypes[turretType] = ojson{{"ai", pro->stationAI().empty() ? std::string("unit/turret") : std::string(pro->stationAI())},
                                  {"armyType", "Turret"},
                                  {"hp", t->hp()},
                                  {"unitType", 7},
                                  {"configID", t->id()},
                                  {"level", t->level()},
                                  {"attack", std::to_string(t->attack())},
                                  {"attackSpeed", FloatText(t->attackSpeed())},
                                  {"attackRange", FloatText(t->attackRange())},
                                  {"speed", "0"},
                                  {"radius", "0.5"},
                                  {"unitSpace", "1"},
                                  {"width", FloatText(pro->width())},
                                  {"height", FloatText(pro->height())},
                                  {"haveCorpse", false}};
    // Each turret carries the bullets of all its attacks.
    const int64_t bullets = static_cast<int64_t>(t->bulletNumber()) * t->attackTimes();
    // The product is formed in 64 bits because two valid int32 values can exceed the range: 50000
    // x 50000 is 2500000000, above 2147483647.
    if (bullets > INT32_MAX) throw DeploySetupError("TurretArmy row " + std::to_string(t->id()) + ": too many bullets");
    ojson g;
    g["index"] = ++index;
    g["id"] = t->id();
    ojson units = ojson::array();
    // The bullet stock is per turret, not shared by the group: 3 bullets an attack and 20 attacks
    // give each turret a num of 60.
    for (const auto& p : w.turrets)
      units.push_back(ojson{{"type", turretType},
                            {"index", ++unitIndex},
                            {"pos", Pos(p[0], p[1], battle)},
                            {"bulletNumOnceAtk", t->bulletNumber()},
                            {"canAtkTime", t->attackTimes()},
                            {"turretType", pro->turretType()},
                            {"bullets", ojson::array({ojson{{"id", bullet->id()},
                                                            {"num", bullets},
                                                            {"priority", bullet->priority()},
                                                            {"skill", bullet->skillID()}}})}});
    g["units"] = std::move(units);
    groups.push_back(std::move(g));
  }
  out["turretGroups"] = std::move(groups);
  return out;
}

// The set-up's battle block and lists, shared by the field and siege forms.
ojson SetupJson(const DeployBattle& battle, const char* subType, ojson unitTypes, ojson heroes, ojson squads) {
  // The ordered JSON type keeps keys in the order they are inserted, so the order of the
  // statements here is the order in the output. The lists are taken by value so that callers can
  // move them in.
  ojson b;
  b["type"] = battle.battleType;
  b["subType"] = subType;
  b["time"] = std::to_string(std::clamp(battle.seconds, 1, 3600));
  // The area starts at 0, 0 because positions are written relative to its corner.
  b["area"] = {"0", "0", FloatText(battle.width), FloatText(battle.depth)};
  b["cell"] = "1";
  // The key is left out altogether when no seed is set.
  if (battle.seed) b["seed"] = *battle.seed;
  ojson out;
  out["format"] = 1;
  out["battle"] = std::move(b);
  out["trees"] = battle.trees;
  out["tables"] = battle.tables;
  out["unitTypes"] = std::move(unitTypes);
  // An empty hero list is omitted, while squads is written even when empty.
  if (!heroes.empty()) out["heroes"] = std::move(heroes);
  out["squads"] = std::move(squads);
  return out;
}

}  // namespace

// Numbers the army groups first, then the wall, its turrets and last the garrison, each continuing
// the same counters. Only models of the army groups go into `handed`; wall, turret and garrison
// units have no entry there.
ojson DeploySiegeSetupJson(const std::vector<SeigeArmyGroup*>& groups, const SiegeWall& wall,
                           const DeployBattle& battle, HandedModels* handed) {
  // Written as "not greater than 0" so that NaN is refused as well, which a "<= 0" test would let
  // through.
  if (!(battle.width > 0) || !(battle.depth > 0))
    throw DeploySetupError("the deployment's battle area is empty (" + FloatText(battle.width) + " x " +
                           FloatText(battle.depth) + ")");
  ojson unitTypes = ojson::object();
  ojson heroes = ojson::array();
  ojson squads = ojson::array();
  int32_t squadIndex = 0, unitIndex = 0;
  for (SeigeArmyGroup* g : groups) {
    // A skipped group takes no squad number. The objs test also means the helpers are called only
    // with at least one reference.
    if (!g || !g->owner().active() || g->objs.empty()) continue;
    // Heroes and squads draw from one counter although they land in separate lists: hero, army,
    // hero gives heroes 1 and 3 and squad 2.
    if (g->groupUnitType == SeigeArmyGroup::UnitType::Hero)
      heroes.push_back(SiegeHeroJson(*g, battle, unitTypes, ++squadIndex, unitIndex, handed));
    else
      squads.push_back(SiegeSquadJson(*g, battle, unitTypes, ++squadIndex, unitIndex, handed));
  }
  // Works on a copy because the caller's wall is const and the index may have to move. With five
  // groups a wall index of 3 becomes 6, while 10 stays 10, so the wall never shares a number with
  // a group.
  SiegeWall w = wall;
  w.index = std::max(w.index, squadIndex + 1);
  int32_t lastIndex = w.index;
  ojson siege;
  // Must run before the call to SetupJson, since WallJson adds the wall and turret types to
  // unitTypes, which is moved away there.
  siege["walls"] = ojson::array({WallJson(w, battle, unitTypes, lastIndex, unitIndex)});
  ojson stations = ojson::array();
  if (!w.stations.empty()) {
    const Pellon::TDArmyInst* inst = w.station.get();
    const Pellon::TDArmyPro* pro = w.stationPro.get();
    if (!inst || !pro) throw DeploySetupError("the wall's garrison lacks its ArmyInst or ArmyPro row");
    // A prefix of its own keeps this type apart from "inst" types of the same ArmyInst row, whose
    // AI and speed must not be overwritten by the changes below.
    const std::string typeName = "station" + std::to_string(inst->id());
    ojson t = UnitType(*inst, *pro);
    // A garrison holds its place on the wall.
    t["ai"] = pro->stationAI().empty() ? std::string("unit/hold_ranged") : std::string(pro->stationAI());
    t["speed"] = "0";
    unitTypes[typeName] = std::move(t);
    ojson s;
    // WallJson has already moved lastIndex past the turret group. With the wall at 6, the garrison
    // gets 8 if there are turrets and 7 if not.
    s["index"] = ++lastIndex;
    s["id"] = inst->id();
    // Ties the garrison to its wall, so it has to be the adjusted index and not the one the caller
    // passed.
    s["wall"] = w.index;
    s["ai"] = "squad/station";
    ojson units = ojson::array();
    for (const auto& p : w.stations)
      units.push_back(ojson{{"type", typeName}, {"index", ++unitIndex}, {"pos", Pos(p[0], p[1], battle)}});
    s["units"] = std::move(units);
    stations.push_back(std::move(s));
  }
  siege["stations"] = std::move(stations);
  ojson out = SetupJson(battle, "Siege", std::move(unitTypes), std::move(heroes), std::move(squads));
  out["siege"] = std::move(siege);
  return out;
}

// Returns an empty string on success and a message otherwise. On failure `wall` may be partly
// filled, so it should be used only after an empty result. Wall's row gives the points, while the
// ids in `rows` choose the army rows and the position slots. The wall's index is not set here.
std::string LoadSiegeWall(const Pellon::TDBattleScene& scene, const SiegeWallRows& rows, SiegeWall& wall) {
  auto row = Pellon::TDWallTable::GetData(scene.wallID());
  if (!row) return "no row " + std::to_string(scene.wallID()) + " in Wall";
  wall.wall = Pellon::TDWallArmyInstTable::GetData(rows.wallArmy);
  wall.turret = Pellon::TDTurretArmyTable::GetData(rows.turretArmy);
  // Prototype and bullet ids come from the row found just before, so a missing row leaves the rest
  // of its chain null. The checks below run in the same order, which makes them name the first
  // broken link and lets each message read the row before it.
  wall.turretPro = wall.turret ? Pellon::TDTurretArmyProTable::GetData(wall.turret->prototype()) : nullptr;
  wall.bullet = wall.turretPro ? Pellon::TDBulletArmyTable::GetData(wall.turretPro->bulletID()) : nullptr;
  wall.station = Pellon::TDArmyInstTable::GetData(rows.stationArmy);
  wall.stationPro = wall.station ? Pellon::TDArmyProTable::GetData(wall.station->prototype()) : nullptr;
  if (!wall.wall) return "the wall: no row " + std::to_string(rows.wallArmy) + " in WallArmyInst";
  if (!wall.turret) return "the wall: no row " + std::to_string(rows.turretArmy) + " in TurretArmy";
  if (!wall.turretPro) return "the wall: no row " + std::to_string(wall.turret->prototype()) + " in TurretArmyPro";
  if (!wall.bullet) return "the wall: no row " + std::to_string(wall.turretPro->bulletID()) + " in BulletArmy";
  if (!wall.station) return "the wall: no row " + std::to_string(rows.stationArmy) + " in ArmyInst";
  if (!wall.stationPro) return "the wall: no row " + std::to_string(wall.station->prototype()) + " in ArmyPro";
  try {
    const auto block = row->GetWallBlock();
    // Thrown inside the try so that it gets the same "Wall row" prefix as errors raised while the
    // row's points are read.
    if (block.empty()) throw std::runtime_error("WallBlock: expected at least one point");
    wall.pos = {static_cast<float>(block[0][0]), static_cast<float>(block[0][1])};
    // The lists are cleared before filling, so a SiegeWall that is loaded again does not keep its
    // earlier points.
    wall.hitPos.clear();
    for (const auto& p : row->GetWallHitPos(0)) wall.hitPos.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
    wall.turrets.clear();
    for (const auto& p : row->GetStationPos(rows.turretSlot))
      wall.turrets.push_back({p.x.ToFloatNearest(), p.y.ToFloatNearest()});
    wall.stations.clear();
    for (const auto& p : row->GetStationPos(rows.stationSlot))
      wall.stations.push_back({p.x.ToFloatNearest(), p.y.ToFloatNearest()});
  } catch (const std::exception& e) {
    return "Wall row " + std::to_string(row->id()) + ": " + e.what();
  }
  return {};
}

// Without a format or precision, std::to_chars gives the shortest text that reads back as the same
// float, independent of locale: 0.1f becomes "0.1". Very large or small values may take exponent
// form, such as "1e+10". It writes no terminating zero, so the string is built from the end
// pointer.
std::string FloatText(float v) {
  if (v == 0) return "0";  // no "-0"
  std::array<char, 32> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  if (ec != std::errc()) return "0";
  return std::string(buf.data(), end);
}

ojson DeploySetupJson(const std::vector<RpgArmyGroup*>& groups, const DeployBattle& battle, HandedModels* handed) {
  if (!(battle.width > 0) || !(battle.depth > 0))
    throw DeploySetupError("the deployment's battle area is empty (" + FloatText(battle.width) + " x " +
                           FloatText(battle.depth) + ")");
  const DeployClassState* state = DeployClassState::Get();
  // With no deployment state the player counts as the attacker.
  const bool playerAttacks = !state || state->PlayerIsAttacker;
  ojson unitTypes = ojson::object();
  ojson heroes = ojson::array();
  ojson squads = ojson::array();
  int32_t squadIndex = 0, unitIndex = 0;
  for (RpgArmyGroup* g : groups) {
    // Withdrawn groups are left out in addition to null, inactive and empty ones, and none of them
    // uses up a squad number.
    if (!g || g->withdraw || !g->owner().active() || g->objs.empty()) continue;
    if (g->isHero) {
      heroes.push_back(HeroJson(*g, battle, playerAttacks, unitTypes, ++squadIndex, unitIndex, handed));
      continue;
    }
    const Pellon::TDArmyPro* pro = g->armyProConfig.get();
    if (!pro) throw DeploySetupError(GroupName(*g) + ": no prototype row in ArmyPro");
    std::string typeName;
    // Two groups of army 12 share the one type "army12"; the first of them to be reached fills it
    // in.
    if (const Pellon::TDArmy* row = g->armyConfig.get()) {
      typeName = "army" + std::to_string(row->id());
      if (!unitTypes.contains(typeName)) unitTypes[typeName] = UnitType(*row, *pro);
    } else if (const Pellon::TDArmyInst* inst = g->instConfig.get()) {
      typeName = "inst" + std::to_string(inst->id());
      if (!unitTypes.contains(typeName)) unitTypes[typeName] = UnitType(*inst, *pro);
    } else {
      throw DeploySetupError(GroupName(*g) + ": no row " + std::to_string(g->id) + " in " +
                             (g->isEnemy ? "ArmyInst" : "Army"));
    }
    if (pro->aiType() < 1 || pro->aiType() > 3)
      throw DeploySetupError(GroupName(*g) + ": ArmyPro row " + std::to_string(pro->id()) + ": AiType " +
                             std::to_string(pro->aiType()) + " is no squad kind (1 to 3)");
    ojson s;
    s["camp"] = g->isPlayer == playerAttacks ? "Attacker" : "Defender";
    s["index"] = ++squadIndex;
    s["id"] = g->id;
    s["aiType"] = pro->aiType();
    s["ai"] = std::string(pro->ai());
    s["groupRow"] = std::max(0, g->rect.row);
    s["groupColumn"] = std::max(0, g->rect.column);
    s["rowNum"] = std::clamp(g->rect.rowNum, 0, 1000);
    s["columnNum"] = std::clamp(g->rect.columnNum, 0, 1000);
    ojson units = ojson::array();
    // As in the siege form, a model that is gone is passed over without taking a unit number, and
    // `handed` grows in step with the units.
    for (const auto& obj : g->objs) {
      engine::SceneObject* model = obj.get();
      if (!model) continue;
      const engine::Vector3 p = model->transform().position();
      units.push_back(ojson{{"type", typeName},
                            {"index", ++unitIndex},
                            {"pos", {Coordinate(p.x - battle.left, battle.width), Coordinate(p.z - battle.bottom, battle.depth)}}});
      if (handed) handed->emplace_back(typeName, model);
    }
    s["units"] = std::move(units);
    squads.push_back(std::move(s));
  }
  return SetupJson(battle, "Normal", std::move(unitTypes), std::move(heroes), std::move(squads));
}

}  // namespace battle_view
