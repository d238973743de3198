/*
 * Turns a parsed battle set-up into the BattleInfo a battle starts from. BuildBattleInfo drives
 * the work: it reserves room, makes heroes and squads, then adds the siege side if the set-up has
 * one and the development tables. Units of all kinds go through the Make template, which creates
 * the object, copies the type's values in through Configure and then prepares its skills through
 * SkillInit. The units, skills and the info itself are all given the address of one tree
 * workspace, so that workspace has to outlive them. Set-up mistakes such as an unknown unit type
 * are thrown as errors that carry the path of the offending entry.
 */
#include "battle_headless/unit_factory.h"

#include <algorithm>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/siege_units.h"
#include "large_pages.h"

namespace battle_headless {

using namespace Quarrin;

UnitFactory::UnitFactory(const Setup& setup, TreeWorkspace& workspace) : m_setup(setup), m_workspace(workspace) {
  m_slab->SetChunkHint(AskLargePages);
}

// Copies a unit type's values into a freshly made unit. The tree must both load and become the
// current one; this is tried first, so a bad tree name ends the build before any value is copied.
void UnitFactory::Configure(Unit& unit, const UnitTypeDef& t, bool airTroop) const {
  if (!unit.LoadTree(t.ai) || !unit.SetCurrentTree(t.ai)) {
    throw m_setup.Error("unitTypes." + t.name + ".ai", "expected a tree that loads, \"" + t.ai + "\" did not");
  }
  unit.unitType = t.unitType;
  unit.armyType = t.armyType;
  unit.configID = t.configID;
  unit.proID = t.proID;
  unit.quality = t.quality;
  unit.star = t.star;
  unit.level = t.level;
  unit.attackSpeed = t.attackSpeed;
  unit.dodge = t.dodge;
  unit.critical = t.critical;
  unit.hit = t.hit;
  unit.tenacity = t.tenacity;
  unit.SetAttack(t.attack);
  unit.SetDefense(t.defense);
  unit.hp = t.hp;
  unit.attackRange = t.attackRange;
  unit.speed = t.speed;
  unit.haveCorpse = t.haveCorpse;
  unit.rect = Rect(Fix::Zero, Fix::Zero, t.width, t.height);
  unit.attribute->canKnockback = t.canKnockback;
  unit.attribute->canKnockfly = t.canKnockfly;
  // The base values are read back from the unit, not from the type, so these lines must stay below
  // SetAttack, SetDefense and the hp and speed assignments. Moved above them, they would record
  // the values the unit had before it was configured.
  unit.attribute->baseHp = unit.hp;
  unit.attribute->baseSpd = unit.speed;
  unit.attribute->baseDefense = unit.defense;
  unit.attribute->baseAttack = unit.attack;
  unit.radius = t.radius;
  unit.unitSpace = t.unitSpace;
  unit.phyleType = t.phyleType;
  unit.battleLevel = t.battleLevel;
  // The flag comes from the caller, not from the type: the same type used in a ground squad keeps
  // the attribute's own air height and time.
  if (airTroop) {
    unit.attribute->airHeight = t.airHeight;
    unit.attribute->airTime = t.airTime;
  }
}

void UnitFactory::ConfigureHero(HeroUnit& unit, const UnitTypeDef& t) const {
  Configure(unit, t, false);
  unit.heroType = t.heroType;
  // timePower counts thousandths: 1500 gives 1.5 rage per unit of time, raw 6144 in Fix.
  unit.timeAddRage = Fix::FromFraction(t.timePower, 1000);
}

// Lenient on purpose of the data: without a skill table the unit gets no skills, an id of 0 is an
// empty slot, and an id with no row is passed over without an error. MakeTurret treats the same
// cases for bullets as errors.
void UnitFactory::LoadUnitSkill(Unit& unit, const std::vector<int32_t>& skills) const {
  if (!m_skillTable) return;
  for (int32_t id : skills) {
    if (id == 0) continue;
    SkillConfigPtr row = m_skillTable->GetData(id);
    if (!row) continue;
    SkillInit(std::make_shared<Skill>(&m_workspace), row, &unit);
  }
}

// Starts a new set of prepared rows for each top-level skill, so a sub-row shared by two skills is
// prepared once for each of them.
void UnitFactory::SkillInit(const std::shared_ptr<Skill>& skill, const SkillConfigPtr& config,
                            Unit* performer) const {
  std::set<int32_t> prepared;
  SkillInit(skill, config, performer, prepared);
}

void UnitFactory::SkillInit(const std::shared_ptr<Skill>& skill, const SkillConfigPtr& config, Unit* performer,
                            std::set<int32_t>& prepared) const {
  // The row is entered before the recursion below, which is what ends a cycle. If row 5 names 7
  // and row 7 names 5, the set grows to {5}, then {5, 7}, and the second visit to 5 is refused.
  prepared.insert(config->id());
  skill->performer = performer;
  // The hook also runs for sub-skills and turret bullets, where performer is null, so whatever is
  // installed here has to accept that.
  if (m_initBuff) m_initBuff(*config, performer);
  skill->SetConfig(config);
  // Sub-skill rows name each other freely; a chain that comes back to a row is prepared once.
  int32_t subId = 0;
  // Without a table the value lookup is skipped altogether. A sub-skill is prepared with no
  // performer, so it never enters a unit's skill list; an id without a row is ignored.
  if (m_skillTable && config->valueTypes().TryGetValue(SkillValueType::SkillID, subId) && !prepared.count(subId)) {
    if (SkillConfigPtr sub = m_skillTable->GetData(subId))
      SkillInit(std::make_shared<Skill>(&m_workspace), sub, nullptr, prepared);
  }
  if (!config->subBehavior().empty()) {
    // The tree is tried on a throwaway skill, leaving the real skill's current tree alone. A
    // failure is only logged and the build goes on, whereas Configure throws for a unit's main
    // tree.
    Skill scratch(&m_workspace);
    if (!scratch.LoadTree(config->subBehavior()) || !scratch.SetCurrentTree(config->subBehavior()))
      skill->Log("技能" + std::to_string(config->id()) + " 子行为树无法加载 " + config->subBehavior());
  }
  // Only a skill with a performer is handed over here; for the others the caller decides who keeps
  // the pointer.
  if (performer) performer->AddOwnedSkill(skill);
}

// Builds one unit of class U in a fixed order: find the type, let the maker try, fall back to the
// slab, configure, place, load skills. airTroop matters for plain units, and summoned is only
// passed on to the maker.
template <class U>
std::shared_ptr<U> UnitFactory::Make(const UnitDef& def, Camp camp, bool airTroop, bool summoned) const {
  const UnitTypeDef* type = m_setup.FindUnitType(def.type);
  if (!type) throw m_setup.Error(def.path + ".type", "expected a name of unitTypes, got \"" + def.type + "\"");
  std::shared_ptr<U> unit;
  // The air flag decides between the two plain kinds; for heroes, walls, turrets and stations the
  // lines below replace the result at compile time.
  UnitKind kind = airTroop ? UnitKind::AirTroop : UnitKind::Troop;
  if constexpr (std::is_same_v<U, HeroUnit>) kind = UnitKind::Hero;
  if constexpr (std::is_same_v<U, WallUnit>) kind = UnitKind::Wall;
  if constexpr (std::is_same_v<U, TurretUnit>) kind = UnitKind::Turret;
  if constexpr (std::is_same_v<U, StationUnit>) kind = UnitKind::Station;
  // A maker may decline by returning null. For the special classes an object of another class also
  // counts as declined, since the cast then yields null, and the slab branch makes the unit
  // instead.
  if (m_maker) {
    UnitPtr made = m_maker(&m_workspace, *type, kind, summoned);
    if constexpr (std::is_same_v<U, Unit>) unit = std::move(made);
    else unit = std::dynamic_pointer_cast<U>(made);
  }
  if (!unit) {
    if constexpr (std::is_same_v<U, Unit>) {
      // Air troops fly with their own movement agent.
      if (airTroop) {
        unit = MakeInSlab<AirForceUnit>(m_slab, &m_workspace);
      } else {
        unit = MakeInSlab<Unit>(m_slab, &m_workspace);
      }
    } else {
      unit = MakeInSlab<U>(m_slab, &m_workspace);
    }
  }
  if constexpr (std::is_same_v<U, HeroUnit>) {
    ConfigureHero(*unit, *type);
  } else {
    Configure(*unit, *type, airTroop);
  }
  unit->index = def.index;
  unit->camp = camp;
  unit->pos = def.pos;
  // Comes last so that the buff hook, which receives the unit, sees its index, camp, position and
  // configured values.
  LoadUnitSkill(*unit, type->skills);
  return unit;
}

UnitPtr UnitFactory::MakeUnit(const UnitDef& def, Camp camp, bool airTroop, bool summoned) const {
  return Make<Unit>(def, camp, airTroop, summoned);
}

// Each call makes new units, so the result shares no unit objects made here with an earlier one.
// The seed is stored as given.
std::unique_ptr<BattleInfo> UnitFactory::BuildBattleInfo(int32_t seed) const {
  auto info = std::make_unique<BattleInfo>();
  const BattleDef& b = m_setup.battle;
  info->battleType = b.type;
  info->subBattleType = b.subType;
  info->battleTime = b.time;
  info->battleArea = b.area;
  info->randomSeed = seed;
  info->workspace = &m_workspace;
  info->pf = m_pf;
  info->h = m_h;
  // Replays: the recorded casts.
  info->isPlayBack = m_setup.isPlayBack;
  info->rageSkillCastInfos = m_setup.rageSkillCastInfos;
  // Room for the file's units side by side (the largest kind made in numbers sets the size),
  // and for the tree states of the units and their skills.
  size_t count = m_setup.heroes.size();
  size_t states = 0;
  // One state for the unit and one for each non-zero skill id: skills {11, 0, 12} give 3. Ids are
  // not checked against the skill table, and an unknown type counts as 1 here because Make reports
  // it later. Siege units are not part of either count.
  const auto agents = [&](const UnitDef& u) {
    ++states;
    if (const UnitTypeDef* t = m_setup.FindUnitType(u.type)) {
      states += static_cast<size_t>(std::count_if(t->skills.begin(), t->skills.end(), [](int32_t id) { return id != 0; }));
    }
  };
  for (const HeroDef& h : m_setup.heroes) agents(h.unit);
  for (const SquadDef& s : m_setup.squads) {
    count += s.units.size();
    for (const UnitDef& u : s.units) agents(u);
  }
  // With a maker the units are mostly the maker's own, so a chunk sized for all of them would
  // sit nearly empty.
  if (!m_maker) m_slab->ReserveFor<AirForceUnit>(count);
  m_workspace.ReserveStates(states);
  for (const HeroDef& h : m_setup.heroes) {
    HeroData d;
    // Assigns just the HeroPlacement part that both records share; the unit and the plunder
    // amounts differ in form and are filled in separately.
    static_cast<HeroPlacement&>(d) = h;
    d.unit = Make<HeroUnit>(h.unit, h.camp, false);
    SetPlunder(d, h.plunder);
    info->heros.push_back(std::move(d));
  }
  for (const SquadDef& s : m_setup.squads) {
    ArmyGroupData g;
    g.camp = s.camp;
    g.index = s.index;
    g.id = s.id;
    g.aiType = s.aiType;
    g.ai = s.ai;
    g.groupRow = s.groupRow;
    g.groupColumn = s.groupColumn;
    g.rowNum = s.rowNum;
    g.columnNum = s.columnNum;
    for (const UnitDef& u : s.units) {
      ArmyData d;
      d.camp = s.camp;
      // The squad's aiType, not the unit type, makes its units air troops, so a squad is never
      // mixed.
      d.unit = Make<Unit>(u, s.camp, s.aiType == AIType::AirForce);
      d.gridWidth = b.cell;
      d.gridHeight = b.cell;
      g.datas.push_back(std::move(d));
    }
    SetPlunder(g, s.plunder);
    info->armyGroups.push_back(std::move(g));
  }
  // BuildSiege dereferences the siege set-up without a test of its own, so this condition is its
  // precondition. In a field battle the wall and station lists stay unset.
  if (m_setup.siege) BuildSiege(*info);
  BuildDevelop(*info);
  return info;
}

// ---- siege ----

void UnitFactory::SetPlunder(PlunderAmounts& to, const PlunderDef& from) {
  to.silverPlunder = from.silverPlunder;
  to.woodPlunder = from.woodPlunder;
  to.foodPlunder = from.foodPlunder;
  to.ironPlunder = from.ironPlunder;
  to.crystalPlunder = from.crystalPlunder;
  to.dragoncrystalPlunder = from.dragoncrystalPlunder;
}

// Unlike unit skills, a turret's bullets must resolve: a missing table or row throws with the
// bullet's path. A turret without bullets needs no table.
std::shared_ptr<TurretUnit> UnitFactory::MakeTurret(const TurretDef& def) const {
  auto turret = Make<TurretUnit>(def.unit, Camp::Defender, false);
  turret->bulletNumOnceAtk = def.bulletNumOnceAtk;
  turret->canAtkTime = def.canAtkTime;
  turret->turretType = static_cast<TurretType>(def.turretType);
  for (const BulletDef& b : def.bullets) {
    if (!m_skillTable) throw m_setup.Error(b.path + ".skill", "expected a skill row, but the set-up names no tables");
    SkillConfigPtr row = m_skillTable->GetData(b.skill);
    if (!row) throw m_setup.Error(b.path + ".skill", "expected an id of the skill table, got " + std::to_string(b.skill));
    auto bullet = std::make_shared<Bullet>();
    bullet->id = b.id;
    bullet->num = b.num;
    bullet->priority = b.priority;
    bullet->skill = std::make_shared<BulletSkill>(&m_workspace);
    // Trees and sub-rows prepared; the turret, not the unit's skill list, keeps the skill.
    SkillInit(bullet->skill, row, nullptr);
    turret->bullets.push_back(std::move(bullet));
  }
  return turret;
}

namespace {

// A defending group's header and one unit record of it.
template <class Group>
Group DefenderGroup(const SiegeGroupDef& def) {
  Group g;
  g.camp = Camp::Defender;
  g.index = def.index;
  g.id = def.id;
  g.groupRow = def.groupRow;
  g.groupColumn = def.groupColumn;
  return g;
}

// Takes the pointer by value, so callers passing a wall or turret pointer keep their own copy and
// can go on linking it.
ArmyData DefenderRecord(UnitPtr unit, Fix cell) {
  ArmyData d;
  d.camp = Camp::Defender;
  d.unit = std::move(unit);
  d.gridWidth = cell;
  d.gridHeight = cell;
  return d;
}

}  // namespace

// Walls are built in a first pass and stations in a second, because each station looks its wall up
// by index.
void UnitFactory::BuildSiege(BattleInfo& info) const {
  const SiegeDef& siege = *m_setup.siege;
  info.maxSliverPlunder = siege.maxSliverPlunder;
  info.maxWoodPlunder = siege.maxWoodPlunder;
  info.maxFoodPlunder = siege.maxFoodPlunder;
  info.maxIronMinePlunder = siege.maxIronMinePlunder;
  info.maxCrystalPlunder = siege.maxCrystalPlunder;
  info.maxDragonCrystalPlunder = siege.maxDragonCrystalPlunder;
  info.sliverPlunderFactor = siege.sliverPlunderFactor;
  info.woodPlunderFactor = siege.woodPlunderFactor;
  info.foodPlunderFactor = siege.foodPlunderFactor;
  info.ironPlunderFactor = siege.ironPlunderFactor;
  info.crystalPlunderFactor = siege.crystalPlunderFactor;
  info.dragonCrystalPlunderFactor = siege.dragonCrystalPlunderFactor;
  const Fix cell = m_setup.battle.cell;
  std::map<int32_t, std::shared_ptr<WallUnit>> wallsByIndex;
  // Set even when there are no walls, so a siege has an empty list rather than none.
  info.wallArmies.emplace();
  for (const WallDef& w : siege.walls) {
    auto g = DefenderGroup<ArmyGroupData>(w);
    auto wall = Make<WallUnit>(w.unit, Camp::Defender, false);
    wall->destoryDefense = w.destoryDefense;
    // Walls that share an index overwrite each other here: both are built, but stations attach to
    // the later one.
    wallsByIndex[w.index] = wall;
    ArmyData d = DefenderRecord(wall, cell);
    d.wallHitPos = std::make_shared<WallHitPos>();
    for (const Vector2& p : w.wallHitPos) d.wallHitPos->push_back({p.x.ToDouble(), p.y.ToDouble()});
    g.datas.push_back(std::move(d));
    // The list exists only for a wall with turret groups; the push_back through it below relies on
    // that.
    if (!w.turretGroups.empty()) g.turretGroups.emplace();
    for (const TurretGroupDef& tg : w.turretGroups) {
      auto t = DefenderGroup<TurretGroupData>(tg);
      for (const TurretDef& td : tg.turrets) {
        auto turret = MakeTurret(td);
        // A bare back pointer that does not keep the wall alive; the wall is held by its own
        // record in the info. The turret itself is entered twice, with its wall and in its group's
        // records.
        turret->wall = wall.get();
        wall->turrets.push_back(turret);
        t.datas.push_back(DefenderRecord(turret, cell));
      }
      g.turretGroups->push_back(std::move(t));
    }
    info.wallArmies->push_back(std::move(g));
  }
  info.wallStationArmies.emplace();
  for (const StationDef& st : siege.stations) {
    auto g = DefenderGroup<ArmyGroupData>(st);
    g.ai = st.ai;
    // A station naming a wall index that was not built ends the build with std::out_of_range.
    WallUnit& wall = *wallsByIndex.at(st.wall);
    for (const UnitDef& u : st.units) {
      ArmyData d = DefenderRecord(Make<StationUnit>(u, Camp::Defender, false), cell);
      // The station unit's path position starts out equal to its placed position.
      d.unit->pathPos = u.pos;
      wall.stationUnits.push_back(d.unit);
      g.datas.push_back(std::move(d));
    }
    info.wallStationArmies->push_back(std::move(g));
  }
}

// An absent list leaves its table unset, while an empty one gives an empty table, so the two
// remain distinguishable. Barracks are keyed by race and armies by proID; of two entries with the
// same key the later one stays.
void UnitFactory::BuildDevelop(BattleInfo& info) const {
  const DevelopDef& d = m_setup.develop;
  const auto barracks = [](const auto& list, auto& out) {
    if (!list) return;
    out.emplace();
    for (const DevelopDef::Barrack& b : *list) {
      BarrackDevelopData v;
      v.configId = b.configId;
      v.phyle = b.phyle;
      v.level = b.level;
      (*out)[b.race] = v;
    }
  };
  const auto armies = [](const auto& list, auto& out) {
    if (!list) return;
    out.emplace();
    for (const DevelopDef::Army& a : *list) (*out)[a.proID] = ArmyDevelopData{a.proID, a.level, a.star};
  };
  barracks(d.atkBarrackDeplop, info.atkBarrackDeplop);
  barracks(d.defBarrackDeplop, info.defBarrackDeplop);
  armies(d.atkArmyDevelopDatas, info.atkArmyDevelopDatas);
  armies(d.defArmyDevelopDatas, info.defArmyDevelopDatas);
}

}  // namespace battle_headless
