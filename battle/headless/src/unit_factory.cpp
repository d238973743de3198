#include "battle_headless/unit_factory.h"

#include "battle_sim/battle/battle_manager.h"

namespace battle_headless {

using namespace Quarrin;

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
  unit.attribute->baseHp = unit.hp;
  unit.attribute->baseSpd = unit.speed;
  unit.attribute->baseDefense = unit.defense;
  unit.attribute->baseAttack = unit.attack;
  unit.radius = t.radius;
  unit.unitSpace = t.unitSpace;
  unit.phyleType = t.phyleType;
  unit.battleLevel = t.battleLevel;
  if (airTroop) {
    unit.attribute->airHeight = t.airHeight;
    unit.attribute->airTime = t.airTime;
  }
}

void UnitFactory::ConfigureHero(HeroUnit& unit, const UnitTypeDef& t) const {
  Configure(unit, t, false);
  unit.heroType = t.heroType;
  unit.timeAddRage = Fix::FromFraction(t.timePower, 1000);
}

void UnitFactory::LoadUnitSkill(Unit& unit, const std::vector<int32_t>& skills) const {
  if (!m_skillTable) return;
  for (int32_t id : skills) {
    if (id == 0) continue;
    SkillConfigPtr row = m_skillTable->GetData(id);
    if (!row) continue;
    SkillInit(std::make_shared<Skill>(&m_workspace), row, &unit);
  }
}

void UnitFactory::SkillInit(const std::shared_ptr<Skill>& skill, const SkillConfigPtr& config,
                            Unit* performer) const {
  std::set<int32_t> prepared;
  SkillInit(skill, config, performer, prepared);
}

void UnitFactory::SkillInit(const std::shared_ptr<Skill>& skill, const SkillConfigPtr& config, Unit* performer,
                            std::set<int32_t>& prepared) const {
  prepared.insert(config->id());
  skill->performer = performer;
  if (m_initBuff) m_initBuff(*config, performer);
  skill->SetConfig(config);
  // Sub-skill rows name each other freely; a chain that comes back to a row is prepared once.
  int32_t subId = 0;
  if (m_skillTable && config->valueTypes().TryGetValue(SkillValueType::SkillID, subId) && !prepared.count(subId)) {
    if (SkillConfigPtr sub = m_skillTable->GetData(subId))
      SkillInit(std::make_shared<Skill>(&m_workspace), sub, nullptr, prepared);
  }
  if (!config->subBehavior().empty()) {
    Skill scratch(&m_workspace);
    if (!scratch.LoadTree(config->subBehavior()) || !scratch.SetCurrentTree(config->subBehavior()))
      BattleManager::Log("技能" + std::to_string(config->id()) + " 子行为树无法加载 " + config->subBehavior());
  }
  if (performer) performer->AddOwnedSkill(skill);
}

template <class U>
std::shared_ptr<U> UnitFactory::Make(const UnitDef& def, Camp camp, bool airTroop) const {
  const UnitTypeDef* type = m_setup.FindUnitType(def.type);
  if (!type) throw m_setup.Error(def.path + ".type", "expected a name of unitTypes, got \"" + def.type + "\"");
  std::shared_ptr<U> unit;
  if constexpr (std::is_same_v<U, Unit>) {
    // Air troops fly with their own movement agent.
    unit = airTroop ? std::make_shared<AirForceUnit>(&m_workspace) : std::make_shared<Unit>(&m_workspace);
  } else {
    unit = std::make_shared<U>(&m_workspace);
  }
  if constexpr (std::is_same_v<U, HeroUnit>) {
    ConfigureHero(*unit, *type);
  } else {
    Configure(*unit, *type, airTroop);
  }
  unit->index = def.index;
  unit->camp = camp;
  unit->pos = def.pos;
  LoadUnitSkill(*unit, type->skills);
  return unit;
}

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
  for (const HeroDef& h : m_setup.heroes) {
    HeroData d;
    d.camp = h.camp;
    d.index = h.index;
    d.id = h.id;
    d.ai = h.ai;
    d.row = h.row;
    d.column = h.column;
    d.rowNum = h.rowNum;
    d.columnNum = h.columnNum;
    d.star = h.star;
    d.unit = Make<HeroUnit>(h.unit, h.camp, false);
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
      d.unit = Make<Unit>(u, s.camp, s.aiType == AIType::AirForce);
      d.gridWidth = b.cell;
      d.gridHeight = b.cell;
      g.datas.push_back(std::move(d));
    }
    info->armyGroups.push_back(std::move(g));
  }
  return info;
}

}  // namespace battle_headless
