// The unit factory's table half: units filled from the army and hero rows, their skills and the
// summon preloads, and summons built from the army tables on the battle thread.
#include <string>

#include "battle_headless/tree_runtime.h"
#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/skill.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/units/soldier_views.h"
#include "battle_config/table_ports.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_army.h"
#include "tables/td_army_growth.h"
#include "tables/td_battle_scene.h"
#include "tables/td_hero.h"
#include "tables/table_set.h"
#include "core/current.h"

using namespace Quarrin;

namespace {

Fix F(float v) { return Fix::FromFloat(v); }
Fix I(int32_t v) { return Fix::FromInt(v); }

void LogError(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }
void LogDebug(const std::string& text) { engine::Console::Current().Write(engine::Channel::Plain, text); }

// The tree is selected only if it loaded. A failure is logged with its table and row and returned,
// not thrown, so the callers go on to fill the stats.
bool LoadCurrent(TreeAgent& agent, std::string_view tree, int32_t row, const char* table) {
  if (agent.LoadTree(tree) && agent.SetCurrentTree(tree)) return true;
  LogError(engine::Format("{0} {1}: the tree \"{2}\" did not load", std::string(table), row, std::string(tree)));
  return false;
}

// What every soldier row sets, turrets included (the turret fill sets only these).
template <class Row, class Pro>
void FillCommon(Unit& u, const Row& c, const Pro& p) {
  u.unitType = static_cast<UnitType>(p.unitType());
  u.configID = c.id();
  u.proID = p.id();
  u.quality = p.quality();
  u.attackSpeed = F(c.attackSpeed());
  u.dodge = c.dodge();
  u.critical = c.critical();
  u.SetAttack(c.attack());
  u.SetDefense(c.defense());
  u.hp = c.hp();
  u.attackRange = F(c.attackRange());
  // Only the value 1 means yes; 0 and other numbers leave no corpse. The knock columns in FillArmy
  // are read the same way.
  u.haveCorpse = p.corpse() == 1;
  u.rect = Rect(Fix::Zero, Fix::Zero, F(p.width()), F(p.height()));
  // attribute is used without a test, so the unit must already own one. It holds the base values
  // beside the live hp, attack and defense set above.
  u.attribute->baseHp = c.hp();
  u.attribute->baseDefense = I(c.defense());
  u.attribute->baseAttack = I(c.attack());
  u.battleLevel = I(c.battleLevel());
}

// The columns the army and army-instance rows share, with their prototype.
template <class Row>
void FillArmy(Unit& u, const Row& c, const Pellon::TDArmyPro& p) {
  FillCommon(u, c, p);
  u.armyType = static_cast<ArmyType>(p.armyType());
  u.speed = F(c.speed());
  u.attribute->canKnockback = p.canKnockback() == 1;
  u.attribute->canKnockfly = p.canKnockfly() == 1;
  u.attribute->baseSpd = F(c.speed());
  u.radius = F(p.avoidRadii());
  u.unitSpace = F(p.distance());
  u.phyleType = p.phyle();
  // Units of other AI types keep the airHeight and airTime they were constructed with.
  if (p.aiType() == static_cast<int32_t>(AIType::AirForce)) {
    u.attribute->airHeight = I(p.flyHeight());
    u.attribute->airTime = I(p.takeOffTime());
  }
}

// Hp, attack, defense, critical and range come in as arguments because the two hero tables supply
// them differently: one calculates hp, attack and defense, the other stores them ready.
template <class Row, class Pro>
void FillHero(HeroUnit& u, const Row& c, const Pro& p, int32_t hp, int32_t attack, int32_t defense, int32_t critical,
              Fix attackRange) {
  u.star = c.star();
  u.quality = c.quality();
  u.unitType = UnitType::Hero;
  u.armyType = ArmyType::Hero;
  u.configID = c.id();
  u.proID = p.id();
  u.attackSpeed = F(c.attackSpeed());
  u.dodge = c.dodge();
  u.critical = critical;
  u.hp = hp;
  u.SetAttack(attack);
  u.SetDefense(defense);
  u.attackRange = attackRange;
  u.speed = F(c.speed());
  u.rage = I(c.basePower());
  // The column counts thousandths: a timePower of 500 becomes 500/1000, so 0.5. Building it as a
  // fraction avoids a detour through float.
  u.timeAddRage = Fix::FromFraction(c.timePower(), 1000);
  u.rect = Rect(Fix::Zero, Fix::Zero, F(p.width()), F(p.height()));
  u.attribute->baseHp = hp;
  u.attribute->baseSpd = F(c.speed());
  u.attribute->baseDefense = I(c.defense());
  u.attribute->baseAttack = I(c.attack());
  u.radius = F(p.avoidRadii());
  u.unitSpace = F(p.distance());
  u.phyleType = p.phyle();
  u.atkType = static_cast<UnitAtkType>(p.atkType());
  u.heroType = c.type();
}

std::vector<int32_t> SixSkills(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  return {a, b, c, d, e, f};
}

// The first matching pair wins. Null means not configured, which differs from a configured 0, so
// callers must test the pointer and not the number. It points into data.valueTypes and is valid
// while that container stays unchanged.
const int32_t* ValueOf(const SummonData& data, SkillValueType type) {
  for (const auto& [t, v] : data.valueTypes)
    if (t == static_cast<int32_t>(type)) return &v;
  return nullptr;
}

}  // namespace

// ---- fills ----

bool GameUnitFactory::SetArmyUnitConfig(Unit& unit, const Pellon::TDArmy& c, const Pellon::TDArmyPro& p) {
  // The result tells just whether the tree loaded. The stats are filled in either case, so false
  // does not mean an empty unit.
  const bool tree = LoadCurrent(unit, p.unitAI(), p.id(), "TDArmyPro");
  FillArmy(unit, c, p);
  return tree;
}

bool GameUnitFactory::SetArmyInstUnitConfig(Unit& unit, const Pellon::TDArmyInst& c, const Pellon::TDArmyPro& p) {
  const bool tree = LoadCurrent(unit, p.unitAI(), p.id(), "TDArmyPro");
  FillArmy(unit, c, p);
  return tree;
}

bool GameUnitFactory::SetSiegeArmyUnitConfig(Unit& unit, const Pellon::TDArmy& c, const Pellon::TDArmyPro& p) {
  // A siege unit takes its tree from stationAI where the field version takes unitAI; the stats are
  // filled the same way for both.
  const bool tree = LoadCurrent(unit, p.stationAI(), p.id(), "TDArmyPro");
  FillArmy(unit, c, p);
  return tree;
}

bool GameUnitFactory::SetSiegeArmyInstUnitConfig(Unit& unit, const Pellon::TDArmyInst& c,
                                                 const Pellon::TDArmyPro& p) {
  const bool tree = LoadCurrent(unit, p.stationAI(), p.id(), "TDArmyPro");
  FillArmy(unit, c, p);
  return tree;
}

// Turret rows go through FillCommon alone, so speed, armyType, radius and the knock flags are not
// touched here.
bool GameUnitFactory::SetSiegeArmyUnitConfig(Unit& u, const Pellon::TDTurretArmy& c, const Pellon::TDTurretArmyPro& p) {
  const bool tree = LoadCurrent(u, p.stationAI(), p.id(), "TDTurretArmyPro");
  FillCommon(u, c, p);
  return tree;
}

bool GameUnitFactory::SetHeroUnitConfig(HeroUnit& unit, const Pellon::TDHero& c, const Pellon::TDHeroPro& p) {
  const bool tree = LoadCurrent(unit, p.unitAI(), p.id(), "TDHeroPro");
  // The hero row's attack range column is whole units.
  FillHero(unit, c, p, c.CalcHeroHp(), c.CalcHeroAttack(), c.CalcHeroDefense(), c.critical(), I(c.attackRange()));
  return tree;
}

bool GameUnitFactory::SetHeroInstUnitConfig(HeroUnit& unit, const Pellon::TDHeroInst& c, const Pellon::TDHeroPro& p) {
  const bool tree = LoadCurrent(unit, p.unitAI(), p.id(), "TDHeroPro");
  // The instance row already holds final numbers, so nothing is calculated, and its range may have
  // a fraction: 2.5 stays 2.5 here.
  FillHero(unit, c, p, c.hp(), c.attack(), c.defense(), c.critial(), F(c.attackRange()));
  return tree;
}

// ---- creation ----

void GameUnitFactory::UseTrees(const std::string& folder) {
  // The library comes first because the runtime is built on a reference to it. Units and skills
  // receive a pointer to the workspace when they are made, so call this before creating any:
  // replacing the runtime destroys the one they would point to.
  m_TreeLibrary = std::make_shared<battle_headless::TreeLibrary>(folder);
  m_OwnWorkspace = std::make_unique<battle_headless::TreeRuntime>(*m_TreeLibrary);
  workspace = m_OwnWorkspace.get();
}

// A workspace that was assigned from outside is used as it is; the factory builds its own just
// when none is set, and then keeps it for later calls.
TreeWorkspace& GameUnitFactory::Workspace() {
  if (!workspace) {
    // No trees named: every load fails and is logged, the stats still fill.
    if (!m_OwnWorkspace) {
      m_TreeLibrary = std::make_shared<battle_headless::TreeLibrary>(std::filesystem::path());
      m_OwnWorkspace = std::make_unique<battle_headless::TreeRuntime>(*m_TreeLibrary);
    }
    workspace = m_OwnWorkspace.get();
  }
  return *workspace;
}

// Fetched on first use and kept. The result can be null, so callers test it; after a null the next
// call asks again.
const ISkillTable* GameUnitFactory::Skills() {
  if (!skillTable) skillTable = Pellon::TakeSkillTablePorts().skills;
  return skillTable.get();
}

// m_Views and m_ViewModels run in parallel, one model entry for each view, so both must grow
// together. The air branch adds to neither.
UnitPtr GameUnitFactory::CreateUnitByAiType(int32_t aiType) {
  if (aiType == static_cast<int32_t>(AIType::AirForce)) return std::make_shared<AirForceUnit>(&Workspace());
  auto view = std::make_shared<ArmyUnit>(&Workspace());
  m_Views.push_back(view.get());
  m_ViewModels.push_back({});
  return view;
}

UnitPtr GameUnitFactory::CreateArmyUnit(const Pellon::TDArmy& config, const Pellon::TDArmyPro& proConfig) {
  UnitPtr unit = CreateUnitByAiType(proConfig.aiType());
  SetArmyUnitConfig(*unit, config, proConfig);
  // An air unit added no view, so the last entry may belong to an earlier soldier. Comparing the
  // pointers keeps this line from overwriting that soldier's model entry.
  if (!m_Views.empty() && m_Views.back() == unit.get()) m_ViewModels.back() = {nullptr, proConfig.id(), false};
  return unit;
}

UnitPtr GameUnitFactory::CreateArmyInstUnit(const Pellon::TDArmyInst& config, const Pellon::TDArmyPro& proConfig) {
  UnitPtr unit = CreateUnitByAiType(proConfig.aiType());
  SetArmyInstUnitConfig(*unit, config, proConfig);
  // The last field is true because the unit comes from an instance row; CreateArmyUnit stores
  // false there.
  if (!m_Views.empty() && m_Views.back() == unit.get()) m_ViewModels.back() = {nullptr, proConfig.id(), true};
  return unit;
}

Unit* GameUnitFactory::CreateArmyUnit(engine::SceneObject* obj, const Pellon::TDArmy& config,
                                     const std::shared_ptr<const Pellon::TDArmyPro>& proConfig, int32_t /*soliderNum*/) {
  // Without a prototype no unit is made and the caller gets null. Otherwise the unit is moved into
  // Keep and the caller receives a plain pointer, which it must not delete.
  if (!proConfig) return nullptr;
  UnitPtr unit = CreateArmyUnit(config, *proConfig);
  BindDeployView(*unit, obj, proConfig);
  return Keep(std::move(unit));
}

Unit* GameUnitFactory::CreateArmyInstUnit(engine::SceneObject* obj, const Pellon::TDArmyInst& config,
                                         const std::shared_ptr<const Pellon::TDArmyPro>& proConfig,
                                         int32_t /*soliderNum*/) {
  if (!proConfig) return nullptr;
  UnitPtr unit = CreateArmyInstUnit(config, *proConfig);
  BindDeployView(*unit, obj, proConfig);
  return Keep(std::move(unit));
}

void GameUnitFactory::BindDeployView(Unit& unit, engine::SceneObject* obj,
                                     const std::shared_ptr<const Pellon::TDArmyPro>& proConfig) {
  // The texts and the bar template are set before the model is bound below, so they are in place
  // by the time SetSceneObject runs. The template is fetched for the first soldier that needs it
  // and then shared.
  if (auto* view = dynamic_cast<ArmyUnit*>(&unit)) {
    if (!unitHpPrefab) unitHpPrefab = BarTemplate(UNIT_HPBAR_PATH, m_UnitHpAsset);
    view->damageTexts = &m_Texts;
    view->hpBarTemplate = unitHpPrefab;
  }
  if (auto* view = dynamic_cast<IGameUnit*>(&unit)) view->SetSceneObject(obj);
  if (auto* air = dynamic_cast<AirForceArmyUnit*>(&unit)) air->SetProConfig(proConfig);
}

// ---- skills ----

void GameUnitFactory::LoadUnitSkill(Unit* unit, const std::vector<int32_t>& skills, bool preLoadSummonAssets,
                                    bool isPreLoadSummon) {
  // With no skill table the unit is left without skills and no line is logged here.
  const ISkillTable* table = Skills();
  if (!table) return;
  for (int32_t id : skills) {
    // An id of 0 marks an empty slot. The six skill columns are passed on unfiltered, so a row
    // with skills 101, 0 and 103 gives two skills.
    if (id == 0) continue;
    SkillConfigPtr row = table->GetData(id);  // a missing row: the table's line, then skipped
    if (!row) continue;
    SkillInit(std::make_shared<Skill>(&Workspace()), row, unit, preLoadSummonAssets, isPreLoadSummon);
  }
}

void GameUnitFactory::LoadArmyUnitSkill(Unit* unit, int32_t star, int32_t proID, bool preLoadSummonAssets,
                                        bool isPreLoadSummon) {
  // No row for this prototype and star means no skills, without an error.
  if (auto row = Pellon::TDArmyStarTable::GetData(proID, star)) {
    std::vector<int32_t> skills;
    try {
      skills = row->GetSkills();
    } catch (const std::exception& e) {
      // Reading the skills can throw. The error is logged and ends here, so the unit stays in the
      // battle, just without the skills of this row.
      LogError(engine::Format("TDArmyStar {0} star {1}: {2}", proID, star, std::string(e.what())));
      return;
    }
    LoadUnitSkill(unit, skills, preLoadSummonAssets, isPreLoadSummon);
  }
}

void GameUnitFactory::LoadArmyUnitSkill(Unit* unit, const Pellon::TDArmy& c, bool preLoadSummonAssets,
                                        bool isPreLoadSummon) {
  LoadUnitSkill(unit, SixSkills(c.skill1(), c.skill2(), c.skill3(), c.skill4(), c.skill5(), c.skill6()),
                preLoadSummonAssets, isPreLoadSummon);
}

void GameUnitFactory::LoadInstArmyUnitSkill(Unit* unit, const Pellon::TDArmyInst& c, bool preLoadSummonAssets,
                                            bool isPreLoadSummon) {
  LoadUnitSkill(unit, SixSkills(c.skill1(), c.skill2(), c.skill3(), c.skill4(), c.skill5(), c.skill6()),
                preLoadSummonAssets, isPreLoadSummon);
}

// Entry for a skill that no other skill led to: it starts with an empty chain, so two skills of
// one unit may share the same sub-skill.
void GameUnitFactory::SkillInit(const std::shared_ptr<Skill>& skill, const SkillConfigPtr& config, Unit* performer,
                                bool preLoadSummonAssets, bool isPreLoadSummon) {
  std::set<int32_t> chain;
  SkillInit(skill, config, performer, preLoadSummonAssets, isPreLoadSummon, chain);
}

// Prepares one skill and follows its sub-skill recursively. The chain holds the ids visited so far
// and is passed by reference, which is what ends a loop: if 10 names 20 and 20 names 10, the chain
// is {10, 20} when 10 turns up again, so it is logged and not followed.
void GameUnitFactory::SkillInit(const std::shared_ptr<Skill>& skill, const SkillConfigPtr& config, Unit* performer,
                                bool preLoadSummonAssets, bool isPreLoadSummon, std::set<int32_t>& chain) {
  if (!config) return;
  chain.insert(config->id());
  skill->performer = performer;
  if (auto* row = dynamic_cast<Pellon::SkillConfig*>(config.get())) {
    try {
      // The factory is handed over only when summon assets are to be preloaded; otherwise InitBuff
      // receives null. It runs before SetConfig, so the skill is given a row whose buffs have been
      // set up.
      row->InitBuff(performer, preLoadSummonAssets ? this : nullptr);
    } catch (const std::exception&) {
      // Logged by the config; the skill keeps the slots built before.
    }
  }
  skill->SetConfig(config);
  int32_t sub = 0;
  if (config->valueTypes().TryGetValue(SkillValueType::SkillID, sub)) {
    if (chain.count(sub)) {
      LogError(engine::Format("技能{0} 的子技能{1} 回到了已加载的技能，链条在此停止", config->id(), sub));
    } else if (const ISkillTable* table = Skills()) {
      // The sub-skill gets no performer, so it is not added to the unit's owned skills.
      if (SkillConfigPtr subRow = table->GetData(sub))
        SkillInit(std::make_shared<Skill>(&Workspace()), subRow, nullptr, preLoadSummonAssets, isPreLoadSummon, chain);
    }
  }
  if (!config->subBehavior().empty()) {
    // A throwaway skill loads the sub-behavior, so a tree that cannot be loaded is logged now and
    // not first when the skill is used. The failure does not stop the rest of the set-up.
    Skill scratch(&Workspace());
    if (!scratch.LoadTree(config->subBehavior()) || !scratch.SetCurrentTree(config->subBehavior()))
      LogError("技能" + std::to_string(config->id()) + " 子行为树无法加载 " + config->subBehavior());
  }
  // While a summon is preloaded, the performer is the unit that would summon it and serves to find
  // the camp. Adding the skill then would give the summoner the skills of its own summon.
  if (performer && !isPreLoadSummon) performer->AddOwnedSkill(skill);
  int32_t army = 0;
  // The instance table is asked first, so an id found in both tables is treated as a monster. An
  // id in neither is logged and skipped.
  if (preLoadSummonAssets && config->valueTypes().TryGetValue(SkillValueType::ArmyID1, army) && army != 0) {
    if (Pellon::TDArmyInstTable::HasData(army)) PreLoadMonsterSummonSkill(nullptr, army);
    else if (Pellon::TDArmyProTable::HasData(army)) PreLoadPlayerSummonSkill(*skill, performer, army);
    else
      LogError(engine::Format("技能{0} {1} 配置的兵种ID{2} 无法正确处理（不知道是否用于召唤）", config->id(),
                              config->behavior(), army));
  }
}

// ---- summon preloading ----

void GameUnitFactory::LoadBuffTree(const std::string& behavior) {
  if (behavior.empty()) return;
  Buff scratch(&Workspace());
  scratch.LoadTree(behavior);  // a buff that cannot load its tree fails when it runs
}

// The temporary unit and squad exist just to load the two trees of the summon, one for the soldier
// and one for its squad. A Fighter stands in for every squad type, since nothing but the tree is
// needed from it.
void GameUnitFactory::PreLoadSummonAsset(const Pellon::TDArmyPro& pro) {
  Unit unit(&Workspace());
  LoadCurrent(unit, pro.unitAI(), pro.id(), "TDArmyPro");
  Fighter squad(UnitList{}, nullptr, &Workspace());
  LoadCurrent(squad, pro.ai(), pro.id(), "TDArmyPro");
}

void GameUnitFactory::PreLoadMonsterSummonSkill(Unit* performer, int32_t summonID) {
  (void)performer;
  // Summons may name each other: each army is preloaded once.
  if (!m_PreloadedMonsters.insert(summonID).second) return;
  auto inst = Pellon::TDArmyInstTable::GetData(summonID);
  if (!inst) return;
  // Preloading goes on through the summon's own skills and may lead back to this method. The id is
  // already in the set by then, so armies that summon each other do not recurse without end.
  LoadInstArmyUnitSkill(nullptr, *inst, true, true);
  if (auto pro = inst->GetTDArmyPro()) PreLoadSummonAsset(*pro);
}

void GameUnitFactory::PreLoadPlayerSummon(const ValueTypeMap& values, Unit* performer, int32_t summonID) {
  // The id is recorded before the star is looked up, so the first request settles which star is
  // preloaded; a later one with another star or camp returns here.
  if (!m_PreloadedPlayers.insert(summonID).second) return;
  int32_t star = 0;
  // The skill's or buff's own star comes first, then the develop data of the performer's camp,
  // then 0. A null performer counts as an attacker.
  if (!values.TryGetValue(SkillValueType::SummonStar, star)) {
    const auto& develops = performer && performer->camp == Camp::Defender ? defArmyDevelops : atkArmyDevelops;
    auto it = develops.find(summonID);
    star = it != develops.end() ? it->second.star : 0;
  }
  // Without a row for this star the skills are left out, but the trees are still preloaded below.
  if (Pellon::TDArmyStarTable::GetData(summonID, star)) LoadArmyUnitSkill(performer, star, summonID, true, true);
  if (auto pro = Pellon::TDArmyProTable::GetData(summonID)) PreLoadSummonAsset(*pro);
}

void GameUnitFactory::PreLoadPlayerSummonSkill(const Pellon::BuffConfig& buff, Unit* performer, int32_t summonID) {
  PreLoadPlayerSummon(buff.valueTypes, performer, summonID);
}

void GameUnitFactory::PreLoadPlayerSummonSkill(const Skill& skill, Unit* performer, int32_t summonID) {
  // Static, so there is an empty map to refer to when the skill has no config.
  static const ValueTypeMap kNone;
  PreLoadPlayerSummon(skill.config ? skill.config->valueTypes() : kNone, performer, summonID);
}

// ---- summons (battle thread) ----

void GameUnitFactory::GetSummonLevelAndStar(SummonData& data) const {
  BattleManager* m = data.manager;
  const bool pvp = m && m->IsPVP();
  const bool defender = data.camp == Camp::Defender;
  ArmyDevelopData entry;
  if (m && m->battleInfo) {
    // The develop data is picked by camp. If nothing is found, entry stays as constructed, and the
    // tests on proID below tell the two cases apart.
    const auto& maps = defender ? m->battleInfo->defArmyDevelopDatas : m->battleInfo->atkArmyDevelopDatas;
    if (maps) {
      auto it = maps->find(data.summonID);
      if (it != maps->end()) entry = it->second;
    }
  }
  const int32_t* level = ValueOf(data, SkillValueType::SummonLevel);
  const int32_t* star = ValueOf(data, SkillValueType::SummonStar);
  // A configured level wins over the develop data: with 5 configured and 12 in the data the result
  // is 5, without the configured value it is 12. With neither it is 0, which means still open.
  data.level = level ? *level : entry.proID > 0 ? entry.level : 0;
  if (star) {
    data.star = *star;
  } else if (entry.proID > 0) {
    data.star = entry.star;
  } else {
    data.star = 0;
    if (pvp) LogDebug(engine::Format("召唤{0} 未配置星级，也无改ID士兵养成数据,使用默认星级0", data.summonID));
  }
  // A configured level of 0 also counts as open and falls through to the defaults below.
  if (data.level != 0) return;
  data.level = 1;
  // Outside PvP a defender's summon is built by SummonArmy from an instance row, which is found by
  // id alone, so no barrack level is needed.
  if (defender && !pvp) return;
  if (!Pellon::TDArmyProTable::HasData(data.summonID)) {
    LogDebug(engine::Format("召唤{0}  未找到原型数据，使用默认等级1", data.summonID));
    return;
  }
  auto pro = Pellon::TDArmyProTable::GetData(data.summonID);
  const BarrackDevelopData* barrack = nullptr;
  if (m && m->battleInfo) {
    const auto& maps = defender ? m->battleInfo->defBarrackDeplop : m->battleInfo->atkBarrackDeplop;
    if (maps) {
      // Barracks are kept by phyle, not by army, so every army of one phyle falls back to the same
      // level.
      auto it = maps->find(pro->phyle());
      if (it != maps->end()) barrack = &it->second;
    }
  }
  if (barrack) data.level = barrack->level;
  else LogDebug(engine::Format("召唤{0}  未找到种族兵营数据，使用默认等级1", data.summonID));
}

UnitPtr GameUnitFactory::MakeSummoned(const SummonData& data, const Pellon::TDArmyPro& pro, const Pellon::TDArmy* army,
                                      const Pellon::TDArmyInst* inst, size_t i) {
  // Exactly one of army and inst is expected to be set; with both null the id lookup below would
  // dereference a null pointer. SummonArmy checks this before it calls.
  UnitPtr unit;
  IGameUnit* view = nullptr;
  if (pro.aiType() == static_cast<int32_t>(AIType::AirForce)) {
    auto v = std::make_shared<AirForceArmyUnit>(&Workspace());
    v->SetUpdater(m_Updater);
    view = v.get();
    unit = std::move(v);
  } else {
    auto v = std::make_shared<ArmyUnit>(&Workspace());
    v->y = Unit::LAND_HEIGHT;
    v->SetUpdater(m_Updater);
    view = v.get();
    unit = std::move(v);
  }
  unit->configID = army ? army->id() : inst->id();
  unit->proID = pro.id();
  // The index list may be shorter than the list of positions: with 3 positions and 2 indexes the
  // third unit gets 0. The position has no such fallback, so i must be below the number of
  // positions.
  unit->index = i < data.indexs.size() ? data.indexs[i] : 0;
  unit->pos = data.postions[i];
  unit->camp = data.camp;
  if (army) {
    SetArmyUnitConfig(*unit, *army, pro);
    // Both flags are false: the skills go to the unit itself, and no summon assets are preloaded
    // in the middle of the battle.
    LoadArmyUnitSkill(unit.get(), data.star, data.proID, false, false);
  } else {
    SetArmyInstUnitConfig(*unit, *inst, pro);
    LoadInstArmyUnitSkill(unit.get(), *inst, false, false);
  }
  if (view) {
    // Units and models are filled side by side, so entry n of one belongs to entry n of the other.
    m_Summoned.units.push_back(view);
    const auto kind = pro.aiType() == static_cast<int32_t>(AIType::AirForce) ? battle_headless::UnitKind::AirTroop
                                                                             : battle_headless::UnitKind::Troop;
    m_Summoned.models.push_back({nullptr, pro.id(), inst != nullptr, kind});
    // Queued last, when stats and skills are in place, because the updater may take the view as
    // soon as it is in the queue.
    if (m_Updater) m_Updater->addUnits.Enqueue(view);
  }
  return unit;
}

void GameUnitFactory::SummonArmy(SummonData& data) {
  // The battle thread reads the rows of the tables the factory was made with.
  Tolvane::CurrentScope<Pellon::TableSet> tables(m_Tables);
  // Must run before the rows are looked up, because the army row is found by prototype and level,
  // and MakeSummoned uses the star for the skills.
  GetSummonLevelAndStar(data);
  const bool pvp = data.manager && data.manager->IsPVP();
  // Player armies are built by level from the army table: both sides in PvP, otherwise every camp
  // but the defender. A defender outside PvP takes a fixed instance row.
  const bool fromArmy = pvp || data.camp != Camp::Defender;
  std::shared_ptr<const Pellon::TDArmy> army;
  std::shared_ptr<const Pellon::TDArmyInst> inst;
  std::shared_ptr<const Pellon::TDArmyPro> pro;
  int32_t id = 0;
  if (fromArmy) {
    // MakeSummoned finds the star skills by proID, so it has to be set before the units are made.
    data.proID = data.summonID;
    pro = Pellon::TDArmyProTable::HasData(data.summonID) ? Pellon::TDArmyProTable::GetData(data.summonID) : nullptr;
    army = Pellon::TDArmyTable::GetTDArmyByProtoAndLevel(data.summonID, data.level);
    if (army) id = army->id();
  } else {
    inst = Pellon::TDArmyInstTable::HasData(data.summonID) ? Pellon::TDArmyInstTable::GetData(data.summonID) : nullptr;
    if (inst) pro = inst->GetTDArmyPro();
    id = data.summonID;
  }
  if (!pro || (fromArmy ? !army : !inst)) {
    // Nothing to build from: the battle ends with the line, as the headless factory ends it.
    const std::string text = engine::Format("召唤 原型{0} 等级{1} 的士兵无法找到配置", data.summonID, data.level);
    LogError(text);
    if (data.manager) data.manager->LogMessage(text);
    throw BattleError(text);
  }
  ActorPtr squad;
  // The squad type follows the prototype's AI type, and unknown values end up as a Fighter. The
  // AirForce constructor takes no manager, which is why the manager is assigned below for all
  // types.
  switch (static_cast<AIType>(pro->aiType())) {
    case AIType::AirForce:
      squad = std::make_shared<AirForce>(&Workspace());
      squad->isAirForce = true;
      break;
    case AIType::Shooter:
      squad = std::make_shared<Shooter>(UnitList{}, data.manager, &Workspace());
      break;
    default:
      squad = std::make_shared<Fighter>(UnitList{}, data.manager, &Workspace());
      break;
  }
  squad->aiType = static_cast<AIType>(pro->aiType());
  // In the army branch this is the id of the row for the chosen level, not summonID, so the same
  // prototype at two levels can give two squad ids.
  data.id = id;
  squad->id = id;
  squad->camp = data.camp;
  squad->manager = data.manager;
  UnitList units;
  for (size_t i = 0; i < data.postions.size(); ++i) units.push_back(MakeSummoned(data, *pro, army.get(), inst.get(), i));
  squad->SetSummonUnits(std::move(units));
  LoadCurrent(*squad, pro->ai(), pro->id(), "TDArmyPro");
  // The squad is handed over inactive; whoever takes data.actor has to activate it.
  squad->SetActive(false);
  // MakeSummoned has already collected the views and models; the effect and the squad id complete
  // the record of this summon.
  m_Summoned.effect = data.effect;
  m_Summoned.squadId = id;
  data.actor = std::move(squad);
}
