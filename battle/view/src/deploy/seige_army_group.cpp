/*
 * Places one siege army or hero on a deployment grid as visible models, and hands those models
 * over when fighting starts. A caller picks a grid with one of the Init methods, then calls
 * SetPos, then LoadArmy or LoadHero, because loading reads both the cell size and the object's
 * current position. Loading resolves the table rows and fills objs with models and units with
 * their views, which the bar methods then read. BeginBattle releases the models and destroys the
 * group, so nothing may use the group afterwards.
 */
#include "battle_view/deploy/seige_army_group.h"

#include "battle_sim/battle/unit.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/units/hero_unit.h"

#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "formation.h"
#include "tables/td_army.h"
#include "tables/td_hero.h"
#include "tables/td_rpg_army_position.h"

using engine::Vector3;

void SeigeArmyGroup::Describe(engine::TypeBuilder<SeigeArmyGroup>& t) {
  t.Field("id", &SeigeArmyGroup::id).Field("num", &SeigeArmyGroup::num).Field("index", &SeigeArmyGroup::index);
}

SeigeArmyGroup* SeigeArmyGroup::Create() { return &engine::SceneObject::Create("ArmyGroup").AddComponent<SeigeArmyGroup>(); }

void SeigeArmyGroup::InitAttackerGroup() {
  isAttakcer = true;
  m_Grids = RpgDeployGridGroup::PlayerInstance();
}

void SeigeArmyGroup::InitDeferGroup() {
  isAttakcer = false;
  m_Grids = RpgDeployGridGroup::EnemyInstance();
}

// Row and column are recorded even without a grid, but the object moves only when one is set.
// GetPos takes the column first, the reverse of this method's own order.
void SeigeArmyGroup::SetPos(int32_t row, int32_t column) {
  rect.row = row;
  rect.column = column;
  if (RpgDeployGridGroup* g = m_Grids.get()) transform().SetPosition(g->GetPos(column, row));
}

// Playertype 1 reads the army table and 2 the instance table; on a fresh group any other value
// leaves proto at 0 and nothing is placed. A missing row, prototype or template ends the load
// early, with id, num and the object's name already changed but no model or view added.
void SeigeArmyGroup::LoadArmy(int32_t armyId, int32_t count, bool isDefer, bool defIsEnemy, int32_t playertype) {
  id = armyId;
  playerType = playertype;
  // A negative count becomes 0, which keeps the casts to size_t below from wrapping to a huge
  // reserve.
  num = count > 0 ? count : 0;
  owner().SetName(owner().name() + " army " + std::to_string(armyId));
  groupUnitType = UnitType::Army;
  int32_t proto = 0;
  if (playertype == 1) {
    armyConfig = Pellon::TDArmyTable::GetData(armyId);
    if (armyConfig) proto = armyConfig->prototype();
  } else if (playertype == 2) {
    armyinstConfig = Pellon::TDArmyInstTable::GetData(armyId);
    if (armyinstConfig) proto = armyinstConfig->prototype();
  }
  if (proto) armyProConfig = Pellon::TDArmyProTable::GetData(proto);
  if (!armyProConfig) return;
  rect.rowNum = armyProConfig->rpgCellRow();
  rect.columnNum = armyProConfig->rpgCellColumn();
  objs.reserve(static_cast<size_t>(num));
  units.reserve(static_cast<size_t>(num));
  const bool enemySide = UsesSecondModel(isDefer, defIsEnemy);
  const engine::SceneObject* tmpl = deploy_detail::LoadCharacter(
      std::string(armyProConfig->abName()), std::string(enemySide ? armyProConfig->prefab2() : armyProConfig->prefab1()),
      "SeigeArmyGroup");
  if (!tmpl) return;
  std::vector<std::array<float, 2>> offsets;
  // Offsets are looked up by formation group and soldier count; without a row for that pair the
  // list stays empty.
  if (auto grid = Pellon::TDRpgArmyPositionTable::GetGroupData(armyProConfig->group(), num)) offsets = *grid;
  PlaceSoldiers(*tmpl, offsets, isDefer, armyProConfig->scale());
  // The views stand where their models do; no level and no bar yet.
  if (GameUnitFactory* f = deploy_detail::ViewFactory())
    deploy_detail::MakeSoldierViews(*f, objs, playertype == 1 ? armyConfig.get() : nullptr,
                                    playertype == 1 ? nullptr : armyinstConfig.get(), armyProConfig,
                                    Quarrin::Fix::FromFloat(transform().position().y),
                                    isDefer ? Quarrin::Camp::Defender : Quarrin::Camp::Attacker, std::nullopt, units);
}

// Sets the footprint, then has PlaceFormation fill objs. With the fallback cell of 2.5 by 2.0, an
// army of 2 rows and 3 columns gets height 4 and width 7.5, hence half extents of 2 and 3.75.
void SeigeArmyGroup::PlaceSoldiers(const engine::SceneObject& tmpl, const std::vector<std::array<float, 2>>& offsets,
                                   bool isDefer, float scale) {
  const float cw = m_Grids ? m_Grids->gridWidth : 2.5f, cd = m_Grids ? m_Grids->gridHeight : 2.0f;
  height = cd * static_cast<float>(rect.rowNum);
  width = cw * static_cast<float>(rect.columnNum);
  m_HalfWidth = width / 2;
  m_HalfHeight = height / 2;
  deploy_detail::Formation f;
  f.base = transform().position();
  // Defenders start one cell depth lower in z than the group's own position; attackers start right
  // on it.
  if (isDefer) f.base.z -= cd;
  f.height = height;
  f.mirrored = isDefer;
  f.parent = isDefer ? nullptr : &transform();
  f.scale = scale;
  f.group = armyProConfig ? armyProConfig->group() : 0;
  deploy_detail::PlaceFormation(tmpl, offsets, num, f, objs);
}

// Follows the same steps as LoadArmy for a single model and view, but also creates the bar itself.
// Each failed step returns early, so a hero can end up with a model but no view, or a view but no
// bar.
void SeigeArmyGroup::LoadHero(int32_t heroId, bool isDefer, bool defIsEnemy, int32_t playertype) {
  id = heroId;
  playerType = playertype;
  num = 1;
  owner().SetName(owner().name() + " hero " + std::to_string(heroId));
  groupUnitType = UnitType::Hero;
  int32_t proto = 0;
  if (playertype == 1) {
    heroConfig = Pellon::TDHeroTable::GetData(heroId);
    if (heroConfig) proto = heroConfig->prototype();
  } else if (playertype == 2) {
    heroinstConfig = Pellon::TDHeroInstTable::GetData(heroId);
    if (heroinstConfig) proto = heroinstConfig->prototype();
  }
  if (proto) heroProConfig = Pellon::TDHeroProTable::GetData(proto);
  if (!heroProConfig) return;
  rect.rowNum = heroProConfig->rpgCellRow();
  rect.columnNum = heroProConfig->rpgCellColumn();
  objs.reserve(1);
  units.reserve(1);
  const bool enemySide = UsesSecondModel(isDefer, defIsEnemy);
  const engine::SceneObject* tmpl = deploy_detail::LoadCharacter(
      std::string(heroProConfig->abName()), std::string(enemySide ? heroProConfig->prefab2() : heroProConfig->prefab1()),
      "SeigeArmyGroup");
  if (!tmpl) return;
  PlaceHero(*tmpl, isDefer, heroProConfig->scale());
  GameUnitFactory* f = deploy_detail::ViewFactory();
  engine::SceneObject* model = objs.empty() ? nullptr : objs.front().get();
  if (!f || !model) return;
  Quarrin::HeroUnit* hero = playertype == 1 ? f->CreateHeroUnit(model, heroConfig, heroProConfig)
                                   : f->CreateHeroInstUnit(model, heroinstConfig, heroProConfig);
  if (!hero) return;
  hero->y = Quarrin::Fix::FromFloat(transform().position().y);
  hero->camp = isDefer ? Quarrin::Camp::Defender : Quarrin::Camp::Attacker;
  hero->configID = id;
  units.push_back(hero);
  if (engine::SceneObject* bar = f->CreateDeployHeroBar(*hero, *heroProConfig, defIsEnemy)) hpBar = bar;
}

void SeigeArmyGroup::PlaceHero(const engine::SceneObject& tmpl, bool isDefer, float scale) {
  // A siege hero stands on 2 x 2 cells whatever its prototype says.
  const float cw = m_Grids ? m_Grids->gridWidth : 2.5f, cd = m_Grids ? m_Grids->gridHeight : 2.0f;
  m_HalfWidth = cw;
  m_HalfHeight = cd;
  if (engine::SceneObject* m = deploy_detail::PlaceOne(tmpl, transform().position() + Vector3(cw / 2, 0, cd / 2), isDefer,
                                                       isDefer ? nullptr : &transform(), scale))
    objs.emplace_back(m);
}

// Order matters here: views drop their models before the lists are emptied, and models leave this
// object before it is destroyed, since attacker models are its children and would otherwise go
// with it.
void SeigeArmyGroup::BeginBattle() {
  // The models go on under the battle's views: the deployment's views and bar let go of them.
  for (Quarrin::Unit* u : units)
    if (auto* v = dynamic_cast<IGameUnit*>(u)) v->SetSceneObject(nullptr);
  if (engine::SceneObject* bar = hpBar.get()) engine::Destroy(*bar);
  hpBar = nullptr;
  for (auto& o : objs)
    if (engine::SceneObject* m = o.get()) m->transform().SetParent(nullptr, true);
  objs.clear();
  units.clear();
  engine::Destroy(owner());
}

std::vector<IGameUnit*> SeigeArmyGroup::Views() const {
  std::vector<IGameUnit*> views;
  for (Quarrin::Unit* u : units)
    if (auto* v = dynamic_cast<IGameUnit*>(u)) views.push_back(v);
  return views;
}

// Needs loaded views, because a group without them yields null and no bar. The bar's object is
// kept in hpBar so that BeginBattle can destroy it; if creation fails, hpBar keeps its earlier
// value.
ArmyHpBar* SeigeArmyGroup::CreateArmyHpBar(Quarrin::Camp camp, bool defIsEnemy) {
  const auto views = Views();
  if (views.empty()) return nullptr;
  ArmyHpBar* bar = ArmyHpBar::CreateSiegeGroupHpBar(id, views, static_cast<int32_t>(camp), defIsEnemy);
  if (bar) hpBar = &bar->owner();
  return bar;
}

ArmyHpBar* SeigeArmyGroup::CreatePVPArmyHpBar(Quarrin::Camp camp, bool isRobot, bool isEnemy) {
  const auto views = Views();
  if (views.empty()) return nullptr;
  ArmyHpBar* bar = ArmyHpBar::CreatePvpGroupHpBar(id, views, static_cast<int32_t>(camp), isRobot, isEnemy);
  if (bar) hpBar = &bar->owner();
  return bar;
}

TurretHpBar* SeigeArmyGroup::CreateTurretHpBar(Quarrin::Camp camp, int32_t wallLevel, bool defIsEnemy) {
  const auto views = Views();
  if (views.empty()) return nullptr;
  TurretHpBar* bar = TurretHpBar::CreateSiegeGroupHpBar(id, views, camp, wallLevel, defIsEnemy);
  if (bar) hpBar = &bar->owner();
  return bar;
}
