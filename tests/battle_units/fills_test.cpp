// The hero, garrison and turret fills from table rows: stats in exact raw fixed point (4096 =
// 1), the prototype's tree loaded and current, and a tree that does not load reported while
// the stats still fill.
#include <gtest/gtest.h>

#include <string>

#include "battle_sim/battle/siege_units.h"
#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_view/units/game_unit_factory.h"
#include "engine_testing/testing.h"
#include "tables/table_set.h"
#include "tables/table_testing.h"
#include "tables/td_army.h"
#include "tables/td_battle_scene.h"
#include "tables/td_hero.h"

namespace {

using Quarrin::Fix;

// Gives each test a table set of its own and a factory that knows the sample trees. The fills
// under test are static, so a unit gets the factory's workspace through its constructor.
class UnitFills : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    engine::testing::WorldFixture::SetUp();
    factory = &engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
    // Must come before a fill, whose result says whether the prototype's tree loaded.
    factory->UseTrees(std::string(GC_SAMPLE_BATTLES) + "/trees");
  }
  void TearDown() override {
    // The factory goes while the world still stands; the base class takes the world down after it.
    engine::DestroyNow(factory->owner());
    engine::testing::WorldFixture::TearDown();
  }
  // A member, so the rows outlive TearDown and are dropped with the fixture itself.
  Pellon::ScopedTableSet tables;
  GameUnitFactory* factory = nullptr;
};

// The same prototype is filled from two kinds of row. A Hero row is scaled by its potential, a
// HeroInst row is taken as it stands, and the prototype's share must come out alike.
TEST_F(UnitFills, HeroRowsGrowByTheirPotentialAndInstanceRowsTakeTheirOwnValues) {
  ASSERT_TRUE(Pellon::LoadOneRowTable("HeroPro", {{"Id", "11"}, {"Width", "1.5"}, {"Height", "2"}, {"AvoidRadii", "0.5"},
                                                  {"Distance", "1.25"}, {"Phyle", "3"}, {"AtkType", "1"},
                                                  {"UnitAI", "unit/hero"}, {"MoveAudioId", "0"}, {"ApperAudioId", "0"}}));
  // Stamina 150 of 100: hp x 2 (the quotient is whole); strength 99: attack and defence x 1.
  ASSERT_TRUE(Pellon::LoadOneRowTable("Hero", {{"Id", "1001"}, {"Prototype", "11"}, {"Type", "4"}, {"Quality", "2"},
                                               {"Star", "3"}, {"Stamina", "150"}, {"Strength", "99"}, {"Hp", "500"},
                                               {"Attack", "40"}, {"Defense", "10"}, {"Critical", "7"}, {"Dodge", "5"},
                                               {"AttackRange", "3"}, {"AttackSpeed", "1.5"}, {"Speed", "2.5"},
                                               {"BasePower", "20"}, {"TimePower", "500"}}));
  // The instance row's Critial column is the source of hero.critical, 9 in the cases below. No
  // potential is given, as nothing here is scaled.
  ASSERT_TRUE(Pellon::LoadOneRowTable("HeroInst", {{"Id", "7001"}, {"Hp", "900"}, {"Attack", "60"}, {"Defense", "12"},
                                                   {"Critial", "9"}, {"AttackRange", "2.5"}, {"AttackSpeed", "0.75"},
                                                   {"Speed", "3"}}));
  // Both cases share this prototype; it is passed in directly, so the instance row needs no
  // Prototype column.
  auto pro = Pellon::TDHeroProTable::GetData(11);
  struct Case {
    const char* what;
    bool instance;
    int32_t hp, critical;
    // Raw values, so no rounding can hide in the comparison: speed 2.5 is 2.5 x 4096 = 10240,
    // attack speed 1.5 is 6144 and 0.75 is 3072. Hp and critical are plain integers.
    int64_t attack, defense, range, attackSpeed, speed;
  } cases[] = {
      {"hero row", false, 1000, 7, 40 * 4096, 10 * 4096, 3 * 4096, 6144, 10240},
      {"instance row", true, 900, 9, 60 * 4096, 12 * 4096, 10240, 3072, 12288},
  };
  for (const auto& c : cases) {
    // A new hero for each case, so a value left by the first fill cannot pass for one set by the
    // second.
    Quarrin::HeroUnit hero(factory->workspace);
    const bool tree = c.instance ? GameUnitFactory::SetHeroInstUnitConfig(hero, *Pellon::TDHeroInstTable::GetData(7001), *pro)
                                 : GameUnitFactory::SetHeroUnitConfig(hero, *Pellon::TDHeroTable::GetData(1001), *pro);
    EXPECT_TRUE(tree) << c.what;
    // For the Hero row 500 x (1 + 150 / 100) = 500 x 2 = 1000 in whole numbers, while strength 99
    // / 100 adds nothing and leaves attack at 40. The instance row gives its 900 directly.
    EXPECT_EQ(hero.hp, c.hp) << c.what;
    // The base hp must equal the grown hp, not the 500 written in the row.
    EXPECT_EQ(hero.attribute->baseHp, c.hp) << c.what;
    EXPECT_EQ(hero.critical, c.critical) << c.what;
    EXPECT_EQ(hero.attack.RawValue(), c.attack) << c.what;
    EXPECT_EQ(hero.defense.RawValue(), c.defense) << c.what;
    EXPECT_EQ(hero.attackRange.RawValue(), c.range) << c.what;
    EXPECT_EQ(hero.attackSpeed.RawValue(), c.attackSpeed) << c.what;
    EXPECT_EQ(hero.speed.RawValue(), c.speed) << c.what;
    EXPECT_EQ(hero.unitType, Quarrin::UnitType::Hero) << c.what;
    // From here on the values come from the prototype and do not depend on the case: AvoidRadii
    // 0.5 is 2048, Distance 1.25 is 5120 and Width 1.5 is 6144.
    EXPECT_EQ(hero.radius.RawValue(), 2048) << c.what;
    EXPECT_EQ(hero.unitSpace.RawValue(), 5120) << c.what;
    EXPECT_EQ(hero.rect.width.RawValue(), 6144) << c.what;
    EXPECT_EQ(hero.proID, 11) << c.what;
  }
  // Only the hero row carries rage: 20 at the start and 0.5 a second.
  Quarrin::HeroUnit hero(factory->workspace);
  // Filled again on a fresh unit, since the heroes of the loop are gone.
  GameUnitFactory::SetHeroUnitConfig(hero, *Pellon::TDHeroTable::GetData(1001), *pro);
  EXPECT_EQ(hero.rage.RawValue(), 20 * 4096);
  // TimePower is in thousandths: 500 becomes 0.5, which is 2048 raw.
  EXPECT_EQ(hero.timeAddRage.RawValue(), 2048);
  EXPECT_EQ(hero.star, 3);
  EXPECT_EQ(hero.heroType, 4);
}

// One overloaded call serves both kinds of siege unit: a garrison takes an Army row with its
// prototype, a turret takes a TurretArmy row with its own.
TEST_F(UnitFills, GarrisonAndTurretRowsLoadTheirStationTreeAndFillTheirStats) {
  ASSERT_TRUE(Pellon::LoadOneRowTable("ArmyPro", {{"Id", "2001"}, {"UnitAI", "unit/melee"}, {"StationAI", "unit/hold_ranged"},
                                                  {"AiType", "2"}, {"AvoidRadii", "0.25"}, {"Distance", "1"},
                                                  {"CanKnockfly", "1"}, {"Phyle", "2"}, {"MoveAudioId", "0"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("Army", {{"Id", "1203"}, {"Prototype", "2001"}, {"Attack", "8"}, {"Defense", "3"},
                                               {"Hp", "120"}, {"AttackSpeed", "1.25"}, {"AttackRange", "6"},
                                               {"Speed", "0"}, {"BattleLevel", "2"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("TurretArmyPro", {{"Id", "31"}, {"Quality", "2"}, {"Corpse", "1"}, {"UnitType", "7"},
                                                        {"Width", "2"}, {"Height", "3"}, {"StationAI", "unit/turret"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("TurretArmy", {{"Id", "301"}, {"Prototype", "31"}, {"Attack", "12"}, {"Defense", "4"},
                                                     {"Hp", "800"}, {"Dodge", "1"}, {"Critical", "2"}, {"BattleLevel", "3"},
                                                     {"AttackRange", "8"}, {"AttackSpeed", "2"}}));
  Quarrin::StationUnit station(factory->workspace);
  EXPECT_TRUE(GameUnitFactory::SetSiegeArmyUnitConfig(station, *Pellon::TDArmyTable::GetData(1203),
                                                      *Pellon::TDArmyProTable::GetData(2001)));
  EXPECT_EQ(station.hp, 120);
  // 1.25 x 4096 = 5120; the radius below is AvoidRadii 0.25, so 1024.
  EXPECT_EQ(station.attackSpeed.RawValue(), 5120);
  EXPECT_EQ(station.attackRange.RawValue(), 6 * 4096);
  EXPECT_EQ(station.radius.RawValue(), 1024);
  EXPECT_EQ(station.battleLevel.RawValue(), 2 * 4096);
  EXPECT_TRUE(station.attribute->canKnockfly) << "the row's flag; the garrison view keeps its place";
  // The row holds no such column: the unit is a station by its kind or by this fill.
  EXPECT_TRUE(station.isStation);

  Quarrin::TurretUnit turret(factory->workspace);
  EXPECT_TRUE(GameUnitFactory::SetSiegeArmyUnitConfig(turret, *Pellon::TDTurretArmyTable::GetData(301),
                                                      *Pellon::TDTurretArmyProTable::GetData(31)));
  EXPECT_EQ(turret.hp, 800);
  // Set together with hp, so the turret starts at its full 800.
  EXPECT_EQ(turret.attribute->baseHp, 800);
  EXPECT_EQ(turret.attack.RawValue(), 12 * 4096);
  EXPECT_EQ(turret.defense.RawValue(), 4 * 4096);
  EXPECT_EQ(turret.attackRange.RawValue(), 8 * 4096);
  EXPECT_EQ(turret.attackSpeed.RawValue(), 8192);
  EXPECT_EQ(turret.dodge, 1);
  EXPECT_EQ(turret.critical, 2);
  EXPECT_EQ(turret.quality, 2);
  // Corpse is 1 in the prototype row and arrives as a flag.
  EXPECT_TRUE(turret.haveCorpse);
  EXPECT_EQ(turret.unitType, Quarrin::UnitType::Turret);
  EXPECT_EQ(turret.rect.height.RawValue(), 3 * 4096);
  // Two ids are kept apart: configID names the stats row, 301, and proID the prototype, 31.
  EXPECT_EQ(turret.configID, 301);
  EXPECT_EQ(turret.proID, 31);

  // A station tree that is not there: reported, the stats set all the same.
  ASSERT_TRUE(Pellon::LoadOneRowTable("TurretArmyPro", {{"Id", "31"}, {"StationAI", "unit/none"}}));
  // The prototype table has just been loaded anew, with a row 31 that names another tree; the
  // TurretArmy row 301 is still the one from above. A new turret shows what this fill alone sets.
  Quarrin::TurretUnit lost(factory->workspace);
  EXPECT_FALSE(GameUnitFactory::SetSiegeArmyUnitConfig(lost, *Pellon::TDTurretArmyTable::GetData(301),
                                                       *Pellon::TDTurretArmyProTable::GetData(31)));
  // A false result concerns the tree alone: the 800 hp of row 301 are there.
  EXPECT_EQ(lost.hp, 800);
  bool logged = false;
  // The message must name the table, the prototype and the tree, so that the faulty row can be
  // found from the log.
  for (const auto& t : console().Texts(engine::Channel::Error))
    logged = logged || t.find("TDTurretArmyPro 31: the tree \"unit/none\" did not load") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The deployment's forms: views on the models a group placed, kept by the factory, filled from
// the rows; a flyer stays a bare unit and a hero gets its bar (the boss bar for Phyle 6).
TEST_F(UnitFills, DeploymentFormsBindTheGroupsModels) {
  // Two prototypes that differ in AiType: 1 gives a soldier with a view, 3 a flyer.
  ASSERT_TRUE(Pellon::LoadTableRows("ArmyPro", {{{"Id", "5"}, {"AiType", "1"}, {"UnitAI", "unit/melee"}, {"MoveAudioId", "0"}},
                                                {{"Id", "6"}, {"AiType", "3"}, {"UnitAI", "unit/melee"}, {"MoveAudioId", "0"}}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("Army", {{"Id", "11"}, {"Prototype", "5"}, {"Hp", "90"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("ArmyInst", {{"Id", "21"}, {"Prototype", "6"}, {"Hp", "40"}}));
  // Two hero prototypes that differ in Phyle, which decides between the ordinary bar and the boss
  // bar.
  ASSERT_TRUE(Pellon::LoadTableRows("HeroPro", {{{"Id", "11"}, {"Phyle", "3"}, {"UnitAI", "unit/hero"}, {"MoveAudioId", "0"},
                                                 {"ApperAudioId", "0"}},
                                                {{"Id", "12"}, {"Phyle", "6"}, {"UnitAI", "unit/hero"}, {"MoveAudioId", "0"},
                                                 {"ApperAudioId", "0"}}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("Hero", {{"Id", "1001"}, {"Prototype", "11"}, {"Hp", "500"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("HeroInst", {{"Id", "7001"}, {"Prototype", "12"}, {"Hp", "900"}}));
  auto& soldier = engine::SceneObject::Create("soldier");
  Quarrin::Unit* u = factory->CreateArmyUnit(&soldier, *Pellon::TDArmyTable::GetData(11), Pellon::TDArmyProTable::GetData(5), 1);
  ASSERT_NE(u, nullptr);
  // A cast across from the simulation's Unit to the view interface. It succeeds only when the
  // object is both, which is how the test tells a view from a bare unit.
  auto* view = dynamic_cast<IGameUnit*>(u);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->obj(), &soldier);
  EXPECT_EQ(u->hp, 90);
  auto& flyer = engine::SceneObject::Create("flyer");
  Quarrin::Unit* air = factory->CreateArmyInstUnit(&flyer, *Pellon::TDArmyInstTable::GetData(21), Pellon::TDArmyProTable::GetData(6), 1);
  ASSERT_NE(air, nullptr);
  // A flyer is returned and filled, but it is no view, so the cast gives null. Callers must check
  // before they use it as one.
  EXPECT_EQ(dynamic_cast<IGameUnit*>(air), nullptr);
  EXPECT_EQ(air->hp, 40);
  // Without a prototype nothing is created and null comes back, even though the model and the row
  // are valid.
  EXPECT_EQ(factory->CreateArmyUnit(&soldier, *Pellon::TDArmyTable::GetData(11), nullptr, 1), nullptr);

  auto& heroModel = engine::SceneObject::Create("hero");
  Quarrin::HeroUnit* hero =
      factory->CreateHeroUnit(&heroModel, Pellon::TDHeroTable::GetData(1001), Pellon::TDHeroProTable::GetData(11));
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(dynamic_cast<IGameUnit*>(hero)->obj(), &heroModel);
  engine::SceneObject* bar = factory->CreateDeployHeroBar(*hero, *Pellon::TDHeroProTable::GetData(11), true);
  ASSERT_NE(bar, nullptr);
  // Phyle 3: a bar is made, but it carries no BossHpBar component.
  EXPECT_EQ(bar->GetComponent<BossHpBar>(), nullptr);
  auto& bossModel = engine::SceneObject::Create("boss");
  Quarrin::HeroUnit* boss =
      factory->CreateHeroInstUnit(&bossModel, Pellon::TDHeroInstTable::GetData(7001), Pellon::TDHeroProTable::GetData(12));
  // The same path from an instance row, whose prototype 12 has Phyle 6; the bar made for it below
  // is the boss kind.
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->hp, 900);
  engine::SceneObject* bossBar = factory->CreateDeployHeroBar(*boss, *Pellon::TDHeroProTable::GetData(12), true);
  ASSERT_NE(bossBar, nullptr);
  EXPECT_NE(bossBar->GetComponent<BossHpBar>(), nullptr);
  // A missing hero row is answered with null, as a missing prototype is for soldiers.
  EXPECT_EQ(factory->CreateHeroUnit(&heroModel, nullptr, Pellon::TDHeroProTable::GetData(11)), nullptr);
}

}  // namespace
